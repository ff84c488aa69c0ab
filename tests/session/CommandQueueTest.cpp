// The command queue on its own, in virtual time: the leading edge and the tail of each key's
// window, the order of what waits against what goes at once, and the suppression of stale
// replies, each at its edges.

#include "session/CommandQueue.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

const CIVCommand transmitOn = civ::setTransmitting(true);

class CommandQueueTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::vector<CIVCommand> sent;
    CommandQueue queue{clock, [this](const CIVCommand &command) { sent.push_back(command); }};
};

TEST_F(CommandQueueTest, ADragSendsItsFirstChangeAtOnceAndItsLatestAtTheEndOfTheWindow) {
    const auto start = clock.now();
    queue.queue(civ::setFrequency(14'074'000));
    EXPECT_EQ(sent, std::vector<CIVCommand>{civ::setFrequency(14'074'000)})
        << "a change with nothing of its key sent lately waits for nothing";
    clock.advance(20ms);
    queue.queue(civ::setFrequency(14'075'000));
    clock.advance(10ms);
    queue.queue(civ::setFrequency(14'076'000));
    clock.advanceTo(start + CommandQueue::flushDelay - 1ns);
    EXPECT_EQ(sent.size(), 1U) << "the window counts from the key's last send";
    clock.advanceTo(start + CommandQueue::flushDelay);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setFrequency(14'074'000),
                                             civ::setFrequency(14'076'000)}));
    clock.advance(1s);
    EXPECT_EQ(sent.size(), 2U);
}

// A key that went at `sentAt` takes a change at `changeAt` at once or at the end of its window.
struct EdgeCase {
    const char *name;
    Duration changeAt;
    Duration arrivesAt;
};

class LeadingEdgeTest : public CommandQueueTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(LeadingEdgeTest, AChangeGoesAtOnceOnlyWhenItsKeyWasQuietForTheWholeWindow) {
    const auto start = clock.now();
    queue.queue(civ::setLevel(RadioLevel::afGain, 10));
    clock.advanceTo(start + GetParam().changeAt);
    queue.queue(civ::setLevel(RadioLevel::afGain, 20));
    clock.advanceTo(start + GetParam().arrivesAt - 1ns);
    EXPECT_EQ(sent.size(), GetParam().arrivesAt == GetParam().changeAt ? 2U : 1U);
    clock.advanceTo(start + GetParam().arrivesAt);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setLevel(RadioLevel::afGain, 10),
                                             civ::setLevel(RadioLevel::afGain, 20)}));
}

INSTANTIATE_TEST_SUITE_P(Window, LeadingEdgeTest,
                         ::testing::Values(EdgeCase{"SameInstant", 0ms, 50ms},
                                           EdgeCase{"JustInsideTheWindow", 50ms - 1ns, 50ms},
                                           EdgeCase{"AtTheWindowsEnd", 50ms, 50ms},
                                           EdgeCase{"LongAfter", 3s, 3s}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each command and sub-command has its own slot; values of one slot replace each other.
TEST_F(CommandQueueTest, CommandsCoalesceByCommandAndSubCommand) {
    queue.queue(civ::setLevel(RadioLevel::afGain, 1));
    queue.queue(civ::setLevel(RadioLevel::rfGain, 2));
    queue.queue(civ::setFilterWidth(3));
    queue.queue(civ::setFrequency(7'000'000));
    sent.clear();
    queue.queue(civ::setLevel(RadioLevel::afGain, 10));
    queue.queue(civ::setLevel(RadioLevel::rfGain, 20));
    queue.queue(civ::setLevel(RadioLevel::afGain, 30));
    queue.queue(civ::setFilterWidth(12));
    queue.queue(civ::setFrequency(7'074'000));
    EXPECT_TRUE(sent.empty());
    clock.advance(CommandQueue::flushDelay);
    EXPECT_EQ(sent,
              (std::vector<CIVCommand>{civ::setLevel(RadioLevel::rfGain, 20),
                                       civ::setLevel(RadioLevel::afGain, 30),
                                       civ::setFilterWidth(12), civ::setFrequency(7'074'000)}))
        << "the slots go in the order of their latest change";
}

// A key must never reach the radio before the frequency it was meant for.
TEST_F(CommandQueueTest, ACommandSentAtOnceGoesAfterWhatWaits) {
    queue.queue(civ::setFrequency(7'070'000));
    clock.advance(10ms);
    queue.queue(civ::setFrequency(7'072'500));
    queue.sendNow(transmitOn);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setFrequency(7'070'000),
                                             civ::setFrequency(7'072'500), transmitOn}));
    clock.advance(1s);
    EXPECT_EQ(sent.size(), 3U) << "what was sent early does not go again";
}

