#include "Application.h"

#include "app/ProgramStart.h"
#include "app/ScreenshotTaker.h"
#include "app/TerminationSignals.h"
#include "app/UsbRadios.h"
#include "civport/CivPortSharing.h"
#include "session/AudioFactory.h"
#include "session/RadioController.h"
#include "session/SessionMarkers.h"
#include "settings/AppSettings.h"
#include "sharing/NetworkAudioSharing.h"
#include "sharing/RigctlServer.h"
#include "sharing/SharingAudioFactory.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdint>

namespace orvane::app {

Application::Application(AppSettings &settings, TerminationSignals &terminationSignals,
                         const CommandLine &commandLine, ApplicationServices services)
    : settings_(settings)
    , connectsAtStart_(commandLine.connectAtStart)
    , exit_(services.exit ? std::move(services.exit)
                          : [](int status) { QCoreApplication::exit(status); })
    , report_(services.report ? std::move(services.report)
                              : [](const QString &line) { say(stderr, line + QLatin1Char('\n')); })
    , clock_(services.clock != nullptr ? *services.clock : ownClock_)
    , audio_(std::make_shared<SharingAudioFactory>(services.audio ? std::move(services.audio)
                                                                  : makeAudioFactory())) {
    radio_ = std::make_unique<RadioController>(clock_, std::move(services.transports), audio_);
    radio_->setSessionMarkers(
        services.markers ? std::move(services.markers)
                         : std::make_shared<SessionMarkers>(SessionMarkers::defaultDirectory()));
    window_ = std::make_unique<MainWindow>(settings_, *radio_);
    handOverSettings();
    if (services.watchesUsb)
        usbRadios_ = std::make_unique<UsbRadios>(settings_, *radio_, *window_);

    // The shutdown's own end is a success; a failure noted before it decides the status.
    shutdown_ = std::make_unique<ApplicationShutdown>(
        *radio_, [this](int status) { exit_(status != 0 ? status : status_); });
    connect(window_.get(), &MainWindow::quitRequested, shutdown_.get(),
            &ApplicationShutdown::request);
    connect(&terminationSignals, &TerminationSignals::received, shutdown_.get(),
            &ApplicationShutdown::request);

    if (commandLine.screenshotFile) {
        screenshot_ =
            std::make_unique<ScreenshotTaker>(*radio_, *window_, *commandLine.screenshotFile);
        connect(screenshot_.get(), &ScreenshotTaker::finished, this,
                &Application::screenshotFinished);
    }

    rigctl_ = std::make_unique<RigctlServer>(*radio_, audio_.get());
    // Over the network the radio has no sound device here; these stand in for it.
    sharedDevices_ = std::make_unique<NetworkAudioSharing>(*radio_, settings_, *audio_);
    followRigctlSettings();
    for (const auto signal :
         {&AppSettings::rigctlServerEnabledChanged, &AppSettings::rigctlServerPortChanged,
          &AppSettings::rigctlListensOnAllInterfacesChanged,
          &AppSettings::rigctlAllowsEveryLocalUserChanged})
        connect(&settings_, signal, rigctl_.get(), [this] { followRigctlSettings(); });
    connect(rigctl_.get(), &RigctlServer::clientCountChanged, window_.get(),
            [this] { showRigctlClients(); });
    // After the shutdown's own connections: the radio is unkeyed by the shutdown first, and no
    // program keys it again while it shuts down.
    connect(window_.get(), &MainWindow::quitRequested, rigctl_.get(), &RigctlServer::close);
    connect(&terminationSignals, &TerminationSignals::received, rigctl_.get(),
            &RigctlServer::close);

    // Programs on the virtual CI-V port key with their own audio, as rigctl programs do.
    radio_->setProgramKeyAudio(
        [audio = audio_.get()](bool isProgram) { audio->setProgramKeying(isProgram); });
    civPort_ = std::make_unique<CivPortSharing>(*radio_, settings_);
}

// The members go in the reverse of their making: the server and the sharing before the window
// and the controller they reach.
Application::~Application() = default;

void Application::start() {
    // On the window's first appearance; the speaker is not handed over here: the receive audio
    // reads it when it starts.
    radio_->setSelectedModel(settings_.rigModel());
    radio_->setSpectrumDisplaySettings(settings_.spectrumDisplay());
    radio_->setSpeakerVolume(int(settings_.speakerVolume()));
    window_->show();
    if (usbRadios_)
        usbRadios_->start();
    if (connectsAtStart_)
        QTimer::singleShot(0, radio_.get(), [this] { radio_->connect(settings_); });
}

int Application::run() {
    start();
    return QApplication::exec();
}

void Application::handOverSettings() {
    connect(&settings_, &AppSettings::outputDeviceUIDChanged, radio_.get(),
            [this] { radio_->restartPlayback(settings_.outputDeviceUID()); });
    connect(&settings_, &AppSettings::rigModelChanged, radio_.get(),
            [this] { radio_->setSelectedModel(settings_.rigModel()); });
    connect(&settings_, &AppSettings::spectrumDisplayChanged, radio_.get(),
            [this] { radio_->setSpectrumDisplaySettings(settings_.spectrumDisplay()); });
    connect(&settings_, &AppSettings::speakerVolumeChanged, radio_.get(),
            [this] { radio_->setSpeakerVolume(int(settings_.speakerVolume())); });
}

void Application::followRigctlSettings() {
    rigctl_->close();
    window_->setRigctlClients(std::nullopt);
    if (!settings_.rigctlServerEnabled())
        return;
    const auto port = static_cast<std::uint16_t>(settings_.rigctlServerPort());
    rigctl_->setAllowsEveryLocalUser(settings_.rigctlAllowsEveryLocalUser());
    if (const auto error = rigctl_->listen(port, settings_.rigctlListensOnAllInterfaces())) {
        window_->setRigctlFailure(QStringLiteral("port %1: %2").arg(port).arg(*error));
        return;
    }
    window_->setRigctlClients(rigctl_->clientCount());
}

void Application::showRigctlClients() {
    // Closing drops the clients one by one; the count of a server that is off means nothing.
    if (rigctl_->isListening())
        window_->setRigctlClients(rigctl_->clientCount());
}

void Application::screenshotFinished(const std::optional<QString> &error) {
    if (error) {
        report_(QStringLiteral("orvane: no screenshot: %1").arg(*error));
        status_ = 1;
    }
    shutdown_->request();
}

} // namespace orvane::app
