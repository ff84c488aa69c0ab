// The command queue on its own, in virtual time: the leading edge and the tail of each key's
// window, the order of what waits against what goes at once, and the suppression of stale
// replies, each at its edges.

#include "session/CommandQueue.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

const CIVCommand transmitOn = civ::setTransmitting(true);

// The callback appends to sent, so sent holds the commands in the order they leave the queue.
// clock and sent are declared before queue and therefore outlive it and the callback it holds.
class CommandQueueTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::vector<CIVCommand> sent;
    CommandQueue queue{clock, [this](const CIVCommand &command) { sent.push_back(command); }};
};

// Changes come at 0, 20 and 30 ms. The first opens the window, the second is replaced in its slot
// by the third, and 14'076'000 goes alone at 50 ms.
TEST_F(CommandQueueTest, ADragSendsItsFirstChangeAtOnceAndItsLatestAtTheEndOfTheWindow) {
    const auto start = clock.now();
    queue.queue(civ::setFrequency(14'074'000));
    EXPECT_EQ(sent, std::vector<CIVCommand>{civ::setFrequency(14'074'000)})
        << "a change with nothing of its key sent lately waits for nothing";
    clock.advance(20ms);
    queue.queue(civ::setFrequency(14'075'000));
    clock.advance(10ms);
    queue.queue(civ::setFrequency(14'076'000));
    // A window restarted by the changes at 20 or 30 ms would end at 70 or 80 ms, and a steady drag
    // would then send nothing until it stopped.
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
    // Both times are offsets from the first send. An arrivesAt equal to changeAt means that the
    // change goes inside the queue() call.
    Duration changeAt;
    Duration arrivesAt;
};

class LeadingEdgeTest : public CommandQueueTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(LeadingEdgeTest, AChangeGoesAtOnceOnlyWhenItsKeyWasQuietForTheWholeWindow) {
    const auto start = clock.now();
    queue.queue(civ::setLevel(RadioLevel::afGain, 10));
    clock.advanceTo(start + GetParam().changeAt);
    queue.queue(civ::setLevel(RadioLevel::afGain, 20));
    // For the cases that go at once, this target lies 1 ns before the time the clock already
    // shows. Two sends are expected there because the second went inside queue().
    clock.advanceTo(start + GetParam().arrivesAt - 1ns);
    EXPECT_EQ(sent.size(), GetParam().arrivesAt == GetParam().changeAt ? 2U : 1U);
    clock.advanceTo(start + GetParam().arrivesAt);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setLevel(RadioLevel::afGain, 10),
                                             civ::setLevel(RadioLevel::afGain, 20)}));
}

