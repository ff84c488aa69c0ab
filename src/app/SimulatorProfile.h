#pragma once

#include "protocol/RadioModel.h"
#include "radiosim/RadioSimulator.h"
#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"

#include "audio/SimulatorSoundDevice.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace orvane::app {

/// Trying the program without a radio: the radio simulator running inside the program, and
/// settings of their own that reach it. The settings live in a file apart from the user's
/// (what is changed while trying is kept for the next try) and the password in memory, so the
/// user's radio settings and keychain entry stay as they were. Every model is offered on a
/// pseudo-terminal and set up for it; a model with a network side also offers that, on
/// loopback and free ports, with its address and credentials filled in. The simulated radio
/// comes with a sound device of its own while it runs (SimulatorSoundDevice), chosen as the
/// radio's audio device in these settings: its receiver is heard, and transmit audio reaches it.
class SimulatorProfile {
public:
    static constexpr auto username = "orvane";
    static constexpr auto password = "orvane";

    /// The program keeps the settings in UserProfile::simulatorSettingsFile().
    SimulatorProfile(RadioModel model, const QString &settingsFile);

    /// Starts the simulator and points the settings at it; the error text when it could not
    /// start. A sound device that could not be made leaves the simulator running without one
    /// (see `soundIssue`).
    std::optional<QString> start();
    /// Why the simulated radio has no sound device; nothing when it has one.
    const std::optional<QString> &soundIssue() const { return soundIssue_; }
    const SimulatorSoundDevice *soundDevice() const { return sound_.get(); }

    AppSettings &settings() { return settings_; }
    sim::RadioSimulator &simulator() { return simulator_; }

    static sim::SimulatorOptions simulatorOptions(RadioModel model);

private:
    void startSound();

    sim::RadioSimulator simulator_;
    QSettings store_;
    MemoryCredentialStore credentials_;
    AppSettings settings_;
    /// After the simulator: it goes first, while the simulator still answers it.
    std::unique_ptr<SimulatorSoundDevice> sound_;
    std::optional<QString> soundIssue_;
};

} // namespace orvane::app
