#pragma once

#include "protocol/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace orvane::testing {

/// Measurements of recorded audio by its physics, for tests.

inline double dBFS(double linear) {
    return 20 * std::log10(std::max(linear, 1e-6));
}

inline double rms(std::span<const float> samples) {
    double sum = 0;
    for (float x : samples)
        sum += double(x) * x;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

inline double peak(std::span<const float> samples) {
    double largest = 0;
    for (float x : samples)
        largest = std::max(largest, double(std::fabs(x)));
    return largest;
}

/// Frequency in Hz from the median interval between rising zero crossings (interpolated), at
/// 48 kHz. The median keeps a dropout of the test machine's audio (a loaded machine's server can
/// miss a deadline) from moving the result, while a wrong frequency still shows.
inline double frequency(std::span<const float> samples, double sampleRate = audioSampleRate) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            crossings.push_back(double(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]));
    }
    if (crossings.size() < 3)
        return 0;
    std::vector<double> periods;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        periods.push_back(crossings[i] - crossings[i - 1]);
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return sampleRate / periods[periods.size() / 2];
}

/// The median RMS of 10 ms windows: the steady level, unmoved by a dropout. Exact for tones
/// with a whole number of periods in 10 ms (multiples of 100 Hz).
inline double steadyRMS(std::span<const float> samples) {
    std::vector<double> levels;
    constexpr std::size_t window = audioSamplesIn(10);
    for (std::size_t at = 0; at + window <= samples.size(); at += window)
        levels.push_back(rms(samples.subspan(at, window)));
    if (levels.empty())
        return 0;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

/// How many seconds of a sine of peak `amplitude` the samples hold, from their energy: a gap a
/// busy machine's server leaves in the middle (an underrun that plays late, not lost) does not
/// change it, while a tone cut short does.
inline double sineSeconds(std::span<const float> samples, double amplitude,
                          double sampleRate = audioSampleRate) {
    double energy = 0;
    for (float x : samples)
        energy += double(x) * x;
    return energy / (amplitude * amplitude / 2) / sampleRate;
}

/// Index of the first sample whose magnitude exceeds `threshold`.
inline std::optional<std::size_t> onset(std::span<const float> samples, float threshold = 0.01f) {
    auto found = std::find_if(samples.begin(), samples.end(),
                              [&](float x) { return std::fabs(x) > threshold; });
    if (found == samples.end())
        return std::nullopt;
    return std::size_t(found - samples.begin());
}

/// Index one past the last sample whose magnitude exceeds `threshold`.
inline std::optional<std::size_t> offset(std::span<const float> samples, float threshold = 0.01f) {
    auto found = std::find_if(samples.rbegin(), samples.rend(),
                              [&](float x) { return std::fabs(x) > threshold; });
    if (found == samples.rend())
        return std::nullopt;
    return std::size_t(samples.rend() - found);
}

/// A sine of `seconds` at `hz` and peak `amplitude`, after `silence` seconds of zeros.
inline std::vector<float> sine(double hz, double amplitude, double seconds, double silence = 0) {
    std::vector<float> samples(std::size_t((silence + seconds) * audioSampleRate), 0.0f);
    const std::size_t first = std::size_t(silence * audioSampleRate);
    for (std::size_t i = first; i < samples.size(); ++i)
        samples[i] =
            float(amplitude * std::sin(2 * M_PI * hz * double(i - first) / audioSampleRate));
    return samples;
}

} // namespace orvane::testing