// The window excludes its end: a change at 50 ms - 1 ns still waits for the last nanosecond, while
// one at exactly 50 ms finds the key quiet and goes at once.
INSTANTIATE_TEST_SUITE_P(Window, LeadingEdgeTest,
                         ::testing::Values(EdgeCase{"SameInstant", 0ms, 50ms},
                                           EdgeCase{"JustInsideTheWindow", 50ms - 1ns, 50ms},
                                           EdgeCase{"AtTheWindowsEnd", 50ms, 50ms},
                                           EdgeCase{"LongAfter", 3s, 3s}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each command and sub-command has its own slot; values of one slot replace each other.
TEST_F(CommandQueueTest, CommandsCoalesceByCommandAndSubCommand) {
    // These four go at once and open the windows of four keys at the same instant. Without them
    // the first change of each key below would take the leading edge instead of waiting.
    queue.queue(civ::setLevel(RadioLevel::afGain, 1));
    queue.queue(civ::setLevel(RadioLevel::rfGain, 2));
    queue.queue(civ::setFilterWidth(3));
    queue.queue(civ::setFrequency(7'000'000));
    // This empties the record alone; the queue still knows when it last sent for each key.
    sent.clear();
    queue.queue(civ::setLevel(RadioLevel::afGain, 10));
    queue.queue(civ::setLevel(RadioLevel::rfGain, 20));
    // The new value replaces 10 and also moves the slot behind rfGain, which was changed in
    // between.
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
    // 40 ms of the window remain, yet sendNow() empties the waiting slot first and then sends its
    // own command.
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
    // Only the frequency is due at 50 ms. The level was changed before it, so it goes first, 20 ms
    // ahead of its own window's end.
    clock.advanceTo(start + 50ms);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{
                        civ::setFrequency(7'000'000), civ::setLevel(RadioLevel::afGain, 1),
                        civ::setLevel(RadioLevel::afGain, 2), civ::setFrequency(7'001'000)}));

    sent.clear();
    clock.advanceTo(start + 60ms);
    // The level's early send at 50 ms moved its window: counted from its send at 20 ms, it would
    // be over at 70 ms.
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
    // Changes come at 0, 5, ... 1'995 ms, ten to a window. Sends fall at 0, 50, ... 2'000 ms,
    // which makes 1 + 40 = 41, and the last value is 14'003'990.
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

// Suppression is kept per field and apart from the slots: markSet() alone starts it, with no
// command queued. It holds at 999 ms and has ended at exactly 1'000 ms.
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
    // The first change took the leading edge, so this one waits and a flush is pending when
    // clear() comes. Kept, the value would still go at 50 ms.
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
    // The callback has to reach the queue it belongs to, which does not exist yet where the lambda
    // is written. The pointer is filled in before the first command is queued.
    CommandQueue *self = nullptr;
    CommandQueue ending{clock, [&](const CIVCommand &command) {
                            sent.push_back(command);
                            // Clearing from inside the callback re-enters the queue while it is
                            // still working through its slots. After a send it has to notice this
                            // and stop, without holding on to a slot that clear() removed.
                            if (command == civ::setFrequency(7'001'000))
                                self->clear();
                        }};
    self = &ending;
    ending.queue(civ::setFrequency(7'000'000));
    ending.queue(civ::setLevel(RadioLevel::afGain, 1));
    ending.queue(civ::setFrequency(7'001'000));
    ending.queue(civ::setLevel(RadioLevel::afGain, 2));
    // At this point 7'001'000 and level 2 wait. sendNow() flushes the frequency first, whose
    // callback clears the queue, so level 2 and the transmit command itself are both dropped.
    ending.sendNow(transmitOn);
    EXPECT_EQ(sent, (std::vector<CIVCommand>{civ::setFrequency(7'000'000),
                                             civ::setLevel(RadioLevel::afGain, 1),
                                             civ::setFrequency(7'001'000)}));
}

// A program's commands on the byte budget. Every setting a program can send, one value of each
// per index, so that a flood touches them all.
std::vector<CIVCommand> everySetting(int value) {
    const auto level = static_cast<std::int64_t>(value % 256);
    return {civ::setFrequency(7'000'000 + value),
            civ::setMode(value % 2 ? 0x00 : 0x01, 1),
            civ::setFilterWidth(value % 40),
            civ::setDataMode(value % 2, 1),
            civ::setLevel(RadioLevel::afGain, level),
            civ::setLevel(RadioLevel::rfGain, level),
            civ::setLevel(RadioLevel::powerLevel, level),
            civ::setPreamp(value % 3),
            civ::setAGC(value % 3 + 1),
            civ::setAttenuator(value % 2 ? 20 : 0)};
}

// The whole frame counts against the budget, not just its data: a frequency takes 11 bytes on the
// wire, 5 of them digits.
std::size_t wireSize(const CIVCommand &command) {
    return command.frame(0x94).size();
}

struct Delivery {
    MonotonicTime at;
    CIVCommand command;
};

class ProgramBudgetTest : public ::testing::Test {
protected:
    void useRate(std::int64_t bytesPerSecond) { queue.setProgramRate(bytesPerSecond); }

    ManualClock clock;
    std::vector<Delivery> sent;
    CommandQueue queue{clock, [this](const CIVCommand &command) {
                           sent.push_back({clock.now(), command});
                       }};
};

struct RateCase {
    const char *name;
    std::optional<std::int64_t> baudRate; // none: the network link
    // The expected result of programRate(): half the line at ten bits per byte, so 9'600 baud
    // gives 9'600 / 10 / 2 = 480.
    std::int64_t bytesPerSecond;
};

