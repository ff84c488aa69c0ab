// orvane: the application object, the one settings store, the one radio controller and the main
// window. The controller never connects by itself: the Connect button does, or --connect.

#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/SimulatorProfile.h"
#include "app/TerminationSignals.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/KeychainCredentialStore.h"
#include "ui/ApplicationShutdown.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace orvane;

namespace {

void print(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

/// The user's own settings: the standard per-user store, the password in the keychain.
struct UserProfile {
    QSettings store{QStringLiteral("Orvane"), QStringLiteral("Orvane")};
    KeychainCredentialStore keychain;
    AppSettings settings{store, keychain};
};

} // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto commandLine = app::parseCommandLine(arguments, QStringLiteral(ORVANE_VERSION));
    switch (commandLine.outcome) {
    case app::CommandLine::Outcome::help:
    case app::CommandLine::Outcome::version:
        print(stdout, commandLine.text);
        return 0;
    case app::CommandLine::Outcome::error:
        print(stderr, commandLine.text + QLatin1Char('\n'));
        return app::CommandLine::usageError;
    case app::CommandLine::Outcome::run:
        break;
    }
    if (!app::hasDisplay(QProcessEnvironment::systemEnvironment())) {
        print(stderr, app::noDisplayMessage() + QLatin1Char('\n'));
        return app::CommandLine::usageError;
    }

    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    std::unique_ptr<QApplication> application;
    {
        const app::PlatformStartGuard guard(app::CommandLine::usageError);
        application = std::make_unique<QApplication>(argc, argv);
    }
    // From here on a termination signal waits in the pipe for the event loop, instead of ending
    // the program with the simulator's pseudo-terminal or a connection half made.
    app::TerminationSignals terminationSignals;

    // The simulator, when asked for, outlives the controller: the goodbye at quit reaches it.
    std::unique_ptr<app::SimulatorProfile> simulated;
    std::unique_ptr<UserProfile> user;
    AppSettings *settings = nullptr;
    if (commandLine.simulator) {
        simulated = std::make_unique<app::SimulatorProfile>(
            *commandLine.simulator, app::SimulatorProfile::defaultSettingsFile());
        if (const auto error = simulated->start()) {
            print(stderr,
                  QStringLiteral("orvane: the radio simulator could not start: %1\n").arg(*error));
            return 1;
        }
        settings = &simulated->settings();
    } else {
        user = std::make_unique<UserProfile>();
        settings = &user->settings;
    }

    QtClock clock;
    RadioController radio(clock);
    radio.setSessionMarkers(std::make_shared<SessionMarkers>(SessionMarkers::defaultDirectory()));
    MainWindow window(*settings, radio);
    ApplicationShutdown shutdown(radio);
    QObject::connect(&window, &MainWindow::quitRequested, &shutdown, &ApplicationShutdown::request);
    QObject::connect(&terminationSignals, &app::TerminationSignals::received, &shutdown,
                     &ApplicationShutdown::request);

    window.show();
    if (commandLine.connectAtStart)
        QTimer::singleShot(0, &radio, [&radio, settings] { radio.connect(*settings); });
    return QApplication::exec();
}
