#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace orvane {

class AppSettings;

/// The Connection tab's controls for the server that lets other programs (a digital-mode
/// program, a logger) control the radio: on or off, its port, and whether it listens beyond this
/// computer, whether other users' programs are served, with the warnings that go with those.
/// Bound to the settings both ways.
class RigctlSettingsSection : public QGroupBox {
    Q_OBJECT

public:
    explicit RigctlSettingsSection(AppSettings &settings, QWidget *parent = nullptr);

    /// The warning shown under the all-interfaces switch.
    static QString networkWarning();
    /// The every-user switch's tooltip and description: what it lets in.
    static QString everyUserWarning();

private:
    void followSettings();

    AppSettings &settings_;
    QCheckBox *enabled_ = nullptr;
    QSpinBox *port_ = nullptr;
    QCheckBox *allInterfaces_ = nullptr;
    QLabel *warning_ = nullptr;
    QCheckBox *everyUser_ = nullptr;
};

} // namespace orvane
