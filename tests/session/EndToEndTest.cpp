// The controller with its real transports against the radio simulator, over a pseudo-terminal
// and over loopback UDP, in real time.

#include "Link.h"
#include "NetworkRadio.h"
#include "RadioSimulator.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"
#include "support/Threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <iterator>

#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace orvane::sim {
namespace {

using orvane::testing::noTransportThreadLeft;
using orvane::testing::spinUntil;

using namespace std::chrono_literals;

/// A simulated IC-7300 at 94h offered on the chosen link, and settings that reach it.
class SessionEndToEnd : public ::testing::TestWithParam<Link> {
protected:
    /// Starts the simulator, with `configure` changing its options first.
    void start(const std::function<void(SimulatorOptions &)> &configure = {}) {
        SimulatorOptions options;
        options.radio.model = RadioModel::ic7300;
        options.serial = GetParam() == Link::serial;
        options.lan = GetParam() == Link::network;
        options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
        options.network.username = "operator";
        options.network.password = "correct horse";
        options.network.radioName = QStringLiteral("IC-7300");
        if (configure)
            configure(options);
        simulator = std::make_unique<RadioSimulator>(options);
        ASSERT_FALSE(simulator->start());

        settings.setRigModel(RadioModel::ic7300);
        if (GetParam() == Link::serial) {
            settings.setConnectionType(ConnectionType::usb);
            settings.setSerialPort(simulator->serialPath());
            settings.setBaudRate(115'200);
        } else {
            useNetworkRadio(settings, *simulator);
        }
    }

    void TearDown() override {
        bool done = false;
        controller.shutdown([&] { done = true; });
        spinUntil([&] { return done; }, 2s);
    }

    bool connectAndWait() {
        controller.connect(settings);
        return spinUntil([&] { return controller.status().isConnected(); }, 10s);
    }

    testing::TemporarySettings settings;
    QtClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    // No sound server here: the receive audio waits for an audio system that never answers.
    RadioController controller{clock, makeTransport, std::make_shared<testing::NoAudio>()};
};

// A disconnect only asks the transport to close, and its goodbye leaves from the transport's
// thread a moment later; an operator's next click always comes after it, so wait for that
// thread to end.
TEST_P(SessionEndToEnd, EveryReconnectionIsAccepted) {
    start();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(connectAndWait())
            << "connection " << i << ": " << controller.status().message().toStdString();
        controller.disconnect();
        ASSERT_TRUE(spinUntil([&] { return !controller.isDisconnecting(); }, 2s));
        ASSERT_TRUE(spinUntil(noTransportThreadLeft, 5s)) << "connection " << i;
    }
}

TEST_P(SessionEndToEnd, StateFillsAndASetReachesTheRadioWithin150ms) {
    start();
    ASSERT_TRUE(connectAndWait()) << controller.status().message().toStdString();
    const auto &state = controller.state();
    EXPECT_TRUE(spinUntil(
        [&] { return state.frequency && state.modeCode && state.filter && state.sMeter; }, 2s));
    EXPECT_TRUE(spinUntil(
        [&] {
            return state.filterWidthIndex && state.dataMode && state.powerLevel && state.preamp &&
                   state.attenuator && state.agc && state.afGain && state.rfGain && state.split;
        },
        3s));
    EXPECT_EQ(state.frequency, simulator->snapshot().state.frequency);

    QElapsedTimer elapsed;
    elapsed.start();
    controller.setFrequency(7'123'000);
    ASSERT_TRUE(spinUntil([&] { return simulator->snapshot().state.frequency == 7'123'000; }, 2s));
    EXPECT_LT(elapsed.elapsed(), 150);

    // The scope was switched on when the link opened.
    EXPECT_TRUE(spinUntil([&] { return controller.spectrum().has_value(); }, 3s));
    EXPECT_FALSE(controller.waterfall().image().isNull());
}

TEST_P(SessionEndToEnd, TheConnectionTestNamesTheRadio) {
    start();
    std::optional<ConnectionTest::Result> result;
    controller.testConnection(settings, [&](ConnectionTest::Result r) { result = std::move(r); });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 10s));
    const auto *message = std::get_if<QString>(&*result);
    ASSERT_NE(message, nullptr) << std::get<TransportError>(*result).description();
    EXPECT_EQ(*message, QStringLiteral("Connected to IC-7300 (CI-V address 94h)."));
    EXPECT_EQ(controller.status(), ConnectionStatus::disconnected());
}

