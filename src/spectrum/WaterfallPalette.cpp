/*
 * Computes the colour table by blending linearly between fixed stops: the constructor finds the
 * two stops around each index and mixes their channels, and one shared instance serves the
 * look-ups.
 */
#include "WaterfallPalette.h"

namespace orvane {

namespace {

struct ColourStop {
    double position; ///< 0...1 along the amplitude scale
    double red;
    double green;
    double blue;
};

// Positions must ascend from 0 to 1, because the constructor's search takes the first stop that is
// not below the wanted position.
constexpr ColourStop stops[] = {
    {0.0, 0, 0, 0},      {0.2, 0, 0, 140},   {0.4, 0, 110, 255}, {0.6, 0, 230, 200},
    {0.75, 255, 255, 0}, {0.9, 255, 120, 0}, {1.0, 255, 0, 0},
};
constexpr std::size_t stopCount = sizeof(stops) / sizeof(stops[0]);

std::uint8_t channel(double lower, double upper, double fraction) {
    // Truncated, not rounded: the published entries (64 -> 0, 28, 169) depend on it.
    return static_cast<std::uint8_t>(lower + (upper - lower) * fraction);
}

} // namespace

WaterfallPalette::WaterfallPalette() {
    for (std::size_t i = 0; i < size; ++i) {
        const double t = static_cast<double>(i) / 255.0;
        std::size_t upper = 0;
        // Index 0 stops at once with both stops equal, so the zero width must skip the division.
        // Index 64 (t about 0.251) lies between 0.2 and 0.4, at fraction 0.255.
        while (upper + 1 < stopCount && stops[upper].position < t)
            ++upper;
        const std::size_t lower = upper == 0 ? 0 : upper - 1;
        const ColourStop &lo = stops[lower];
        const ColourStop &hi = stops[upper];
        const double width = hi.position - lo.position;
        const double fraction = width == 0.0 ? 0.0 : (t - lo.position) / width;
        entries_[i] = {channel(lo.red, hi.red, fraction), channel(lo.green, hi.green, fraction),
                       channel(lo.blue, hi.blue, fraction)};
    }
}

const WaterfallPalette &WaterfallPalette::shared() {
    static const WaterfallPalette palette;
    return palette;
}

} // namespace orvane
