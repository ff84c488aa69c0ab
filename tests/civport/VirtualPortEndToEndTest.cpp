// The virtual CI-V port as a program with its own Icom driver uses it: Hamlib's rigctl with the
// IC-7300's own model on the port, while the session polls the simulated radio behind it over
// USB and over the network. Frequency and mode read and set, a key and its release, a program
// that ends while keyed, and one that turns on the scope's output for its own sweeps. Without
// rigctl installed these tests are skipped.

#include "Link.h"
#include "RadioSimulator.h"
#include "civport/CivPortSharing.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "session/NetworkRadio.h"
#include "session/RadioController.h"
#include "support/EventLoop.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"
#include "support/TestProcess.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace orvane::sim {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;
using orvane::testing::TestProcess;

// Runs rigctl, or a plain file descriptor, against a simulated radio, the session that polls it
// and the shared port, once over each link. SetUp builds that chain from the radio outward and
// waits until the session has read a mode; TearDown takes the port and then the session down. The
// tests compare what rigctl printed, what the simulator's snapshot holds and what the controller
// reports. Waiting is done by spinning the event loop, so that session and port can go on working
// while the client program runs.
class VirtualPort : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty())
            GTEST_SKIP() << "Hamlib's rigctl is not installed";
        auto options = networkIC7300();
        // The options start out with the network side on; the serial run switches it off, so the
        // session can reach the radio by one link only.
        if (GetParam() == Link::serial) {
            options.serial = true;
            options.lan = false;
        }
        simulator = std::make_unique<RadioSimulator>(options);
        // start() gives back something true on failure, so false means the simulator is running.
        ASSERT_FALSE(simulator->start());
        if (GetParam() == Link::serial) {
            settings.setRigModel(RadioModel::ic7300);
            settings.setConnectionType(ConnectionType::usb);
            settings.setSerialPort(simulator->serialPath());
            settings.setBaudRate(115'200);
        } else {
            useNetworkRadio(settings, *simulator);
        }
        settings.setCivPortEnabled(true);
        settings.setCivPortPath(portPath());
        controller = std::make_unique<RadioController>(clock, makeTransport, audio);
        // In place before connect(), so that the port can open as the connection comes up; its
        // being open is checked at the end.
        sharing = std::make_unique<CivPortSharing>(*controller, settings);
        controller->connect(settings);
        ASSERT_TRUE(spinUntil([&] { return controller->status().isConnected(); }))
            << controller->status().message().toStdString();
        // A connected session may not have polled the mode yet, so this is a wait of its own.
        ASSERT_TRUE(spinUntil([&] { return controller->state().modeCode.has_value(); }));
        ASSERT_TRUE(sharing->port().isOpen()) << sharing->failure().value_or("").toStdString();
    }

    // Runs after a skipped SetUp too, when both pointers are still null. The sharing goes first
    // because it was built on a reference to the controller.
    void TearDown() override {
        sharing.reset();
        controller.reset();
        audio->reset();
    }

    QString portPath() const { return folder.path() + QStringLiteral("/civ"); }

    /// rigctl's output for `commands`, one run of the program; the transmit path's audio, which
    /// over the network the program key asks for, is granted as it is asked.
    QString rigctl(const QStringList &commands) {
        TestProcess client;
        client.start(QStringLiteral("rigctl"),
                     QStringList{"-m", "3073", "-r", portPath(), "-s", "19200"} + commands);
        // Each turn grants the audio requests that have come in since the last, in loops because
        // several may be waiting; left unanswered, a key over the network would not go through.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(spinUntil(
            [&] {
                while (!audio->permissions.empty())
                    audio->answerPermission(true);
                while (!audio->transmits.empty())
                    audio->completeTransmit();
                return client.state() == TestProcess::NotRunning;
            },
            30s));
        lastErrors = QString::fromUtf8(client.readAllStandardError());
        // The refused key further down passes through here as well, so a failed command has to be
        // read from the text, not from the exit code.
        EXPECT_EQ(client.exitCode(), 0) << lastErrors.toStdString();
        return QString::fromUtf8(client.readAllStandardOutput());
    }

    QString lastErrors;
    // QTemporaryDir makes the folder for its owner alone, which suits a link that is refused where
    // others may write.
    QTemporaryDir folder;
    testing::TemporarySettings settings;
    QtClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    // Made with the fixture and not in SetUp, since TearDown calls it even when the test was
    // skipped.
    std::shared_ptr<testing::ScriptedAudio> audio = std::make_shared<testing::ScriptedAudio>();
    std::unique_ptr<RadioController> controller;
    std::unique_ptr<CivPortSharing> sharing;
};

