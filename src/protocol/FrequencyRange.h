#pragma once

#include <cstdint>

namespace orvane {

/// A closed range of frequencies in Hz: both ends are included.
struct FrequencyRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;

    constexpr bool contains(std::int64_t frequency) const {
        return frequency >= lower && frequency <= upper;
    }
    bool operator==(const FrequencyRange &) const = default;
};

} // namespace orvane
