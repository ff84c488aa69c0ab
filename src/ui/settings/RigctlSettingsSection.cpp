/*
 * Binds two rows of controls to the rigctl server settings in both directions. A user's edit is
 * written to the store by that control's own handler, and a change reported by the store, from
 * here or elsewhere, runs followSettings(), which refreshes all the controls with their signals
 * blocked. That blocking is what keeps the two directions from feeding each other. Nothing here
 * starts or stops a server; the section only reads and writes settings.
 */
#include "RigctlSettingsSection.h"

#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvane {

RigctlSettingsSection::RigctlSettingsSection(AppSettings &settings, QWidget *parent)
    : QGroupBox(tr("Other programs (rigctld)"), parent)
    , settings_(settings) {
    auto *rows = new QVBoxLayout(this);
    auto *first = new QHBoxLayout;
    enabled_ = new QCheckBox(tr("Let other programs control the radio on port"), this);
    port_ = new QSpinBox(this);
    // Covers the usable TCP ports; 0 is left out because binding to it asks the system to pick a
    // port. The spin box also pulls a stored value outside the range to the nearest end.
    port_->setRange(1, 65'535);
    port_->setAccessibleName(tr("rigctld port"));
    // Typing a port restarts the server once, when the number is complete.
    port_->setKeyboardTracking(false);
    first->addWidget(enabled_);
    first->addWidget(port_);
    first->addStretch(1);
    rows->addLayout(first);

    // Both reach beyond the operator's own programs: side by side, so the tab stays short.
    auto *second = new QHBoxLayout;
    allInterfaces_ = new QCheckBox(tr("Listen on all network interfaces"), this);
    second->addWidget(allInterfaces_);
    everyUser_ = new QCheckBox(tr("Serve every user's programs"), this);
    // The warning goes in the tooltip for the mouse and in the description for a screen reader;
    // the one for all interfaces has a label of its own below.
    everyUser_->setToolTip(everyUserWarning());
    everyUser_->setAccessibleDescription(everyUserWarning());
    second->addWidget(everyUser_);
    second->addStretch(1);
    rows->addLayout(second);
    warning_ = new QLabel(networkWarning(), this);
    warning_->setWordWrap(true);
    auto font = warning_->font();
    // Scales the label's own font, so the warning stays a little smaller at any system font size:
    // 10 points become 9.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    warning_->setFont(font);
    rows->addWidget(warning_);

    // Filled before the handlers are connected, so opening the tab shows the stored values without
    // storing them again.
    followSettings();
    connect(enabled_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setRigctlServerEnabled(on); });
    connect(port_, &QSpinBox::valueChanged, this,
            [this](int port) { settings_.setRigctlServerPort(port); });
    connect(allInterfaces_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setRigctlListensOnAllInterfaces(on); });
    connect(everyUser_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setRigctlAllowsEveryLocalUser(on); });
    // The four signals have the same signature, so one loop can connect them all to the same slot.
    for (const auto signal :
         {&AppSettings::rigctlServerEnabledChanged, &AppSettings::rigctlServerPortChanged,
          &AppSettings::rigctlListensOnAllInterfacesChanged,
          &AppSettings::rigctlAllowsEveryLocalUserChanged})
        connect(&settings_, signal, this, &RigctlSettingsSection::followSettings);
}

QString RigctlSettingsSection::networkWarning() {
    return tr("When on, anyone on your network can tune the radio and key its transmitter.");
}

QString RigctlSettingsSection::everyUserWarning() {
    return tr("Off: only your own programs may connect. When on, every user of this computer can "
              "tune the radio and key its transmitter.");
}

void RigctlSettingsSection::followSettings() {
    // setChecked() and setValue() would otherwise call the handlers that write to the store. The
    // blockers last until the function returns, so every control has to be filled within it.
    const QSignalBlocker enabledBlock(enabled_);
    const QSignalBlocker portBlock(port_);
    const QSignalBlocker allBlock(allInterfaces_);
    const QSignalBlocker everyUserBlock(everyUser_);
    enabled_->setChecked(settings_.rigctlServerEnabled());
    port_->setValue(static_cast<int>(settings_.rigctlServerPort()));
    allInterfaces_->setChecked(settings_.rigctlListensOnAllInterfaces());
    // With the server off the other controls are greyed but keep their values, so switching it on
    // again brings back the same port and choices.
    port_->setEnabled(settings_.rigctlServerEnabled());
    allInterfaces_->setEnabled(settings_.rigctlServerEnabled());
    everyUser_->setChecked(settings_.rigctlAllowsEveryLocalUser());
    everyUser_->setEnabled(settings_.rigctlServerEnabled());
}

} // namespace orvane
