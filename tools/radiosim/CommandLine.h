#pragma once

#include "RadioSimulator.h"

#include <QString>
#include <QStringList>

namespace orvane::sim {

/// What the program's arguments ask for.
struct CommandLine {
    enum class Outcome {
        run,  ///< start the simulator with `options`
        help, ///< print `text` (the help) and stop
        error ///< print `text` (what is wrong) and stop with a failure
    };
    Outcome outcome = Outcome::run;
    SimulatorOptions options;
    QString text;
};

/// Reads the program's arguments, the first being the program's name. Without options the
/// simulator is an IC-705 on a pseudo-terminal and on 127.0.0.1:50001 for the user "orvane"
/// with the password "orvane".
CommandLine parseCommandLine(const QStringList &arguments);

/// The lines the program prints once the simulator runs: the radio, the pseudo-terminal's
/// path, the UDP ports and the user name, one line each.
QStringList startupReport(const RadioSimulator &simulator);

} // namespace orvane::sim
