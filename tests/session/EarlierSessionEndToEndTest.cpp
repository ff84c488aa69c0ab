// A client process killed while connected leaves the simulated radio holding its session; the
// next client process on this computer waits for the radio to let it go and connects by itself,
// while one on a computer without that memory is told at once that the radio is busy. Real
// processes, real loopback UDP, real time.

#include "ChildProcess.h"
#include "NetworkRadio.h"
#include "RadioSimulator.h"
#include "support/EventLoop.h"
#include "transport/TransportError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

namespace orvane::sim {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

const QString busyText = QString::fromStdString(orvane::TransportError::radioBusy().description());
const QString releasingText =
    QStringLiteral("activity The radio is still releasing this computer's earlier session. "
                   "Retrying in ");

/// One client process and every line it printed.
class ClientProcess {
public:
    ClientProcess(quint16 port, const QString &stateHome)
        : process_(ORVANE_SESSION_CLIENT, {std::to_string(port)},
                   {{"XDG_STATE_HOME", stateHome.toStdString()}}) {}

    bool saw(const QString &line) const { return lines().contains(line); }
    bool sawStarting(const QString &start) const {
        // One look: each look reads what the child printed since, and may move the lines.
        const auto &all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const QString &line) { return line.startsWith(start); });
    }
    const QStringList &lines() const { return process_.lines(); }
    void write(const char *text) { process_.write(text); }
    /// Gone with no goodbye, as after a crash.
    void killHard() { process_.killAndWait(SIGKILL); }

private:
    testing::ChildProcess process_;
};

class EarlierSession : public ::testing::Test {
protected:
    void SetUp() override {
        auto options = networkIC7300();
        options.network.holdSeconds = 1;
        options.network.cooldownSeconds = 3;
        simulator = std::make_unique<RadioSimulator>(options);
        ASSERT_FALSE(simulator->start());
    }

    /// A client connects and is killed, leaving the radio busy.
    void leaveAVanishedClient() {
        ClientProcess first(simulator->controlPort(), stateHome.path());
        ASSERT_TRUE(spinUntil([&] { return first.saw(QStringLiteral("status connected")); }, 30s))
            << first.lines().join(QLatin1Char('\n')).toStdString();
        first.killHard();
    }

    QTemporaryDir stateHome;
    std::unique_ptr<RadioSimulator> simulator;
};

TEST_F(EarlierSession, TheNextClientWaitsWithACountdownAndConnectsByItself) {
    leaveAVanishedClient();
    ClientProcess next(simulator->controlPort(), stateHome.path());
    ASSERT_TRUE(spinUntil([&] { return next.saw(QStringLiteral("status connected")); }, 60s))
        << next.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(next.saw(releasingText + QStringLiteral("5 s\u2026")))
        << next.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(next.saw(releasingText + QStringLiteral("1 s\u2026")));
    EXPECT_FALSE(next.sawStarting(QStringLiteral("status failed")));
}

TEST_F(EarlierSession, AClientWithoutTheMarkerIsToldAtOnceThatTheRadioIsBusy) {
    leaveAVanishedClient();
    QTemporaryDir elsewhere;
    ClientProcess other(simulator->controlPort(), elsewhere.path());
    ASSERT_TRUE(spinUntil([&] { return other.sawStarting(QStringLiteral("status failed")); }, 30s));
    EXPECT_TRUE(other.saw(QStringLiteral("status failed ") + busyText))
        << other.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(other.sawStarting(releasingText));
}

TEST_F(EarlierSession, DisconnectDuringTheCountdownStopsTheRetries) {
    leaveAVanishedClient();
    ClientProcess next(simulator->controlPort(), stateHome.path());
    ASSERT_TRUE(spinUntil([&] { return next.sawStarting(releasingText); }, 30s));
    next.write("disconnect\n");
    ASSERT_TRUE(spinUntil([&] { return next.saw(QStringLiteral("status disconnected")); }, 30s));
    const auto linesThen = next.lines().size();
    // Once the radio is free another client gets it; the one that gave up has not tried again
    // meanwhile (the virtual-time tests go through every second of the wait).
    QTemporaryDir elsewhere;
    ASSERT_TRUE(spinUntil(
        [&] {
            ClientProcess probe(simulator->controlPort(), elsewhere.path());
            spinUntil(
                [&] {
                    return probe.sawStarting(QStringLiteral("status failed")) ||
                           probe.saw(QStringLiteral("status connected"));
                },
                30s);
            return probe.saw(QStringLiteral("status connected"));
        },
        60s));
    EXPECT_EQ(next.lines().size(), linesThen) << next.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace orvane::sim
