// The termination signals reach the event loop through the socket pair, each as itself, and the
// handlers that were there before come back when the bridge goes.

#include "app/TerminationSignals.h"
#include "support/EventLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;

class TerminationSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, ArrivesOnTheEventLoop) {
    TerminationSignals bridge;
    ASSERT_TRUE(bridge.isValid());
    QSignalSpy received(&bridge, &TerminationSignals::received);
    ASSERT_EQ(::raise(GetParam()), 0);
    // The handler only wrote a byte: nothing is emitted until the loop reads it.
    EXPECT_EQ(received.count(), 0);
    ASSERT_TRUE(testing::spinUntil([&] { return received.count() > 0; }, 5s));
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().first().toInt(), GetParam());
}

TEST_P(TerminationSignalsTest, TwoInARowArriveTwice) {
    TerminationSignals bridge;
    QSignalSpy received(&bridge, &TerminationSignals::received);
    ::raise(GetParam());
    ::raise(GetParam());
    EXPECT_TRUE(testing::spinUntil([&] { return received.count() == 2; }, 5s));
}

volatile sig_atomic_t earlierHandlerRan = 0;

TEST_P(TerminationSignalsTest, TheEarlierHandlerComesBack) {
    struct sigaction earlier = {};
    earlier.sa_handler = [](int) { earlierHandlerRan = 1; };
    ::sigemptyset(&earlier.sa_mask);
    struct sigaction saved = {};
    ::sigaction(GetParam(), &earlier, &saved);
    { TerminationSignals bridge; }
    earlierHandlerRan = 0;
    ::raise(GetParam());
    EXPECT_EQ(earlierHandlerRan, 1);
    ::sigaction(GetParam(), &saved, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto &info) {
                             switch (info.param) {
                             case SIGINT:
                                 return std::string("SIGINT");
                             case SIGTERM:
                                 return std::string("SIGTERM");
                             default:
                                 return std::string("SIGHUP");
                             }
                         });

} // namespace
} // namespace orvane::app