class ProgramFloodTest : public ProgramBudgetTest,
                         public ::testing::WithParamInterface<RateCase> {};

TEST_P(ProgramFloodTest, AFloodOfEverySettingKeepsWithinTheBudgetAndEndsOnEachLatest) {
    const auto rate = CommandQueue::programRate(GetParam().baudRate);
    ASSERT_EQ(rate, GetParam().bytesPerSecond);
    useRate(rate);
    const auto start = clock.now();
    constexpr int changes = 10'000; // 2,000 a second for 5 s, all ten settings each time
    for (int i = 0; i < changes; ++i) {
        clock.advanceTo(start + i * 500us);
        for (const auto &command : everySetting(i))
            queue.queue(command, CommandOrigin::program);
    }
    // What still waits has to drain before the final values can be checked. One round of the ten
    // settings is 86 bytes, under half a second even at 240 bytes a second.
    clock.advance(10s);

    // Within any second, at most the refill and the bucket's burst of a tenth of a second (and
    // never less than a frame's worth of 64 bytes).
    const auto burst = std::max<std::int64_t>(64, rate / 10);
    // Each send opens a stretch of one second. At 480 bytes a second a tenth is 48, so the burst
    // is 64 and the limit 544; at 5'760 the burst is 576 and the limit 6'336.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::int64_t bytes = 0;
        for (auto j = i; j < sent.size() && sent[j].at < sent[i].at + 1s; ++j)
            bytes += static_cast<std::int64_t>(wireSize(sent[j].command));
        ASSERT_LE(bytes, rate + burst) << "in the second from frame " << i;
    }
    std::int64_t flooded = 0;
    for (const auto &item : sent)
        if (item.at < start + 5s)
            flooded += static_cast<std::int64_t>(wireSize(item.command));
    // Each key at most once per window: 20 frames a second of every setting.
    std::int64_t perWindow = 0;
    for (const auto &command : everySetting(0))
        perWindow += static_cast<std::int64_t>(wireSize(command));
    // The lower limit is 80 percent of the rate or of what the windows let through, whichever is
    // smaller. 86 bytes 20 times a second are 1'720, so a rate of 480 asks for 1'920 bytes in 5 s
    // and one of 5'760 for 6'880.
    EXPECT_GE(flooded, std::min(rate, perWindow * 20) * 5 * 8 / 10)
        << "the program gets its share, not a trickle";

    // Each setting takes its turn: none waits behind the others for as long as the flood lasts.
    std::map<CommandKey, MonotonicTime> lastOfKey;
    for (const auto &item : sent) {
        if (item.at >= start + 5s)
            break;
        const auto previous = lastOfKey.find(item.command.key());
        // A key's first send is measured from the start of the flood, so a long wait before it
        // counts too. A key that is not sent at all leaves no entry and is caught by the size
        // check after the loop.
        EXPECT_LE(item.at - (previous == lastOfKey.end() ? start : previous->second), 1s)
            << "command " << int(item.command.command) << " starved";
        lastOfKey[item.command.key()] = item.at;
    }
    EXPECT_EQ(lastOfKey.size(), everySetting(0).size());

    for (const auto &last : everySetting(changes - 1)) {
        const auto found = std::find_if(sent.rbegin(), sent.rend(), [&](const Delivery &item) {
            return item.command.key() == last.key();
        });
        ASSERT_NE(found, sent.rend());
        EXPECT_EQ(found->command, last) << "the latest value of each setting arrives";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramFloodTest,
    ::testing::Values(RateCase{"At9600Baud", 9'600, 480}, RateCase{"At4800Baud", 4'800, 240},
                      RateCase{"At115200Baud", 115'200, 5'760},
                      RateCase{"OnTheNetwork", std::nullopt, CommandQueue::networkProgramRate}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgramBudgetTest, ASingleProgramCommandGoesAtOnceOnAnyLine) {
    for (const auto baud : {1'200, 9'600, 115'200}) {
        useRate(CommandQueue::programRate(baud));
        sent.clear();
        // The same key is used in each round, so this second lets the window of the previous send
        // run out and the budget refill.
        clock.advance(1s);
        queue.queue(civ::setFrequency(7'074'000), CommandOrigin::program);
        ASSERT_EQ(sent.size(), 1U) << baud << " baud: the leading edge waits for nothing";
        EXPECT_EQ(sent[0].at, clock.now());
    }
}

// At 9600 baud the bucket holds 64 bytes and refills at 480 a second: the settings that fit go
// at once, and the next waits until the bytes it lacks have come back.
TEST_F(ProgramBudgetTest, AProgramsCommandWaitsForTheBudgetToTheNanosecond) {
    useRate(480);
    const auto start = clock.now();
    const auto commands = everySetting(1);
    std::size_t bytes = 0;
    std::size_t fitting = 0;
    // The expected split is worked out from the frame sizes. The first seven take 11 + 8 + 8 + 9 +
    // 9 + 9 + 9 = 63 bytes, and the preamp's 8 would make 71, so seven fit.
    for (const auto &command : commands) {
        if (bytes + wireSize(command) > 64)
            break;
        bytes += wireSize(command);
        ++fitting;
    }
    ASSERT_LT(fitting, commands.size());
    for (const auto &command : commands)
        queue.queue(command, CommandOrigin::program);
    EXPECT_EQ(sent.size(), fitting) << "what fits the full bucket goes at once";
    const auto lacking = bytes + wireSize(commands[fitting]) - 64;
    // Seven bytes are lacking, 63 + 8 - 64. Adding 479 before dividing by 480 rounds up, to
    // 14'583'334 ns; rounded down, the time would fall before the last byte is complete.
    const auto due = start + std::chrono::nanoseconds((lacking * 1'000'000'000 + 479) / 480);
    clock.advanceTo(due - 1ns);
    EXPECT_EQ(sent.size(), fitting);
    clock.advanceTo(due);
    ASSERT_EQ(sent.size(), fitting + 1);
    EXPECT_EQ(sent.back().command, commands[fitting]) << "in the order they came";
}

// The operator's changes and what goes at once pass a spent budget; what a program left waiting
// goes first, so nothing overtakes it, and the program's next change then waits longer.
TEST_F(ProgramBudgetTest, TheOperatorAndSendsAtOnceAreNotHeldByASpentBudget) {
    useRate(480);
    for (const auto &command : everySetting(1))
        queue.queue(command, CommandOrigin::program);
    const auto waitingBefore = sent.size();
    ASSERT_LT(waitingBefore, everySetting(1).size()) << "the budget is spent";

    // No origin is given, so this counts as the operator's. Seven settings are out and three wait;
    // those three go first regardless of the budget, which makes 10 + 1 sends.
    queue.queue(civ::setScopeCentered(true));
    ASSERT_EQ(sent.size(), everySetting(1).size() + 1)
        << "an operator's change goes at once, after what the program left waiting";
    EXPECT_EQ(sent.back().command, civ::setScopeCentered(true));

    sent.clear();
    // The frequency's window is over after this, so the budget alone can hold the next change. One
    // byte was left and 23 went ahead, a debt of at least 22; 50 ms bring back 24, too few for an
    // 11-byte frame.
    clock.advance(CommandQueue::flushDelay);
    queue.queue(civ::setFrequency(7'100'000), CommandOrigin::program);
    EXPECT_TRUE(sent.empty()) << "the budget pays back what went ahead of it first";
    queue.sendNow(transmitOn);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].command, civ::setFrequency(7'100'000)) << "a key never overtakes it";
    EXPECT_EQ(sent[1].command, transmitOn);
    EXPECT_EQ(sent[1].at, clock.now());
}

// The first round leaves 1 byte in the bucket, three settings waiting and the frequency's window
// open. The clock does not move afterwards, so the 11-byte frame goes at once only if clear() has
// both refilled the bucket and forgotten the last send.
TEST_F(ProgramBudgetTest, ClearFillsTheBudgetForTheNextConnection) {
    useRate(480);
    for (const auto &command : everySetting(1))
        queue.queue(command, CommandOrigin::program);
    queue.clear();
    sent.clear();
    queue.queue(civ::setFrequency(7'074'000), CommandOrigin::program);
    EXPECT_EQ(sent.size(), 1U);
}

} // namespace
} // namespace orvane::testing