TEST_P(VirtualPort, AProgramReadsAndSetsFrequencyAndModeWhileTheSessionPolls) {
    const auto before = simulator->snapshot().radio.framesAnswered;
    // The output is one value a line with the frequency first, so the first line is compared with
    // the radio's own state.
    EXPECT_EQ(rigctl({"f", "m"}).split('\n').first().toLongLong(),
              *simulator->snapshot().state.frequency);
    // Setting prints nothing, so the first two lines come from the closing f and m: 7074000 and
    // LSB. The passband line after them is left out.
    EXPECT_EQ(rigctl({"F", "7074000", "M", "LSB", "0", "f", "m"}).split('\n').mid(0, 2),
              (QStringList{"7074000", "LSB"}));
    EXPECT_EQ(*simulator->snapshot().state.frequency, 7'074'000);
    EXPECT_TRUE(spinUntil([&] { return controller->state().frequency == 7'074'000; }))
        << "the session's own polls go on and see the program's change";
    EXPECT_GT(simulator->snapshot().radio.framesAnswered, before + 20);
    EXPECT_TRUE(controller->status().isConnected());
}

TEST_P(VirtualPort, AProgramsKeyGoesThroughTheTransmitRulesAndEndsWithTheProgram) {
    // Keyed, released, keyed again after the relay's rest, and gone without releasing the key.
    const auto keyed = rigctl({"T", "1", "t", "T", "0", "t", "T", "1", "t"});
    // Only the three t commands print, hence 1, 0, 1. The run ends on a T 1 with no T 0 after it,
    // so the release awaited next has to come from the program's end.
    EXPECT_EQ(keyed.split('\n').mid(0, 3), (QStringList{"1", "0", "1"}))
        << keyed.toStdString() << lastErrors.toStdString();
    EXPECT_TRUE(spinUntil([&] { return !simulator->snapshot().state.isTransmitting; }, 5s))
        << "the radio stays keyed after the program has gone";
    EXPECT_FALSE(controller->isTransmitRequested());

    // A mode that carries no computer audio is not keyed, as for a rigctl program.
    const auto refused = rigctl({"M", "CW", "0", "T", "1"}) + lastErrors;
    EXPECT_TRUE(refused.contains("set_ptt: error")) << refused.toStdString();
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
    EXPECT_FALSE(controller->isTransmitRequested());
}

TEST_P(VirtualPort, IsThisUsersAloneAndClosesWithTheConnectionLeavingNoLink) {
    const QString device = sharing->port().devicePath();
    EXPECT_EQ(QFileInfo(portPath()).symLinkTarget(), device);
    struct stat info {};
    ASSERT_EQ(::stat(device.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "only this user reaches the radio through it";
    // No spin follows, so the port must be closed and the link gone by the time disconnect()
    // returns.
    controller->disconnect();
    EXPECT_FALSE(sharing->port().isOpen());
    EXPECT_FALSE(QFileInfo::exists(portPath()));
    // exists() follows a link and would call a dangling one absent, so the link itself is looked
    // for too.
    EXPECT_FALSE(QFileInfo(portPath()).isSymLink());
}

TEST_P(VirtualPort, AProgramThatTurnsOnTheScopesOutputGetsTheSweepsAndOrvaneKeepsItsScope) {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one. O_NONBLOCK lets read()
    // return at once when nothing is waiting, so the loop below can go on spinning.
    const int port = ::open(portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    // Raw mode is needed for binary frames: a terminal in line mode would hold input until a
    // newline, and these end in 0xFD, and could echo or translate bytes.
    termios attributes{};
    ASSERT_EQ(::tcgetattr(port, &attributes), 0);
    ::cfmakeraw(&attributes);
    ::tcsetattr(port, TCSANOW, &attributes);
    // To the radio at 0x94: command 0x27, sub-command 0x11, value 0x01 for on.
    const Bytes outputOn = encodeFrame(0x94, 0x27, Bytes{0x11, 0x01});
    ASSERT_EQ(::write(port, outputOn.data(), outputOn.size()),
              static_cast<ssize_t>(outputOn.size()));
    // Lives outside the loop because a read may end in the middle of a frame, and the rest comes
    // with a later one.
    CIVParser parser;
    bool taken = false;
    int divisions = 0;
    const bool swept = spinUntil(
        [&] {
            std::uint8_t buffer[4096];
            for (ssize_t count; (count = ::read(port, buffer, sizeof buffer)) > 0;) {
                parser.parse(ByteView(buffer, static_cast<std::size_t>(count)),
                             [&](const CIVFrame &frame) {
                                 if (frame.from != 0x94 || frame.to != controllerAddress)
                                     return; // its own frame's echo
                                 taken = taken || frame.command == 0xFB;
                                 // The payload is checked for being empty before its first byte is
                                 // read; 0x00 there marks sweep data, as opposed to replies about
                                 // scope settings.
                                 if (frame.command == 0x27 && !frame.payload.empty() &&
                                     frame.payload[0] == 0x00)
                                     ++divisions;
                             });
            }
            // A sweep comes in 11 divisions here, so 22 make two.
            return divisions >= 22; // two sweeps
        },
        10s);
    ::close(port);
    EXPECT_TRUE(taken) << "the radio took the program's turning on";
    EXPECT_TRUE(swept) << divisions << " divisions";
    EXPECT_TRUE(spinUntil([&] { return controller->spectrum().has_value(); }, 3s))
        << "Orvane's own scope as ever";
}

INSTANTIATE_TEST_SUITE_P(Links, VirtualPort, ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) {
                             return std::string(info.param == Link::serial ? "usb" : "network");
                         });

} // namespace
} // namespace orvane::sim
