// Where the window draws the passband after the twin PBT: shifted together the knobs move it,
// turned apart they narrow it, on the side of the dial the mode is heard on.

#include "protocol/RadioState.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

RadioState tuned(std::uint8_t mode, std::optional<std::int64_t> inner,
                 std::optional<std::int64_t> outer) {
    RadioState state;
    state.frequency = 14'200'000;
    state.modeCode = mode;
    state.filterWidthIndex = 31; // 2.7 kHz: 14.200150 to 14.202850 in USB
    state.pbtInner = inner;
    state.pbtOuter = outer;
    return state;
}

TEST(PassbandAfterPBT, MovesAndNarrowsThePassbandOnTheModesSideband) {
    constexpr std::uint8_t lsb = 0x00, usb = 0x01;
    // A knob at 255 moves its edge 127/128 of half the width up, at 0 the whole half down.
    struct Case {
        const char *what;
        RadioState state;
        FrequencyRange expected;
    };
    const Case cases[] = {
        {"centred: the filter's own", tuned(usb, 128, 128), {14'200'150, 14'202'850}},
        {"both up: moved up", tuned(usb, 255, 255), {14'201'489, 14'204'189}},
        {"both down: moved down by half the width", tuned(usb, 0, 0), {14'198'800, 14'201'500}},
        {"outer down alone: the top comes in", tuned(usb, 128, 0), {14'200'150, 14'201'500}},
        {"inner up alone: the bottom comes in", tuned(usb, 255, 128), {14'201'489, 14'202'850}},
        {"LSB: a higher pitch is a lower frequency",
         tuned(lsb, 255, 255),
         {14'195'811, 14'198'511}},
        {"a knob not yet known: as the filter is",
         tuned(usb, 255, std::nullopt),
         {14'200'150, 14'202'850}},
    };
    for (const auto &c : cases) {
        const auto range = passband(c.state);
        ASSERT_TRUE(range) << c.what;
        EXPECT_EQ(range->lower, c.expected.lower) << c.what;
        EXPECT_EQ(range->upper, c.expected.upper) << c.what;
    }
}

} // namespace
} // namespace orvane
