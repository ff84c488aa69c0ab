// The network transport over real loopback UDP against the simulator's LAN side, with a radio
// that sends each reply once: connects through a lossy link, and connections one after another
// without a pause.

#include "SimulatorLink.h"
#include "lan/LanSide.h"
#include "runtime/QtClock.h"
#include "transport/IcomNetworkTransport.h"

#include <QUdpSocket>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "support/EventLoop.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

// Qt's warnings of the run, so that a read of a closing socket shows up as a failure.
std::mutex warningsMutex;
// Shared by the whole run and not emptied between tests, so a test that expects it to be empty
// also sees warnings left by earlier tests of this fixture. Read and written under
// `warningsMutex`.
std::vector<std::string> warnings;
// Qt may call a message handler from any thread, hence the lock. Debug and info messages are
// dropped; warnings and worse are stored and not printed.
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const std::lock_guard lock(warningsMutex);
    warnings.push_back(text.toStdString());
}

class SimulatorOnLoopback : public ::testing::Test {
protected:
    SimulatorOnLoopback() { previousHandler = qInstallMessageHandler(keepWarning); }
    // Runs before the members are destroyed, so a message from tearing down a transport or a side
    // still held then goes to the earlier handler and is not collected.
    ~SimulatorOnLoopback() override { qInstallMessageHandler(previousHandler); }

    // Starts a fresh radio side with the same loss in both directions. `faults` is applied last
    // and can override any option set here; an empty function is skipped. A failed start ends only
    // this helper, as an ASSERT returns from the function it stands in.
    void startSide(double loss, quint64 seed, double disconnectAfterSeconds = 0,
                   const std::function<void(sim::LanOptions &)> &faults = {}) {
        sim::LanOptions options;
        options.disconnectAfterSeconds = disconnectAfterSeconds;
        // Port 0 lets the operating system pick free ports, so runs do not collide. The real
        // control port is asked of the side once it has started.
        options.controlPort = options.civPort = options.audioPort = 0;
        options.username = QStringLiteral("operator");
        options.password = QStringLiteral("correct horse");
        options.repeatReplies = false;
        options.lossToClient = options.lossFromClient = loss;
        options.seed = seed;
        if (faults)
            faults(options);
        // The side is given the clock object and not the shared pointer, so `clock` may be
        // replaced only while no side exists. The tests that speed it up do so before calling
        // this.
        side = std::make_unique<sim::LanSide>(radio, *clock, options);
        QString error;
        ASSERT_TRUE(side->start(&error)) << error.toStdString();
    }

    /// Opens a new transport and waits for its result.
    std::optional<OpenResult> connectOnce() {
        IcomNetworkTransport::Config config;
        config.host = QStringLiteral("127.0.0.1");
        config.port = side->controlPort();
        config.username = QStringLiteral("operator");
        config.password = QStringLiteral("correct horse");
        config.clock = clock;
        transport = std::make_unique<IcomNetworkTransport>(std::move(config));
        std::optional<OpenResult> result;
        transport->open([&](OpenResult r) { result = r; });
        // The result arrives through the event loop, so the loop has to be run while waiting. If
        // 30 s pass without one, the optional stays empty and compares unequal to
        // `OpenResult::opened()`, which callers count as a failed connect.
        spinUntil([&] { return result.has_value(); }, 30s);
        return result;
    }

    // Keeps the transport alive until it reports that the close is done, and only then destroys
    // it. Destroying it at once would cut the goodbye short.
    void closeGracefully() {
        bool done = false;
        transport->closeGracefully([&] { done = true; });
        EXPECT_TRUE(spinUntil([&] { return done; }));
        transport.reset();
    }

    QtMessageHandler previousHandler = nullptr;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // transport goes before the side, and the side before the radio and the clock it was given.
    std::shared_ptr<QtClock> clock = std::make_shared<QtClock>();
    testing::AnsweringRadio radio;
    std::unique_ptr<sim::LanSide> side;
    std::unique_ptr<IcomNetworkTransport> transport;
};

