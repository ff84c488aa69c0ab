#pragma once

#include "FrequencyRange.h"
#include "RadioModel.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

struct AmateurBand {
    std::string name;
    FrequencyRange range;

    /// The midpoint rounded down to a multiple of 100 Hz: where the Band menu tunes.
    std::int64_t centre() const { return (range.lower + range.upper) / 200 * 100; }

    bool operator==(const AmateurBand &) const = default;
};

/// The bands we know, lowest first; also the menu order.
std::span<const AmateurBand> allBands();

/// The first band whose range contains the frequency, edges included.
std::optional<AmateurBand> band(std::int64_t frequency);

/// The bands the model can tune: those whose centre lies within its frequency range.
std::vector<AmateurBand> bands(RadioModel model);

} // namespace orvane

template <> struct std::hash<orvane::AmateurBand> {
    std::size_t operator()(const orvane::AmateurBand &band) const noexcept {
        std::size_t h = std::hash<std::string>{}(band.name);
        h ^= std::hash<std::int64_t>{}(band.range.lower) + 0x9e3779b97f4a7c15ULL + (h << 6) +
             (h >> 2);
        h ^= std::hash<std::int64_t>{}(band.range.upper) + 0x9e3779b97f4a7c15ULL + (h << 6) +
             (h >> 2);
        return h;
    }
};
