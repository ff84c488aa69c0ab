/*
 * Runs the connection test and real connections against a simulated radio, or against a host or
 * port that cannot be reached, and checks the words the user gets to read. Tests of the view store
 * their settings, show it and call runTest, which clicks the button and turns the event loop until
 * a result arrives. The banner test goes through the controller alone. Log messages are captured
 * while passwords are in use, so that they can be searched afterwards.
 */
#include "ui/SimulatedRadioTest.h"
#include "ui/settings/ConnectionSettingsView.h"
#include "ui/settings/SerialPortPicker.h"
#include "ui/widgets/WrappingText.h"
#include "ui/window/Banner.h"
#include "ui/window/BannerContent.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace orvane::sim {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

// Past the network open time-out, so a test that hangs fails rather than stalls.
constexpr auto testPatience = 30s;

/// Every message the program logs, from any thread, for as long as this lives.
class CapturedLog {
public:
    // Clearing needs no lock as long as one instance lives at a time, since the handler that
    // appends is installed after it. A second instance alive at once would wipe the first one's
    // messages.
    CapturedLog() {
        messages_.clear();
        previous_ = qInstallMessageHandler(&CapturedLog::take);
    }
    // Puts the earlier handler back. The messages stay readable until the next instance clears
    // them.
    ~CapturedLog() { qInstallMessageHandler(previous_); }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    // Returns a copy made under the lock, so the caller can walk through it while other threads go
    // on logging.
    static QStringList messages() {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    // Static, as are the list and the mutex, because Qt takes a plain function pointer without an
    // object. Messages are kept here and not passed on to the previous handler.
    static void take(QtMsgType, const QMessageLogContext &, const QString &message) {
        const std::lock_guard lock(mutex_);
        messages_.append(message);
    }

    static inline std::mutex mutex_;
    static inline QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

class ConnectionSettingsEndToEnd : public SimulatedRadioTest {
protected:
    void showView() {
        view = std::make_unique<ConnectionSettingsView>(settings, controller);
        // An empty list keeps the serial ports of the machine running the tests out of the picker.
        view->serialPortPicker()->setLister([] { return QStringList(); });
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    /// Runs the test from its button; the text it ends with, and whether it succeeded.
    std::pair<QString, bool> runTest() {
        QTest::mouseClick(view->testButton(), Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return view->testResult().has_value(); }, testPatience));
        // A failed EXPECT does not leave the function, so after a time-out this return keeps the
        // empty optional from being dereferenced. The caller then gets an empty text and false.
        if (!view->testResult())
            return {};
        EXPECT_TRUE(view->resultRow()->isVisible());
        // The result holds a QString on success and another alternative on failure, so the type
        // held decides the flag.
        return {view->resultText()->text(), std::holds_alternative<QString>(*view->testResult())};
    }

    void TearDown() override {
        // The view was built on the settings and controller, so it goes before the base class
        // takes its part down.
        view.reset();
        SimulatedRadioTest::TearDown();
    }

    std::unique_ptr<ConnectionSettingsView> view;
};

TEST_F(ConnectionSettingsEndToEnd, TheRadioOnUsbAnswersWithItsName) {
    startRadio();
    showView();
    const auto [text, succeeded] = runTest();
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(text, "Connected to IC-7300 (CI-V address 94h).");
    EXPECT_TRUE(view->testButton()->isEnabled());
    EXPECT_FALSE(controller.status().isActive()) << "a test is no connection";
}

TEST_F(ConnectionSettingsEndToEnd, WhileConnectedThereIsNoTestAndAfterwardsItFindsThePortFree) {
    startRadio();
    showView();
    connectToRadio();
    EXPECT_FALSE(view->testButton()->isEnabled());
    EXPECT_TRUE(view->disconnectCaption()->isVisible());

    controller.disconnect();
    // Disconnecting takes time, and the button coming back marks its end. The test that follows
    // has to open the same port again, so it succeeds only if the port was released.
    ASSERT_TRUE(spinUntil([&] { return view->testButton()->isEnabled(); }, testPatience));
    EXPECT_FALSE(controller.isDisconnecting());
    EXPECT_FALSE(view->disconnectCaption()->isVisible());
    const auto [text, succeeded] = runTest();
    EXPECT_TRUE(succeeded) << text.toStdString();
}

TEST_F(ConnectionSettingsEndToEnd, TheRadioOnTheNetworkNamesItselfRefusesALoginOrIsBusy) {
    const struct {
        const char *name;
        const char *password;
        bool refuseControl;
        bool succeeds;
        std::string text;
    } cases[] = {
        {"the right login", "correct horse", false, true,
         "Connected to IC-705 (CI-V address A4h)."},
        {"a wrong password", "n0t-the-password", false, false,
         TransportError::loginFailed().description()},
        {"another program holds the radio", "correct horse", true, false,
         TransportError::radioBusy().description()},
    };
    CapturedLog log;
    showView();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorOptions options;
        options.radio.model = RadioModel::ic705;
        options.serial = false;
        // Port 0 lets the system choose free ports, so runs side by side do not collide. The
        // control port actually obtained is read back after start.
        options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
        options.network.username = QStringLiteral("operator");
        options.network.password = QStringLiteral("correct horse");
        options.network.refuseControl = c.refuseControl;
        RadioSimulator radio(options);
        // What start returns converts to true on failure, hence ASSERT_FALSE.
        ASSERT_FALSE(radio.start());
        settings.setRigModel(RadioModel::ic705);
        settings.setConnectionType(ConnectionType::network);
        settings.setHost(QStringLiteral("127.0.0.1"));
        settings.setPort(radio.controlPort());
        settings.setUsername(QStringLiteral("operator"));
        // The simulator always expects "correct horse". In the second case "n0t-the-password" goes
        // out instead, and the result must read as loginFailed describes it.
        settings.setPassword(QString::fromUtf8(c.password));

        const auto [text, succeeded] = runTest();
        EXPECT_EQ(succeeded, c.succeeds);
        EXPECT_EQ(text.toStdString(), c.text);
    }
    // Each message is searched for each case's password. A case with an empty password would fail
    // here, since every string contains the empty one.
    for (const QString &message : CapturedLog::messages())
        for (const auto &c : cases)
            EXPECT_FALSE(message.contains(QString::fromUtf8(c.password))) << message.toStdString();
}

