#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

/// One sweep of the radio's scope. Bins are evenly spaced from `lowerEdge` to `upperEdge`
/// inclusive: bin i of n lies at lowerEdge + i * (upperEdge - lowerEdge) / (n - 1) Hz.
struct SpectrumFrame {
    /// One amplitude per bin, lowest frequency first; 0.0 is the bottom of the radio's scale,
    /// 1.0 full scale.
    std::vector<float> points;
    /// Frequency of the first bin, Hz.
    std::int64_t lowerEdge = 0;
    /// Frequency of the last bin, Hz.
    std::int64_t upperEdge = 0;
    bool isOutOfRange = false;
    /// Centre mode (the edges follow the tuned frequency) rather than fixed-edge mode.
    bool isCentered = false;
    /// Peak-hold trace, same length and scale as `points`; only processed frames carry it.
    std::optional<std::vector<float>> peaks;

    bool operator==(const SpectrumFrame &) const = default;
};

} // namespace orvane
