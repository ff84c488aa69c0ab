/*
 * Synthesises a repeatable band of signals and runs it through the waterfall and processor. Each
 * advance() builds a raw sweep, appends it to the waterfall and returns the processed frame.
 * Random generator, sweep counter and clock carry over between calls, so a frame depends on how
 * many came before.
 */
#include "SyntheticScope.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::test {

namespace {

struct Signal {
    double frequency; ///< Hz
    double width;     ///< Hz, the half-width of its hump
    double level;     ///< 0...1 above the floor
    int period;       ///< sweeps per on-off cycle; 0 keeps it on
};

const std::vector<Signal> stations = {
    {14'003'500, 60, 0.45, 7},    {14'010'200, 50, 0.55, 0}, {14'018'700, 60, 0.30, 5},
    {14'025'000, 40, 0.62, 11},   {14'031'400, 50, 0.25, 3}, {14'040'100, 1'300, 0.35, 0},
    {14'052'800, 1'400, 0.28, 9}, {14'074'600, 25, 0.40, 0}, {14'075'100, 25, 0.33, 2},
    {14'075'900, 25, 0.47, 0},    {14'076'400, 25, 0.30, 3}, {14'077'200, 25, 0.38, 0},
    {14'083'000, 80, 0.20, 0},
};

} // namespace

SyntheticScope::SyntheticScope() {
    // Fill the waterfall so the picture shows a history, as after 15 s of listening.
    for (std::int64_t i = 0; i < Waterfall::rows; ++i)
        advance();
}

SpectrumFrame SyntheticScope::advance() {
    lastSweep_ = nextSweep();
    waterfall_.append(lastSweep_.points, lastSweep_.lowerEdge, lastSweep_.upperEdge);
    // Simulated time keeps the processor's input the same however fast the caller runs.
    now_ += std::chrono::milliseconds(50);
    return processor_.process(lastSweep_, now_);
}

SpectrumFrame SyntheticScope::nextSweep() {
    std::normal_distribution<float> noise(0.0F, 0.035F);
    SpectrumFrame sweep;
    sweep.lowerEdge = lowerEdge;
    sweep.upperEdge = upperEdge;
    sweep.points.resize(bins);
    const double binWidth = static_cast<double>(upperEdge - lowerEdge) / (bins - 1);
    for (int i = 0; i < bins; ++i) {
        const double f = static_cast<double>(lowerEdge) + binWidth * i;
        double value = 0.16 + noise(random_);
        for (const Signal &s : stations) {
            // Period 7 is on for sweeps 0 to 6, off for 7 to 13; testing for 0 first avoids
            // dividing by zero.
            if (s.period > 0 && (sweep_ / s.period) % 2 == 1)
                continue;
            // Bins lie about 211 Hz apart, so a 25 Hz carrier could vanish between two; widening
            // it to half a bin leaves the nearest at least exp(-1), about 37%, of its hump.
            const double d = (f - s.frequency) / std::max(s.width, binWidth / 2);
            value += s.level * std::exp(-d * d) * (0.85 + 0.15 * std::sin(sweep_ * 0.7 + i));
        }
        sweep.points[static_cast<std::size_t>(i)] = static_cast<float>(std::clamp(value, 0.0, 1.0));
    }
    ++sweep_;
    return sweep;
}

} // namespace orvane::test
