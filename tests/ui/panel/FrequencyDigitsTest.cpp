/*
 * Checks the arithmetic behind the digits without a window or a radio: which character of the
 * shown text stands for which power of ten, how far a drag has stepped, and what a step does to a
 * frequency. The second half feeds scroll deltas to an accumulator, which hands whole steps to a
 * callback and keeps the rest for the next delta. The callback's answer matters: if it declines,
 * the accumulator forgets what it held.
 */
#include "ui/panel/FrequencyDigits.h"
#include "ui/panel/ScrollWheelAccumulator.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

using Places = std::vector<std::optional<int>>;
constexpr auto none = std::nullopt;

// Places are counted from the right, so they do not depend on the length of the text: the 4 before
// the last point is place 3 in "14.074.000", as the 0 there is in "145.500.000".
TEST(FrequencyDigits, TheLastDigitIsPlaceZeroAndSeparatorsHaveNone) {
    EXPECT_EQ(FrequencyDigits::places("14.074.000"), (Places{7, 6, none, 5, 4, 3, none, 2, 1, 0}));
    EXPECT_EQ(FrequencyDigits::places("145.500.000"),
              (Places{8, 7, 6, none, 5, 4, 3, none, 2, 1, 0}));
    EXPECT_EQ(FrequencyDigits::places("0.007.000"), (Places{6, none, 5, 4, 3, none, 2, 1, 0}));
}

// `Places(10)` is ten empty optionals, one for each character of the dashes, points included.
TEST(FrequencyDigits, TheUnknownFrequencyHasNoDigits) {
    EXPECT_EQ(FrequencyDigits::places("--.---.---"), Places(10));
}

// Screen coordinates grow downward, so the sign is turned round. Cutting toward zero keeps a dead
// zone of just under twelve points on both sides of the start; rounding down would step at the
// first point in one direction.
TEST(FrequencyDigits, DragStepsTruncateTowardZeroAndUpIsPositive) {
    struct Case {
        double translationY;
        std::int64_t steps;
    };
    for (const auto &c : std::vector<Case>{{0, 0},
                                           {-11, 0},
                                           {-11.99, 0},
                                           {-12, 1},
                                           {-23.9, 1},
                                           {-24, 2},
                                           {11, 0},
                                           {12, -1},
                                           {25, -2},
                                           {-1200, 100}})
        EXPECT_EQ(FrequencyDigits::dragSteps(c.translationY), c.steps) << c.translationY;
}

// The distance is measured in a straight line: (2.8, -2.8) is about 3.96 and not yet a drag, (3,
// 3) is about 4.24 and is one.
TEST(FrequencyDigits, ADragBeginsAfterFourPoints) {
    EXPECT_FALSE(FrequencyDigits::isDrag({0, 3.9}));
    EXPECT_FALSE(FrequencyDigits::isDrag({2.8, -2.8}));
    EXPECT_TRUE(FrequencyDigits::isDrag({0, -4}));
    EXPECT_TRUE(FrequencyDigits::isDrag({3, 3}));
}

// A step may leave the range of a radio: 145'500'000 plus three at place 8 is 445'500'000, with no
// limit applied here.
TEST(FrequencyDigits, SteppingMovesByThePlace) {
    EXPECT_EQ(FrequencyDigits::stepped(14'074'000, 7, 1), 24'074'000);
    EXPECT_EQ(FrequencyDigits::stepped(14'074'000, 3, -2), 14'072'000);
    EXPECT_EQ(FrequencyDigits::stepped(145'500'000, 8, 3), 445'500'000);
    EXPECT_EQ(FrequencyDigits::stepped(7'000'000, 0, 0), 7'000'000);
}

// `steps` has one entry for each delta, zeros included, and `left` is what remains held after the
// last one.
struct ScrollCase {
    const char *name;
    bool isPrecise;
    std::vector<double> deltas;
    std::vector<int> steps;
    double left;
};

class ScrollWheel : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollWheel, TurnsDeltasIntoWholeSteps) {
    const auto &c = GetParam();
    ScrollWheelAccumulator accumulator;
    std::vector<int> steps;
    for (const auto delta : c.deltas)
        EXPECT_TRUE(accumulator.offer(delta, c.isPrecise, [&](int n) {
            steps.push_back(n);
            return true;
        }));
    EXPECT_EQ(steps, c.steps);
    EXPECT_DOUBLE_EQ(accumulator.accumulated(), c.left);
}

// Precise deltas are points, twelve to a step: 40 gives 3 and leaves 4, while -13 gives -1 and
// leaves -1, which -11 then fills to another step. The others are lines, one to a step, and
// fractions of them add up: 0.125, 0.125 and 0.75 make 1.
INSTANTIATE_TEST_SUITE_P(
    Deltas, ScrollWheel,
    ::testing::Values(ScrollCase{"ElevenPointsWait", true, {11}, {0}, 11},
                      ScrollCase{"TwoMorePointsStepOnceAndLeaveOne", true, {11, 2}, {0, 1}, 1},
                      ScrollCase{"DownwardPoints", true, {-13, -11}, {-1, -1}, 0},
                      ScrollCase{"AFastSwipe", true, {40}, {3}, 4},
                      ScrollCase{"ReversalCancels", true, {10, -10}, {0, 0}, 0},
                      ScrollCase{"EveryLineIsAStep", false, {1, 1, -1}, {1, 1, -1}, 0},
                      ScrollCase{"ThreeLinesAtOnce", false, {3}, {3}, 0},
                      ScrollCase{"EighthsOfANotch", false, {0.125, 0.125, 0.75}, {0, 0, 1}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The second offer reaches 22 points, so the callback is asked about one step. It returns false,
// which becomes the result of `offer` and clears the 10 points that would have remained.
TEST(ScrollWheelAccumulator, ADeclinedScrollPassesOnAndForgetsWhatWasAccumulated) {
    ScrollWheelAccumulator accumulator;
    accumulator.offer(11, true, [](int) { return true; });
    EXPECT_FALSE(accumulator.offer(11, true, [](int steps) {
        EXPECT_EQ(steps, 1);
        return false;
    }));
    EXPECT_EQ(accumulator.accumulated(), 0.0);
    // So the next 11 points over a digit start afresh and give nothing.
    accumulator.offer(11, true, [](int steps) {
        EXPECT_EQ(steps, 0);
        return true;
    });
}

// These values cannot be turned into an `int` count of steps, and a NaN or infinity left in the
// sum would spoil each later addition, so the sum must be back at zero after each.
TEST(ScrollWheelAccumulator, AbsurdDeltasGiveNoStepsAndNoRemainder) {
    ScrollWheelAccumulator accumulator;
    for (const double delta : {1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        accumulator.offer(delta, true, [](int steps) {
            EXPECT_EQ(steps, 0);
            return true;
        });
        EXPECT_EQ(accumulator.accumulated(), 0.0) << delta;
    }
}

} // namespace
} // namespace orvane
