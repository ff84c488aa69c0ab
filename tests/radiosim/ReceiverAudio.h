#pragma once

#include "RadioBench.h"

#include "protocol/AudioFormat.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orvane::sim::testing {

// Measurements of the simulated receiver's audio by its physics.

// Power of `samples` at one frequency (Goertzel), as a fraction of a full-scale sine's.
inline double toneLevel(const std::vector<std::int16_t> &samples, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / audioSampleRate;
    double s1 = 0, s2 = 0;
    for (const auto sample : samples) {
        const double s = sample / 32768.0 + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    const double n = static_cast<double>(samples.size());
    return power / (n * n / 4.0);
}

inline double rms(const std::vector<std::int16_t> &samples) {
    double sum = 0;
    for (const auto sample : samples)
        sum += (sample / 32768.0) * (sample / 32768.0);
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

inline std::vector<std::int16_t> listen(RadioBench &bench, std::size_t count = 9'600) {
    std::vector<std::int16_t> samples(count);
    bench.radio.renderReceiveAudio(samples);
    return samples;
}

} // namespace orvane::sim::testing
