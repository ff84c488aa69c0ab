#pragma once

#include "app/ApplicationShutdown.h"
#include "app/CommandLine.h"
#include "runtime/QtClock.h"
#include "session/TransportKeeper.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {
class AppSettings;
class AudioFactory;
class CivPortSharing;
class MainWindow;
class NetworkAudioSharing;
class RadioController;
class RigctlServer;
class SessionMarkers;
class SharingAudioFactory;
} // namespace orvane

namespace orvane::app {

class ScreenshotTaker;
class UsbRadios;
class TerminationSignals;

/// What the application takes from the system; a test hands in doubles.
struct ApplicationServices {
    /// Every wait of the session; none: the application's own QtClock.
    Clock *clock = nullptr;
    TransportFactory transports = makeTransport;
    /// The audio the sharing factory wraps; none: the audio system's.
    std::shared_ptr<AudioFactory> audio;
    /// None: markers in SessionMarkers::defaultDirectory().
    std::shared_ptr<const SessionMarkers> markers;
    /// Ends the event loop with the program's status; none: QCoreApplication::exit.
    std::function<void(int status)> exit;
    /// Where the program's complaints go, one line each; none: standard error.
    std::function<void(const QString &line)> report;
    /// Follow the radios on USB and offer them in the window (off in tests that have no say
    /// over the machine's devices).
    bool watchesUsb = true;
};

/// The running program on one settings store: the radio controller, the main window over it,
/// the rigctl server and the shared sound devices beside it, and the one way out.
///
/// - The controller's audio goes through the sharing factory, so that a program keying through
///   the rigctl server sends its own audio instead of the microphone; network sessions are
///   remembered by session markers until they end with our goodbye.
/// - The stored model and display settings reach the controller when the window first appears
///   and on every change; a new speaker on every change (the receive audio reads it when it
///   starts).
/// - The rigctl server listens while the settings have it on; any change of its three settings
///   restarts it, which disconnects its clients (unkeying what they keyed). The window's status
///   bar shows how many programs are connected, or why the server is off.
/// - The window's quit request and the termination signals close the server, so that no program
///   keys the radio while it shuts down, and go through the one `ApplicationShutdown`.
/// - With a screenshot asked for, the picture is taken once the spectrum has run, then the
///   program quits; its status says whether the picture was saved.
///
/// Lives on the GUI thread of a QApplication.
class Application : public QObject {
    Q_OBJECT

public:
    /// `settings` and `terminationSignals` must outlive the application. Of `commandLine` it
    /// reads whether to connect at start and where to save a screenshot.
    Application(AppSettings &settings, TerminationSignals &terminationSignals,
                const CommandLine &commandLine, ApplicationServices services = {});
    ~Application() override;

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    /// Hands the stored model and display settings to the controller, shows the main window and,
    /// when the command line asks for it, connects from the event loop. Called once.
    void start();
    /// `start`, then the event loop until the shutdown ends it; the program's status.
    int run();

    RadioController &radio() { return *radio_; }
    MainWindow &window() { return *window_; }
    RigctlServer &rigctlServer() { return *rigctl_; }
    CivPortSharing &civPort() { return *civPort_; }
    ApplicationShutdown &shutdown() { return *shutdown_; }

private:
    void handOverSettings();
    void followRigctlSettings();
    void showRigctlClients();
    void screenshotFinished(const std::optional<QString> &error);

    AppSettings &settings_;
    bool connectsAtStart_ = false;
    std::function<void(int)> exit_;
    std::function<void(const QString &)> report_;
    /// Set by a failure that the ending of the event loop reports.
    int status_ = 0;

    QtClock ownClock_;
    Clock &clock_;
    std::shared_ptr<SharingAudioFactory> audio_;
    std::unique_ptr<RadioController> radio_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<UsbRadios> usbRadios_;
    std::unique_ptr<ApplicationShutdown> shutdown_;
    std::unique_ptr<ScreenshotTaker> screenshot_;
    std::unique_ptr<RigctlServer> rigctl_;
    std::unique_ptr<NetworkAudioSharing> sharedDevices_;
    std::unique_ptr<CivPortSharing> civPort_;
};

} // namespace orvane::app
