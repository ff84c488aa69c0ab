// orvane: reads the command line and runs the Application on the user's own settings or, with
// --simulator, on the simulator's. The controller never connects by itself: the Connect button
// does, or --connect.

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FindRadiosCommand.h"
#include "app/ProgramStart.h"
#include "app/SettingsReset.h"
#include "app/TerminationSignals.h"
#include "app/UserProfile.h"

#include <QApplication>

#include <memory>

#if ORVANE_HAS_SIMULATOR
#include "app/SimulatorProfile.h"
#endif

using namespace orvane;

int main(int argc, char **argv) {
    const QString version = QStringLiteral(ORVANE_VERSION);
    const auto commandLine =
        app::parseCommandLine(app::argumentsOf(argc, argv), version, ORVANE_HAS_SIMULATOR);
    if (commandLine.outcome != app::CommandLine::Outcome::run)
        return app::answer(commandLine);
    app::nameTheProgram(version);
    if (commandLine.findRadios)
        return app::runFindRadios(argc, argv, commandLine.portsToSearch);
    if (commandLine.resetSettings)
        return app::runSettingsReset(argc, argv,
                                     commandLine.simulator
                                         ? std::optional(app::UserProfile::simulatorSettingsFile())
                                         : std::nullopt);
    const auto windows = app::startWindows(argc, argv);
    if (!windows)
        return app::CommandLine::usageError;
    // From here on a termination signal waits in the pipe for the event loop, instead of ending
    // the program with the simulator's pseudo-terminal or a connection half made.
    app::TerminationSignals terminationSignals;

    std::unique_ptr<app::UserProfile> user;
    AppSettings *settings = nullptr;
#if ORVANE_HAS_SIMULATOR
    // The simulator, when asked for, outlives the controller: the goodbye at quit reaches it.
    std::unique_ptr<app::SimulatorProfile> simulated;
    if (commandLine.simulator) {
        simulated = std::make_unique<app::SimulatorProfile>(
            *commandLine.simulator, app::UserProfile::simulatorSettingsFile());
        if (const auto error = simulated->start()) {
            app::say(
                stderr,
                QStringLiteral("orvane: the radio simulator could not start: %1\n").arg(*error));
            return 1;
        }
        if (const auto &issue = simulated->soundIssue())
            app::say(stderr, QStringLiteral("orvane: the simulated radio has no sound device: %1\n")
                                 .arg(*issue));
        settings = &simulated->settings();
    }
#endif
    if (settings == nullptr) {
        user = std::make_unique<app::UserProfile>();
        settings = &user->settings;
    }

    app::Application application(*settings, terminationSignals, commandLine);
    return application.run();
}
