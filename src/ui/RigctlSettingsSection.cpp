/*
 * Ties three controls to the application settings in both directions. A change by the user goes
 * straight to the settings, and their change signals lead back to `followSettings`, which rereads
 * all three values whichever one changed. The settings hold the state, so a change made elsewhere
 * shows up here as well.
 */
#include "RigctlSettingsSection.h"

#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace orvane {

RigctlSettingsSection::RigctlSettingsSection(AppSettings &settings, QWidget *parent)
    : QGroupBox(tr("Other programs"), parent)
    , settings_(settings) {
    auto *form = new QFormLayout(this);

    enabled_ = new QCheckBox(tr("Let other programs control the radio (rigctld protocol)"), this);
    form->addRow(enabled_);

    port_ = new QSpinBox(this);
    // QSpinBox's default range ends at 99, so this must come before `followSettings` puts in the
    // saved port, or a larger port would be cut down to 99.
    port_->setRange(1, 65'535);
    port_->setAccessibleName(tr("rigctld port"));
    form->addRow(tr("Port"), port_);

    allInterfaces_ = new QCheckBox(tr("Listen on all network interfaces"), this);
    form->addRow(allInterfaces_);
    warning_ = new QLabel(networkWarning(), this);
    warning_->setWordWrap(true);
    form->addRow(warning_);

    // The signals connected below report only later changes, so the saved values are loaded once
    // here.
    followSettings();
    connect(enabled_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setRigctlServerEnabled(on); });
    connect(port_, &QSpinBox::valueChanged, this,
            [this](int port) { settings_.setRigctlServerPort(port); });
    connect(allInterfaces_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setRigctlListensOnAllInterfaces(on); });
    for (const auto signal :
         {&AppSettings::rigctlServerEnabledChanged, &AppSettings::rigctlServerPortChanged,
          &AppSettings::rigctlListensOnAllInterfacesChanged})
        connect(&settings_, signal, this, &RigctlSettingsSection::followSettings);
}

QString RigctlSettingsSection::networkWarning() {
    return tr("Off, only programs on this computer can connect. On, anyone on your network can "
              "tune the radio and key its transmitter.");
}

void RigctlSettingsSection::followSettings() {
    // Without the blockers, `setChecked` and `setValue` would emit their signals and write values
    // back to the settings while the other controls still show old ones. They unblock when the
    // function returns.
    const QSignalBlocker enabledBlock(enabled_);
    const QSignalBlocker portBlock(port_);
    const QSignalBlocker allBlock(allInterfaces_);
    enabled_->setChecked(settings_.rigctlServerEnabled());
    port_->setValue(static_cast<int>(settings_.rigctlServerPort()));
    allInterfaces_->setChecked(settings_.rigctlListensOnAllInterfaces());
    // With the server off, both controls are greyed out but still show their saved values.
    port_->setEnabled(settings_.rigctlServerEnabled());
    allInterfaces_->setEnabled(settings_.rigctlServerEnabled());
}

} // namespace orvane