TEST_F(ConnectionSettingsEndToEnd, AHostThatDoesNotResolveFailsTheTest) {
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    // The top-level domain .invalid is reserved and never resolves, so the outcome does not depend
    // on the network at hand.
    settings.setHost(QStringLiteral("no-such-radio.invalid"));
    showView();
    const auto [text, succeeded] = runTest();
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(text.startsWith("Connection failed: ")) << text.toStdString();
    EXPECT_TRUE(view->testButton()->isEnabled()) << "another test can follow";
}

/// A path the user may not open for reading and writing: a file without permissions, or, for
/// root, whom those do not stop, a read-only attribute of the kernel, which nobody may open so.
QString deniedPath(const QTemporaryDir &directory) {
    const QString file = directory.filePath(QStringLiteral("ttyDenied"));
    QFile made(file);
    if (made.open(QIODevice::WriteOnly))
        made.close();
    ::chmod(QFile::encodeName(file).constData(), 0);
    for (const QString &path : {file, QStringLiteral("/sys/kernel/uevent_seqnum")}) {
        // Read and write access is asked for because reading alone may be allowed. O_NONBLOCK
        // keeps the open from waiting on a device, and O_NOCTTY keeps a terminal from becoming the
        // controlling one.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            // This path does open, as the file with mode 0 does for root, so the next candidate is
            // tried.
            continue;
        }
        // Other errors, such as ENOENT for a missing attribute, do not count, because the tests
        // expect the advice given for a denied permission. An empty return makes them skip.
        if (errno == EACCES)
            return path;
    }
    return {};
}

TEST_F(ConnectionSettingsEndToEnd, APortThePermissionsDenySaysHowToGetAccess) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = deniedPath(directory);
    if (path.isEmpty())
        GTEST_SKIP() << "nothing here refuses this user with EACCES";
    settings.setRigModel(RadioModel::ic7300);
    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(path);
    showView();
    const auto [text, succeeded] = runTest();
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(text, "Couldn't open the connection: Permission denied opening " + path +
                        ". Add your user to the dialout group (sudo usermod -aG dialout $USER), "
                        "then log in again.");
    view->resultText()->copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << "the path pastes as it is";
}

TEST_F(ConnectionSettingsEndToEnd, ConnectingToAPortThePermissionsDenyShowsTheFixInTheBanner) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = deniedPath(directory);
    if (path.isEmpty())
        GTEST_SKIP() << "nothing here refuses this user with EACCES";
    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(path);
    // Built before connecting, so the banner is there when the status changes to failed. No view
    // is shown in this test, and resetting the null pointer in TearDown does nothing.
    Banner banner(controller);
    controller.connect(settings);
    ASSERT_TRUE(
        spinUntil([&] { return controller.status().kind() == ConnectionStatus::Kind::failed; },
                  testPatience));
    EXPECT_EQ(banner.content().kind, BannerContent::Kind::failed);
    EXPECT_EQ(banner.content().text,
              "Couldn't open the connection: Permission denied opening " + path +
                  ". Add your user to the dialout group (sudo usermod -aG dialout $USER), then "
                  "log in again.");
}

} // namespace
} // namespace orvane::sim