TEST_F(SimulatorOnLoopback, ConnectsThroughThirtyPercentLossBothWays) {
    // Protocol time runs twice as fast as real time: the waits are the protocol's own.
    clock = std::make_shared<QtClock>(2.0);
    int opened = 0;
    std::vector<double> seconds;
    constexpr int connects = 10;
    for (int seed = 1; seed <= connects; ++seed) {
        startSide(0.30, static_cast<quint64>(seed));
        const auto startedAt = clock->now();
        if (connectOnce() == OpenResult::opened()) {
            ++opened;
            // Measured on the test's clock and therefore in protocol time: 3 s here take 1.5 s of
            // real time.
            seconds.push_back(std::chrono::duration<double>(clock->now() - startedAt).count());
        }
        // The client closes while the side still exists to take its goodbye. The next seed then
        // starts with both ends new.
        closeGracefully();
        side.reset();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("loopback, 30 %% loss: %d of %d connected, median %.2f s\n", opened, connects,
                seconds.empty() ? 0.0 : seconds[seconds.size() / 2]);
    // One failure in ten is allowed. The median is only printed.
    EXPECT_GE(opened, connects - 1);
}

const auto resendsGarbage = [](sim::LanOptions &options) { options.resendsGarbage = true; };

TEST_F(SimulatorOnLoopback, ConnectsThroughThirtyPercentLossBehindARadioThatResendsJunk) {
    clock = std::make_shared<QtClock>(2.0);
    int opened = 0;
    std::vector<double> seconds;
    constexpr int connects = 5;
    // Seeds 21 to 25, apart from the 1 to 10 of the test above.
    for (int seed = 21; seed < 21 + connects; ++seed) {
        startSide(0.30, static_cast<quint64>(seed), 0, resendsGarbage);
        const auto startedAt = clock->now();
        if (connectOnce() == OpenResult::opened()) {
            ++opened;
            seconds.push_back(std::chrono::duration<double>(clock->now() - startedAt).count());
        }
        closeGracefully();
        side.reset();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("loopback, junk resends, 30 %% loss: %d of %d connected, median %.2f s\n", opened,
                connects, seconds.empty() ? 0.0 : seconds[seconds.size() / 2]);
    EXPECT_GE(opened, connects - 1);
}

TEST_F(SimulatorOnLoopback, AnswersComeWithinASecondBehindARadioThatResendsJunk) {
    startSide(0.10, 31, 0, resendsGarbage);
    ASSERT_EQ(connectOnce(), OpenResult::opened());
    std::vector<MonotonicTime> sentAt;
    std::vector<Duration> waits;
    QObject::connect(transport.get(), &RadioTransport::incomingChunk, [&](const Bytes &chunk) {
        // A chunk of another length or with a number out of range is passed over here, and then
        // shows up as a missing answer in the count below. The number has its high byte first and
        // serves as the index of the send time.
        if (chunk.size() == 9 && std::size_t((chunk[6] << 8) | chunk[7]) < sentAt.size())
            waits.push_back(clock->now() - sentAt[std::size_t((chunk[6] << 8) | chunk[7])]);
    });
    for (int n = 0; n < 30; ++n) {
        // Noted before the send, so that the time is in place when the answer looks it up. The
        // command itself carries no number, unlike `frequencySet`: the one in the answer is the
        // radio's.
        sentAt.push_back(clock->now());
        transport->send({0xFE, 0xFE, 0x94, 0xE0, 0x03, 0xFD});
        orvane::testing::spinFor(100ms);
    }
    // Ends early once all 30 answers are in. The assertion after it also ensures that
    // `max_element` has something to point at.
    spinUntil([&] { return waits.size() == sentAt.size(); }, 5s);
    ASSERT_EQ(waits.size(), sentAt.size()) << "every answer, once";
    const auto longest = *std::max_element(waits.begin(), waits.end());
    std::printf("loopback, junk resends, 10 %% loss: longest answer %.0f ms\n",
                std::chrono::duration<double, std::milli>(longest).count());
    EXPECT_LE(longest, 1s);
    closeGracefully();
}

TEST_F(SimulatorOnLoopback, AnEarlierSessionThatLingersDoesNotStopTheNextConnect) {
    startSide(0.0, 5, 0, [](sim::LanOptions &options) { options.losesGoodbye = true; });
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(connectOnce(), OpenResult::opened()) << "cycle " << cycle;
        orvane::testing::spinFor(300ms); // the old stream's packets reach the new socket
        bool ended = false;
        QObject::connect(transport.get(), &RadioTransport::incomingFinished, [&] { ended = true; });
        EXPECT_FALSE(ended) << "cycle " << cycle;
        std::optional<LinkStatistics> figures;
        // The figures come back through a callback, so the event loop is run until they are there.
        transport->readStatistics([&](const LinkStatistics &read) { figures = read; });
        ASSERT_TRUE(spinUntil([&] { return figures.has_value(); }));
        // The first cycle has no earlier session whose packets could stray into it.
        if (cycle > 0) {
            EXPECT_GT(figures->packetsRejected, 0)
                << "the old session's packets came, cycle " << cycle;
        }
        closeGracefully();
    }
}

TEST_F(SimulatorOnLoopback, ARadioSwitchedOffIsReportedWithinTwoAndAHalfSeconds) {
    startSide(0.0, 6);
    ASSERT_EQ(connectOnce(), OpenResult::opened());
    bool ended = false;
    QObject::connect(transport.get(), &RadioTransport::incomingFinished, [&] { ended = true; });
    orvane::testing::spinFor(500ms);
    // Gone without a word: its ports still take datagrams but nothing answers, so that no
    // refusal from the operating system tells the client early.
    const quint16 ports[] = {side->controlPort(), side->civPort(), side->audioPort()};
    const auto killedAt = clock->now();
    side.reset();
    std::vector<std::unique_ptr<QUdpSocket>> dead;
    for (const auto port : ports) {
        dead.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(dead.back()->bind(QHostAddress::LocalHost, port));
    }
    ASSERT_TRUE(spinUntil([&] { return ended; }, 5s));
    const auto after = clock->now() - killedAt;
    std::printf("loopback, radio switched off: reported after %.0f ms\n",
                std::chrono::duration<double, std::milli>(after).count());
    EXPECT_LE(after, 2500ms);
    // A refusal from the operating system would end the session almost at once, so an end before
    // 1.5 s would mean that something other than silence was noticed.
    EXPECT_GE(after, 1500ms) << "the silence rule, not a refusal";
    transport.reset();
}

TEST_F(SimulatorOnLoopback, SixHundredCyclesWithoutAPauseAreNeverRefusedNorWarnedAbout) {
    startSide(0.0, 3);
    int opened = 0;
    for (int cycle = 0; cycle < 600; ++cycle) {
        const auto result = connectOnce();
        ASSERT_EQ(result, OpenResult::opened()) << "cycle " << cycle;
        ++opened;
        closeGracefully();
    }
    EXPECT_EQ(opened, 600);
    // An open can succeed on a second attempt after a refusal, so the results alone would not show
    // one.
    EXPECT_EQ(side->counters().clientsRefused, 0);
    const std::lock_guard lock(warningsMutex);
    // `front()` is evaluated only when the check fails, which is when there is at least one
    // warning to show.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SimulatorOnLoopback, ARadioThatEndsTheSessionLeavesNoSocketReadAfterItsGoodbye) {
    // The radio ends each session itself after 0.2 s. One side serves all five cycles, so it must
    // also accept a new client after each end of its own making.
    startSide(0.0, 4, 0.2);
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_EQ(connectOnce(), OpenResult::opened()) << "cycle " << cycle;
        bool ended = false;
        QObject::connect(transport.get(), &RadioTransport::incomingFinished, [&] { ended = true; });
        ASSERT_TRUE(spinUntil([&] { return ended; }));
        // Destroyed without a graceful close, as the radio has already ended the session. A read
        // from a closing socket would leave a warning for the check below.
        transport.reset();
    }
    const std::lock_guard lock(warningsMutex);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

} // namespace
} // namespace orvane
