// Where the window draws the passband after the twin PBT: shifted together the knobs move it,
// turned apart they narrow it, on the side of the dial the mode is heard on.

#include "protocol/PassbandTuning.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Only the mode and the knobs vary; the dial stays at 14.2 MHz and the filter at 2700 Hz. In USB
// that passband is centred 1500 Hz above the dial, so each expected edge is a shift of up to 1350
// Hz from 14'200'150 or 14'202'850.
RadioState tuned(std::uint8_t mode, std::optional<std::int64_t> inner,
                 std::optional<std::int64_t> outer) {
    RadioState state;
    state.frequency = 14'200'000;
    state.modeCode = mode;
    state.filterWidthIndex = 31; // 2.7 kHz
    state.pbtInner = inner;
    state.pbtOuter = outer;
    return state;
}

TEST(PassbandTuning, MovesAndNarrowsThePassbandOnTheModesSideband) {
    constexpr std::uint8_t lsb = 0x00, usb = 0x01;
    struct Case {
        const char *what;
        RadioState state;
        FrequencyRange expected;
    };
    // With the knobs apart to the ends, the bottom rises and the top falls by 1350 Hz to the same
    // 14'201'500, and the 50 Hz kept is laid evenly around it. In LSB the same upward turn lowers
    // both edges.
    const Case cases[] = {
        {"centred: the filter's own", tuned(usb, 128, 128), {14'200'150, 14'202'850}},
        {"both up: moved up by half the width", tuned(usb, 255, 255), {14'201'500, 14'204'200}},
        {"both down", tuned(usb, 0, 0), {14'198'800, 14'201'500}},
        {"outer down alone: the top comes in", tuned(usb, 128, 0), {14'200'150, 14'201'500}},
        {"inner up alone: the bottom comes in", tuned(usb, 255, 128), {14'201'500, 14'202'850}},
        {"apart to the ends: 50 Hz left in the middle",
         tuned(usb, 255, 0),
         {14'201'475, 14'201'525}},
        {"LSB: a higher pitch is a lower frequency",
         tuned(lsb, 255, 255),
         {14'195'800, 14'198'500}},
        {"a knob not yet known: as the filter is",
         tuned(usb, 255, std::nullopt),
         {14'200'150, 14'202'850}},
    };
    for (const auto &c : cases) {
        const auto range = tunedPassband(c.state);
        ASSERT_TRUE(range) << c.what;
        EXPECT_EQ(range->lower, c.expected.lower) << c.what;
        EXPECT_EQ(range->upper, c.expected.upper) << c.what;
    }
    // Knob positions alone give no range.
    RadioState unknown;
    unknown.pbtInner = 200;
    unknown.pbtOuter = 200;
    EXPECT_FALSE(tunedPassband(unknown)) << "no passband without a frequency and mode";
}

// The two sides of the centre have different step counts: 192 is 64 of 127 steps up, 1350 * 64 /
// 127 = 680, while 64 is 64 of 128 steps down, exactly -675. Levels beyond 0 to 255 stop at the
// ends.
TEST(PassbandTuning, AKnobReachesHalfTheWidthEitherWayAndHoldsThere) {
    struct Case {
        std::int64_t level;
        std::int64_t shift;
    };
    for (const auto c : {Case{128, 0}, Case{255, 1350}, Case{0, -1350}, Case{192, 680},
                         Case{64, -675}, Case{300, 1350}, Case{-5, -1350}})
        EXPECT_EQ(pbtShiftHz(c.level, 2700), c.shift) << c.level;
}

} // namespace
} // namespace orvane
