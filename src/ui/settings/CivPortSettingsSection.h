#pragma once

#include <QGroupBox>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class AppSettings;
class CivPortSharing;
class RadioController;

/// The Connection tab's controls for the virtual CI-V port that programs with their own Icom
/// driver open as the radio's serial port: on or off, where it appears (the default until a path
/// is typed), that path with a button that copies it, and why the port is not offered when it
/// failed. Bound to the settings both ways.
class CivPortSettingsSection : public QGroupBox {
    Q_OBJECT

public:
    CivPortSettingsSection(AppSettings &settings, RadioController &radio,
                           QWidget *parent = nullptr);

    /// The path programs open, as shown and copied.
    QString shownPath() const;

private:
    void followSettings();
    void followPort();

    AppSettings &settings_;
    RadioController &radio_;
    /// May go before the section: the application's own goes before its windows.
    QPointer<CivPortSharing> sharing_;
    QCheckBox *enabled_ = nullptr;
    QLineEdit *path_ = nullptr;
    QLabel *shown_ = nullptr;
    QPushButton *copy_ = nullptr;
    QLabel *note_ = nullptr;
};

} // namespace orvane
