#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace orvane {

class AppSettings;

/// The Connection tab's controls for the server that lets other programs (a digital-mode
/// program, a logger) control the radio: on or off, its port, and whether it listens beyond this
/// computer, with the warning that goes with that. Bound to the settings both ways.
class RigctlSettingsSection : public QGroupBox {
    Q_OBJECT

public:
    explicit RigctlSettingsSection(AppSettings &settings, QWidget *parent = nullptr);

    /// The warning shown under the all-interfaces switch.
    static QString networkWarning();

private:
    void followSettings();

    AppSettings &settings_;
    QCheckBox *enabled_ = nullptr;
    QSpinBox *port_ = nullptr;
    QCheckBox *allInterfaces_ = nullptr;
    QLabel *warning_ = nullptr;
};

} // namespace orvane