TEST_P(SessionEndToEnd, ShutdownReturnsWithinOneSecond) {
    start();
    ASSERT_TRUE(connectAndWait()) << controller.status().message().toStdString();
    bool done = false;
    QElapsedTimer elapsed;
    elapsed.start();
    controller.shutdown([&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 3s));
    EXPECT_LT(elapsed.elapsed(), 1000);
    EXPECT_EQ(controller.status(), ConnectionStatus::disconnected());
    // The radio saw the goodbye: it takes the next connection at once instead of holding the
    // old one for a minute.
    RadioController next{clock};
    next.connect(settings);
    EXPECT_TRUE(spinUntil([&] { return next.status().isConnected(); }, 5s))
        << next.status().message().toStdString();
    bool nextDone = false;
    next.shutdown([&] { nextDone = true; });
    spinUntil([&] { return nextDone; }, 2s);
}

// How often a drag sends is a rule of the command queue, tested at its edges in virtual time
// (CommandsTest); here the drag crosses the real link while it goes on.
TEST_P(SessionEndToEnd, ADragReachesTheRadioWhileItGoesOnAndEndsOnTheLast) {
    start();
    ASSERT_TRUE(connectAndWait()) << controller.status().message().toStdString();
    const auto framesBefore = simulator->snapshot().commandLog.size();
    std::int64_t frequency = 14'000'000;
    for (int i = 0; i < 200; ++i) {
        frequency = 14'000'000 + 10 * i;
        controller.setFrequency(frequency);
        spinUntil([&] { return false; }, 10ms);
    }
    ASSERT_TRUE(spinUntil([&] { return simulator->snapshot().state.frequency == frequency; }, 1s));
    const auto log = simulator->snapshot().commandLog;
    const auto sets = std::count_if(log.begin() + static_cast<std::ptrdiff_t>(framesBefore),
                                    log.end(), [](const CIVFrame &f) { return f.command == 0x05; });
    // The loop takes at least 2 s: the radio followed the drag, not only its end.
    EXPECT_GE(sets, 10);
}

// When the silence ends the connection is tested at its edges in virtual time (LifecycleTest,
// PollLoopTest); here a radio that hears nothing over the real link ends it with the hint.
TEST_P(SessionEndToEnd, ARadioThatNeverAnswersFailsAboutFiveSecondsAfterOpening) {
    // As a radio set to another address: the port opens and nothing answers.
    start([](SimulatorOptions &options) { options.radio.answersCIV = false; });
    bool wasConnected = false;
    QObject watcher;
    QObject::connect(&controller, &RadioController::statusChanged, &watcher,
                     [&] { wasConnected = wasConnected || controller.status().isConnected(); });
    controller.connect(settings);
    ASSERT_TRUE(spinUntil([&] { return !controller.status().isActive(); }, 8s));
    EXPECT_FALSE(wasConnected) << "shown connected to a radio that never answered";
    EXPECT_EQ(controller.status(),
              ConnectionStatus::failed(QStringLiteral("The radio didn't respond to CI-V commands. "
                                                      "Check the CI-V address and baud rate.")));
}

