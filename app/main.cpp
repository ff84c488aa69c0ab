// orvane: the application object, the one settings store, the one radio controller and the main
// window. The controller never connects by itself: the Connect button does, or --connect.

#include "app/ApplicationIcon.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/ScreenshotTaker.h"
#include "app/SettingsReset.h"
#include "app/SimulatorProfile.h"
#include "app/TerminationSignals.h"
#include "rigctl/NetworkAudioSharing.h"
#include "rigctl/RigctlServer.h"
#include "rigctl/SharingAudioFactory.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/KeychainCredentialStore.h"
#include "ui/ApplicationShutdown.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTextStream>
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

void nameTheApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
}

/// --reset-settings: needs no display, but an event loop for the keychain.
int resetSettings(int argc, char **argv, bool simulator) {
    QCoreApplication application(argc, argv);
    nameTheApplication();
    QTextStream in(stdin);
    QTextStream out(stdout);
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    std::optional<QString> error;
    if (simulator) {
        QSettings store(app::SimulatorProfile::defaultSettingsFile(), QSettings::IniFormat);
        if (!app::confirmReset(
                in, out,
                QStringLiteral("the simulator's settings (%1)").arg(shown(store.fileName())))) {
            out << "Nothing was changed.\n";
            return 0;
        }
        error = app::resetProfile(store, nullptr);
    } else {
        UserProfile profile;
        if (!app::confirmReset(
                in, out,
                QStringLiteral("every Orvane setting (%1) and the network password in the keychain")
                    .arg(shown(profile.store.fileName())))) {
            out << "Nothing was changed.\n";
            return 0;
        }
        error = app::resetProfile(profile.store, &profile.keychain);
    }
    if (error) {
        print(stderr, QStringLiteral("orvane: %1\n").arg(*error));
        return 1;
    }
    out << "Settings reset.\n";
    return 0;
}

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
    if (commandLine.resetSettings)
        return resetSettings(argc, argv, commandLine.simulator.has_value());
    if (!app::hasDisplay(QProcessEnvironment::systemEnvironment())) {
        print(stderr, app::noDisplayMessage() + QLatin1Char('\n'));
        return app::CommandLine::usageError;
    }

    nameTheApplication();
    // The desktop file's name: Wayland's app id, and what docks match the window to.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    std::unique_ptr<QApplication> application;
    {
        const app::PlatformStartGuard guard(app::CommandLine::usageError);
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setWindowIcon(app::applicationIcon());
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
    // Programs that key through the rigctl server send their own audio, not the microphone.
    const auto audio = std::make_shared<SharingAudioFactory>(makeAudioFactory());
    RadioController radio(clock, makeTransport, audio);
    radio.setSessionMarkers(std::make_shared<SessionMarkers>(SessionMarkers::defaultDirectory()));
    MainWindow window(*settings, radio);
    int status = 0;
    ApplicationShutdown shutdown(
        radio, [&status](int code) { QCoreApplication::exit(code != 0 ? code : status); });
    QObject::connect(&window, &MainWindow::quitRequested, &shutdown, &ApplicationShutdown::request);
    QObject::connect(&terminationSignals, &app::TerminationSignals::received, &shutdown,
                     &ApplicationShutdown::request);

    std::unique_ptr<app::ScreenshotTaker> screenshot;
    if (commandLine.screenshotFile) {
        screenshot =
            std::make_unique<app::ScreenshotTaker>(radio, window, *commandLine.screenshotFile);
        QObject::connect(screenshot.get(), &app::ScreenshotTaker::finished, &shutdown,
                         [&status, &shutdown](const std::optional<QString> &error) {
                             if (error) {
                                 print(stderr,
                                       QStringLiteral("orvane: no screenshot: %1\n").arg(*error));
                                 status = 1;
                             }
                             shutdown.request();
                         });
    }

    // Other programs reach the radio through the server while the settings have it on; any
    // change of its settings restarts it, which disconnects its clients (unkeying what they keyed).
    RigctlServer rigctl(radio, audio.get());
    // Over the network the radio has no sound device here; these stand in for it.
    NetworkAudioSharing sharedDevices(radio, *settings, *audio);
    const auto applyRigctl = [&rigctl, &window, settings] {
        rigctl.close();
        window.setRigctlClients(std::nullopt);
        if (!settings->rigctlServerEnabled())
            return;
        const auto port = static_cast<std::uint16_t>(settings->rigctlServerPort());
        if (const auto error = rigctl.listen(port, settings->rigctlListensOnAllInterfaces())) {
            window.setRigctlFailure(QStringLiteral("port %1: %2").arg(port).arg(*error));
            return;
        }
        window.setRigctlClients(rigctl.clientCount());
    };
    applyRigctl();
    for (const auto signal :
         {&AppSettings::rigctlServerEnabledChanged, &AppSettings::rigctlServerPortChanged,
          &AppSettings::rigctlListensOnAllInterfacesChanged})
        QObject::connect(settings, signal, &rigctl, applyRigctl);
    QObject::connect(&rigctl, &RigctlServer::clientCountChanged, &window, [&rigctl, &window] {
        if (rigctl.isListening())
            window.setRigctlClients(rigctl.clientCount());
    });
    // No program keys the radio while it shuts down.
    QObject::connect(&window, &MainWindow::quitRequested, &rigctl, &RigctlServer::close);
    QObject::connect(&terminationSignals, &app::TerminationSignals::received, &rigctl,
                     &RigctlServer::close);

    window.show();
    if (commandLine.connectAtStart)
        QTimer::singleShot(0, &radio, [&radio, settings] { radio.connect(*settings); });
    return QApplication::exec();
}
