#pragma once

#include "RadioSimulator.h"
#include "settings/AppSettings.h"

namespace orvane::sim {

/// A simulated IC-7300 offered only on loopback UDP, on free ports, with the login the tests use.
inline SimulatorOptions networkIC7300() {
    SimulatorOptions options;
    options.radio.model = RadioModel::ic7300;
    options.serial = false;
    options.lan = true;
    options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
    options.network.username = "operator";
    options.network.password = "correct horse";
    options.network.radioName = QStringLiteral("IC-7300");
    return options;
}

/// Points the settings at a running simulator's LAN side with that login.
inline void useNetworkRadio(AppSettings &settings, const RadioSimulator &simulator) {
    // The model first: choosing a model sets its default CI-V address, the one the simulator has.
    settings.setRigModel(simulator.options().radio.model);
    settings.setConnectionType(ConnectionType::network);
    settings.setHost(QStringLiteral("127.0.0.1"));
    settings.setPort(simulator.controlPort());
    settings.setUsername(QStringLiteral("operator"));
    settings.setPassword(QStringLiteral("correct horse"));
}

} // namespace orvane::sim