// The front panel over the real link: its settings fill, a change made at the radio shows within
// the poll's two seconds, the window's changes reach the radio, and text keys it in CW.
TEST_P(SessionEndToEnd, TheFrontPanelFollowsTheRadioAndReachesIt) {
    start();
    ASSERT_TRUE(connectAndWait()) << controller.status().message().toStdString();
    const auto &state = controller.state();
    ASSERT_TRUE(spinUntil(
        [&] {
            return state.squelch && state.noiseBlanker && state.noiseReduction && state.pbtInner &&
                   state.micGain && state.vox && state.tuner;
        },
        3s));

    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(simulator->frontPanel({RadioStateField::noiseReduction, 1}));
    ASSERT_TRUE(spinUntil([&] { return state.noiseReduction == 1; }, 3s));
    EXPECT_LT(elapsed.elapsed(), 2'000) << "within a round of the slow settings";

    controller.setFunction(RadioFunction::noiseBlanker, 1);
    controller.setLevel(RadioLevel::squelch, 50);
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto radio = simulator->snapshot().state;
            return radio.noiseBlanker == 1 && radio.squelch == 50;
        },
        1s));

    controller.setMode(OperatingMode::cw);
    ASSERT_TRUE(spinUntil([&] { return simulator->snapshot().state.modeCode == 0x03; }, 1s));
    controller.sendMorse(QStringLiteral("ee"));
    EXPECT_TRUE(controller.isSendingMorse());
    EXPECT_TRUE(spinUntil([&] { return simulator->snapshot().state.isTransmitting; }, 1s));
    EXPECT_TRUE(spinUntil([&] { return !controller.isSendingMorse(); }, 3s));
    EXPECT_TRUE(spinUntil([&] { return !simulator->snapshot().state.isTransmitting; }, 3s));
    EXPECT_EQ(controller.panelIssue(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Session, SessionEndToEnd, ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) {
                             return std::string(info.param == Link::serial ? "serial" : "network");
                         });

/// A simulated IC-7300 on a pseudo-terminal alone, with a controller set up to reach it; the
/// line hangs up after `hangUpAfterSeconds` unless that is 0.
struct SerialSession {
    explicit SerialSession(double hangUpAfterSeconds = 0.0)
        : simulator([&] {
            SimulatorOptions options;
            options.lan = false;
            options.radio.model = RadioModel::ic7300;
            options.serialLine.hangUpAfterSeconds = hangUpAfterSeconds;
            return options;
        }()) {
        started = !simulator.start();
        settings.setRigModel(RadioModel::ic7300);
        settings.setSerialPort(simulator.serialPath());
        settings.setBaudRate(115'200);
    }

    bool connectAndWait() {
        controller.connect(settings);
        return started && spinUntil([&] { return controller.status().isConnected(); }, 5s);
    }

    RadioSimulator simulator;
    bool started = false;
    testing::TemporarySettings settings;
    QtClock clock;
    // No sound server here: the receive audio waits for an audio system that never answers.
    RadioController controller{clock, makeTransport, std::make_shared<testing::NoAudio>()};
};

/// Entries of a /proc/self directory: open descriptors ("fd") or threads ("task").
std::size_t countEntries(const char *directory) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(std::string("/proc/self/") + directory),
                      std::filesystem::directory_iterator{}));
}

// AddressSanitizer holds freed memory in quarantine, so resident memory grows under it whatever
// the code does; there its leak checker watches memory instead. ThreadSanitizer keeps shadow
// memory, several times the size, for each new heap page the allocator hands out; the release
// build measures.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool measuresMemory = false;
#else
constexpr bool measuresMemory = true;
#endif

/// Resident memory of this process in KiB.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return 0;
}

TEST(SessionEndToEndSerial, TwoHundredConnectionsLeaveNoDescriptorOrThreadBehind) {
    SerialSession session;
    // One connection first, so that what stays for the process's life (sockets of the Qt
    // event dispatcher, the resolver) is already there.
    ASSERT_TRUE(session.connectAndWait());
    session.controller.disconnect();
    // The simulator looks through /proc once it notices a close, with descriptors of its own
    // open while it looks: counted only once it has seen the line let go.
    const auto quiet = [&] {
        return noTransportThreadLeft() && session.simulator.snapshot().serial.controllers == 0;
    };
    ASSERT_TRUE(spinUntil(quiet, 5s));
    const auto descriptors = countEntries("fd");
    const auto threads = countEntries("task");
    const long memory = residentKiB();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(session.connectAndWait())
            << "connection " << i << ": " << session.controller.status().message().toStdString();
        session.controller.disconnect();
        ASSERT_TRUE(spinUntil([&] { return !session.controller.isDisconnecting(); }, 2s));
    }
    // The last transport lets go of its line and its thread as it ends.
    spinUntil(
        [&] {
            return quiet() && countEntries("fd") == descriptors && countEntries("task") == threads;
        },
        5s);
    EXPECT_EQ(countEntries("fd"), descriptors);
    EXPECT_EQ(countEntries("task"), threads);
    // Allocator caches may keep a little; a leak per connection would show as megabytes.
    if (measuresMemory) {
        EXPECT_LT(residentKiB() - memory, 4 * 1024) << "KiB grown over 200 connections";
    }
}

