// The poll loop on its own, in virtual time: where the silence rule falls, and a stop and a
// new start. What each cycle asks for is tested through the controller.

#include "session/PollLoop.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

class PollLoopTest : public ::testing::Test {
protected:
    /// The request bytes (command, then payload) sent at each 40 ms tick since the start.
    std::vector<Bytes> sentBytes() const {
        std::vector<Bytes> result;
        for (const auto &command : sent) {
            Bytes bytes{command.command};
            bytes.insert(bytes.end(), command.payload.begin(), command.payload.end());
            result.push_back(bytes);
        }
        return result;
    }

    ManualClock clock;
    std::vector<CIVCommand> sent;
    bool isTransmitting = false;
    int silences = 0;
    int cycles = 0;
    PollLoop poll{clock,
                  {.send = [this](const CIVCommand &request) { sent.push_back(request); },
                   .isTransmitting = [this] { return isTransmitting; },
                   .radioSilent = [this] { ++silences; },
                   .cycleEnded = [this] { ++cycles; }}};
};

TEST_F(PollLoopTest, ACycleAsksForFrequencyTransmitStateMetersAndThreeSlowSettings) {
    poll.start();
    clock.advance(5 * PollLoop::pollInterval);
    EXPECT_EQ(sentBytes(),
              (std::vector<Bytes>{
                  {0x03}, {0x1C, 0x00}, {0x15, 0x02}, {0x04}, {0x14, 0x0A}, {0x1A, 0x03}}));
    EXPECT_EQ(cycles, 0);
    clock.advance(PollLoop::pollInterval);
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(sent.size(), 7U) << "the next cycle starts at once";
}

// Silence is judged at the end of a cycle: the first cycle end past 5 s without a frame stops
// the loop, and one frame just before keeps it going.
TEST_F(PollLoopTest, SilenceEndsTheLoopAtTheFirstCycleEndPastTheLimit) {
    poll.start();
    const auto started = clock.now();
    // Cycles of six requests end every 240 ms: 5 s is not a cycle end, 5.04 s is.
    clock.advanceTo(started + 5000ms);
    EXPECT_EQ(silences, 0);
    clock.advanceTo(started + 5040ms);
    EXPECT_EQ(silences, 1);
    const auto sentAtSilence = sent.size();
    clock.advance(1s);
    EXPECT_EQ(sent.size(), sentAtSilence) << "a silent radio is asked nothing more";
    EXPECT_EQ(silences, 1);
}

TEST_F(PollLoopTest, AFrameJustBeforeTheLimitKeepsTheLoopGoing) {
    poll.start();
    const auto started = clock.now();
    clock.advanceTo(started + 4900ms);
    poll.frameReceived();
    clock.advanceTo(started + 9900ms);
    EXPECT_EQ(silences, 0);
    clock.advanceTo(started + 10100ms);
    EXPECT_EQ(silences, 1);
}

TEST_F(PollLoopTest, StopSendsNothingMoreAndStartBeginsAfresh) {
    poll.start();
    clock.advance(5 * PollLoop::pollInterval);
    poll.stop();
    const auto sentAtStop = sent.size();
    clock.advance(10s);
    EXPECT_EQ(sent.size(), sentAtStop);
    EXPECT_EQ(silences, 0);

    sent.clear();
    poll.start();
    clock.advance(3 * PollLoop::pollInterval);
    EXPECT_EQ(sentBytes().back(), (Bytes{0x04})) << "the slow settings start from the first";
    EXPECT_EQ(silences, 0) << "the radio counts as heard at the start";
}

} // namespace
} // namespace orvane::testing
