#pragma once

#include "protocol/FrequencyRange.h"
#include "spectrum/SpectrumFrame.h"
#include "spectrum/SpectrumProcessor.h"
#include "spectrum/Waterfall.h"

#include <cstdint>
#include <random>

namespace orvane::test {

/// A plausible 20 m band for looking at and timing the scope views: 475 bins from 13.990 to
/// 14.090 MHz with a noise floor, CW carriers that key on and off, two SSB voices and the FT8
/// cluster at 14.074, run through the real processor and waterfall. Seeded, so every run
/// draws the same picture.
class SyntheticScope {
public:
    static constexpr std::int64_t lowerEdge = 13'990'000;
    static constexpr std::int64_t upperEdge = 14'090'000;
    static constexpr std::int64_t tunedFrequency = 14'074'000;
    static constexpr FrequencyRange passband{14'074'300, 14'077'000};
    static constexpr int bins = 475;

    SyntheticScope();

    /// Makes the next sweep, appends it to the waterfall and returns the processed frame.
    SpectrumFrame advance();

    Waterfall &waterfall() { return waterfall_; }
    /// The raw sweep behind the last frame `advance` returned, as the waterfall took it.
    const SpectrumFrame &lastSweep() const { return lastSweep_; }

private:
    SpectrumFrame nextSweep();

    std::mt19937 random_{20'140'740};
    SpectrumProcessor processor_;
    Waterfall waterfall_;
    SpectrumFrame lastSweep_;
    SpectrumProcessor::Clock::time_point now_{};
    int sweep_ = 0;
};

} // namespace orvane::test