// Two keys whose windows end at different times: a slot changed before a due one goes with it.
TEST_F(CommandQueueTest, ASlotChangedEarlierNeverWaitsBehindALaterOne) {
    const auto start = clock.now();
    queue.queue(civ::setFrequency(7'000'000));
    clock.advance(20ms);
    queue.queue(civ::setLevel(RadioLevel::afGain, 1));
    clock.advance(5ms);
    queue.queue(civ::setLevel(RadioLevel::afGain, 2)); // due at 70 ms
    queue.queue(civ::setFrequency(7'001'000));         // due at 50 ms
    clock.advanceTo(start + 50ms);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{
                        civ::setFrequency(7'000'000), civ::setLevel(RadioLevel::afGain, 1),
                        civ::setLevel(RadioLevel::afGain, 2), civ::setFrequency(7'001'000)}));

    sent.clear();
    clock.advanceTo(start + 60ms);
    queue.queue(civ::setFrequency(7'002'000));         // due at 100 ms
    queue.queue(civ::setLevel(RadioLevel::afGain, 3)); // due at 100 ms too
    clock.advanceTo(start + 100ms - 1ns);
    EXPECT_TRUE(sent.empty());
    clock.advanceTo(start + 100ms);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setFrequency(7'002'000),
                                             civ::setLevel(RadioLevel::afGain, 3)}));
}

TEST_F(CommandQueueTest, ADragAt200ChangesASecondSendsAFrameAt50msIntervalsEndingOnItsLast) {
    std::vector<MonotonicTime> times;
    std::vector<CIVCommand> frames;
    CommandQueue drag{clock, [&](const CIVCommand &command) {
                          times.push_back(clock.now());
                          frames.push_back(command);
                      }};
    const auto start = clock.now();
    std::int64_t last = 0;
    for (int i = 0; i < 400; ++i) {
        clock.advanceTo(start + i * 5ms);
        last = 14'000'000 + i * 10;
        drag.queue(civ::setFrequency(last));
    }
    clock.advance(1s);
    ASSERT_EQ(times.size(), 41U) << "one at the first change, then one per window of the 2 s";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], CommandQueue::flushDelay) << "frame " << i;
    EXPECT_EQ(frames.back(), civ::setFrequency(last));
    EXPECT_EQ(times.back(), start + 2s) << "the last change, 5 ms before, goes at its window's end";
}

TEST_F(CommandQueueTest, ASetSuppressesRepliesForThatFieldForOneSecond) {
    queue.markSet(RadioStateField::frequency);
    clock.advance(999ms);
    EXPECT_TRUE(queue.isSuppressed(RadioStateField::frequency));
    EXPECT_FALSE(queue.isSuppressed(RadioStateField::modeCode));
    clock.advance(1ms);
    EXPECT_FALSE(queue.isSuppressed(RadioStateField::frequency));
}

TEST_F(CommandQueueTest, ClearDropsWhatWaitsAndForgetsRecentSendsAndSets) {
    queue.queue(civ::setFrequency(7'074'000));
    queue.queue(civ::setFrequency(7'074'500));
    queue.markSet(RadioStateField::frequency);
    queue.clear();
    clock.advance(1s);
    EXPECT_EQ(sent, std::vector<CIVCommand>{civ::setFrequency(7'074'000)});
    EXPECT_FALSE(queue.isSuppressed(RadioStateField::frequency));

    sent.clear();
    queue.queue(civ::setFrequency(7'075'000));
    EXPECT_EQ(sent.size(), 1U) << "a new connection's first change waits for nothing";
    queue.queue(civ::setFrequency(7'076'000));
    clock.advance(CommandQueue::flushDelay);
    EXPECT_EQ(sent,
              (std::vector<CIVCommand>{civ::setFrequency(7'075'000), civ::setFrequency(7'076'000)}))
        << "a queue cleared while its flush was armed flushes anew";
}

TEST_F(CommandQueueTest, ASendThatEndsTheConnectionSendsNothingAfterIt) {
    CommandQueue *self = nullptr;
    CommandQueue ending{clock, [&](const CIVCommand &command) {
                            sent.push_back(command);
                            if (command == civ::setFrequency(7'001'000))
                                self->clear();
                        }};
    self = &ending;
    ending.queue(civ::setFrequency(7'000'000));
    ending.queue(civ::setLevel(RadioLevel::afGain, 1));
    ending.queue(civ::setFrequency(7'001'000));
    ending.queue(civ::setLevel(RadioLevel::afGain, 2));
    ending.sendNow(transmitOn);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setFrequency(7'000'000),
                                             civ::setLevel(RadioLevel::afGain, 1),
                                             civ::setFrequency(7'001'000)}));
}

} // namespace
} // namespace orvane::testing
