/*
 * Checks the shared 256-colour table at chosen entries, and the mapping from amplitude to entry,
 * including values that are not finite.
 */
#include "spectrum/WaterfallPalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

// Entries between stops are linear with the fraction dropped. Entry 128 lies 26/51 of the way from
// entry 102 to entry 153, so its blue is 255 - 55 * 26/51 = 226.96, expected as 226.
TEST(WaterfallPalette, InterpolatesBetweenTheColourStops) {
    const struct {
        std::uint8_t index;
        PaletteColor colour;
    } cases[] = {
        {0, {0, 0, 0}},       {51, {0, 0, 140}},    {64, {0, 28, 169}},   {102, {0, 110, 255}},
        {128, {0, 171, 226}}, {153, {0, 230, 200}}, {191, {253, 254, 1}}, {192, {255, 252, 0}},
        {229, {255, 121, 0}}, {255, {255, 0, 0}},
    };
    const auto &palette = WaterfallPalette::shared();
    for (const auto &c : cases) {
        const PaletteColor &entry = palette[c.index];
        EXPECT_EQ(entry, c.colour) << "entry " << int(c.index) << " is " << int(entry.red) << ", "
                                   << int(entry.green) << ", " << int(entry.blue);
    }
}

// The scale is 255 with the fraction dropped, so 0.5 gives 127.5 and then 127. NaN and infinity
// need handling before any conversion, because casting them to an integer is undefined.
TEST(WaterfallPalette, MapsAmplitudesOntoEntriesAndClampsOutsideZeroToOne) {
    const struct {
        float amplitude;
        std::uint8_t index;
    } cases[] = {
        {0.0F, 0},
        {0.5F, 127},
        {1.0F, 255},
        {1.7F, 255},
        {-0.3F, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WaterfallPalette::indexFor(c.amplitude), c.index) << c.amplitude;
}

} // namespace
} // namespace orvane
