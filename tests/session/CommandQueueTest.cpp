// The command queue on its own, in virtual time: coalescing, the flush and the suppression of
// stale replies, each at its edges.

#include "session/CommandQueue.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

class CommandQueueTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::vector<CIVCommand> sent;
    CommandQueue queue{clock, [this](const CIVCommand &command) { sent.push_back(command); }};
};

TEST_F(CommandQueueTest, ADragSendsOnlyItsLatestValueAfterTheFlushDelay) {
    queue.queue(civ::setFrequency(14'074'000));
    clock.advance(20ms);
    queue.queue(civ::setFrequency(14'075'000));
    clock.advance(29ms);
    EXPECT_TRUE(sent.empty()) << "the flush counts from the first queued command";
    clock.advance(1ms);
    EXPECT_EQ(sent, std::vector<CIVCommand>{civ::setFrequency(14'075'000)});
    clock.advance(1s);
    EXPECT_EQ(sent.size(), 1U);
}

// Each command and sub-command has its own slot; values of one slot replace each other.
TEST_F(CommandQueueTest, CommandsCoalesceByCommandAndSubCommand) {
    queue.queue(civ::setLevel(RadioLevel::afGain, 10));
    queue.queue(civ::setLevel(RadioLevel::rfGain, 20));
    queue.queue(civ::setLevel(RadioLevel::afGain, 30));
    queue.queue(civ::setFilterWidth(12));
    queue.queue(civ::setFrequency(7'074'000));
    clock.advance(CommandQueue::flushDelay);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{
                        civ::setFrequency(7'074'000), civ::setLevel(RadioLevel::afGain, 30),
                        civ::setLevel(RadioLevel::rfGain, 20), civ::setFilterWidth(12)}));
}

TEST_F(CommandQueueTest, ASetSuppressesRepliesForThatFieldForOneSecond) {
    queue.markSet(RadioStateField::frequency);
    clock.advance(999ms);
    EXPECT_TRUE(queue.isSuppressed(RadioStateField::frequency));
    EXPECT_FALSE(queue.isSuppressed(RadioStateField::modeCode));
    clock.advance(1ms);
    EXPECT_FALSE(queue.isSuppressed(RadioStateField::frequency));
}

TEST_F(CommandQueueTest, ClearDropsWhatWaitsAndForgetsRecentSets) {
    queue.queue(civ::setFrequency(7'074'000));
    queue.markSet(RadioStateField::frequency);
    queue.clear();
    clock.advance(1s);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(queue.isSuppressed(RadioStateField::frequency));

    queue.queue(civ::setFrequency(7'075'000));
    clock.advance(CommandQueue::flushDelay);
    EXPECT_EQ(sent, std::vector<CIVCommand>{civ::setFrequency(7'075'000)})
        << "a queue cleared while its flush was armed flushes anew";
}

} // namespace
} // namespace orvane::testing