// The radio floods us with transceive reports (a tuning knob spun hard, or a faulty radio):
// 10,000 frames a second for 5 s. The GUI thread must keep up, never stalling for more than a
// poll cycle, and nothing may pile up.
TEST(SessionEndToEndSerial, AFloodOfTransceiveFramesNeitherStallsNorGrows) {
    SerialSession session;
    ASSERT_TRUE(session.connectAndWait());
    const long memory = residentKiB();
    // The flood's frequency, once shown, proves its frames reached the state; a poll reply that
    // lands after the last burst puts back the radio's own, so the state at the end cannot say.
    bool showedTheFlood = false;
    QObject::connect(&session.controller, &RadioController::stateChanged, [&] {
        showedTheFlood = showedTheFlood || session.controller.state().frequency == 14'075'000;
    });

    // The flood goes into the radio's end of the line through a second opener of the terminal;
    // the simulated radio echoes every frame it receives, as a radio on USB does, so each one
    // reaches the session as a transceive report from the radio.
    // The simulator counts the line's users from the kernel's open notices, which a busy machine
    // merges into one when the second comes before the first was read; it would then take the
    // flood's close for the controller's and stop answering. So each open is counted first.
    const auto opens = [&] { return session.simulator.snapshot().serial.opens; };
    ASSERT_TRUE(spinUntil([&] { return opens() == 1; })) << opens() << " opens";
    const int radio =
        ::open(session.simulator.serialPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(radio, 0);
    ASSERT_TRUE(spinUntil([&] { return opens() == 2; })) << opens() << " opens";
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const Bytes frame = {0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x50, 0x07, 0x14, 0x00, 0xFD};
        Bytes burst;
        for (int i = 0; i < 100; ++i)
            burst.insert(burst.end(), frame.begin(), frame.end());
        const auto start = std::chrono::steady_clock::now();
        // 100 frames every 10 ms: 10,000 a second.
        for (int tick = 0; tick < 500 && flooding; ++tick) {
            if (::write(radio, burst.data(), burst.size()) < 0)
                break;
            std::this_thread::sleep_until(start + (tick + 1) * 10ms);
        }
    });

    // Measure the GUI thread's longest stretch of work between two turns of its event loop.
    // It is counted in the thread's own CPU time: on a busy machine the scheduler may leave the
    // thread waiting for longer than a poll cycle, which is no fault of the session.
    const auto threadMs = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    };
    double last = threadMs();
    double longestGap = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double now = threadMs();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    heartbeat.start(5);
    spinUntil([] { return false; }, 5s);
    flooding = false;
    flood.join();
    ::close(radio);

    EXPECT_LE(longestGap, 40 + 20)
        << "ms of work without a turn of the event loop (a poll cycle is 40 ms)";
    EXPECT_TRUE(session.controller.status().isConnected());
    EXPECT_TRUE(showedTheFlood) << "no flood frame reached the state";
    // The poll loop came through the flood: its replies bring back the radio's own frequency.
    const auto radioFrequency = session.simulator.snapshot().state.frequency;
    ASSERT_NE(radioFrequency, 14'075'000);
    EXPECT_TRUE(
        spinUntil([&] { return session.controller.state().frequency == radioFrequency; }, 5s))
        << "the state still shows " << session.controller.state().frequency.value_or(0);
    if (measuresMemory) {
        EXPECT_LT(residentKiB() - memory, 8 * 1024) << "KiB grown during the flood";
    }
}

TEST(SessionEndToEndSerial, AHangUpIsTheLostLink) {
    SerialSession session(1.0);
    ASSERT_TRUE(session.connectAndWait());
    ASSERT_TRUE(spinUntil([&] { return !session.controller.status().isConnected(); }, 5s));
    EXPECT_EQ(session.controller.status(),
              ConnectionStatus::failed(QStringLiteral("The connection to the radio was lost.")));
}

} // namespace
} // namespace orvane::sim
