/*
 * Answers band lookups by frequency or radio model by scanning one fixed table. allBands gives a
 * view of the table itself, while the other two functions return copies.
 */
#include "AmateurBand.h"

#include <array>

namespace orvane {

namespace {

// Order matters: allBands and bands pass it on, and band() takes the first match.
const std::array<AmateurBand, 16> bandTable = {{
    {"2200 m", {135'700, 137'800}},
    {"630 m", {472'000, 479'000}},
    {"160 m", {1'800'000, 2'000'000}},
    {"80 m", {3'500'000, 4'000'000}},
    {"60 m", {5'351'500, 5'366'500}},
    {"40 m", {7'000'000, 7'300'000}},
    {"30 m", {10'100'000, 10'150'000}},
    {"20 m", {14'000'000, 14'350'000}},
    {"17 m", {18'068'000, 18'168'000}},
    {"15 m", {21'000'000, 21'450'000}},
    {"12 m", {24'890'000, 24'990'000}},
    {"10 m", {28'000'000, 29'700'000}},
    {"6 m", {50'000'000, 54'000'000}},
    {"4 m", {70'000'000, 70'500'000}},
    {"2 m", {144'000'000, 148'000'000}},
    {"70 cm", {430'000'000, 440'000'000}},
}};

} // namespace

std::span<const AmateurBand> allBands() {
    return bandTable;
}

std::optional<AmateurBand> band(std::int64_t frequency) {
    for (const auto &entry : bandTable) {
        if (entry.range.contains(frequency))
            return entry;
    }
    return std::nullopt;
}

std::vector<AmateurBand> bands(RadioModel model) {
    const FrequencyRange tunable{minimumFrequency, maximumFrequency(model)};
    std::vector<AmateurBand> result;
    for (const auto &entry : bandTable) {
        // Only the centre counts, so a band partly out of range can still be listed. For 2200 m it
        // is 273,500 / 200 = 1367, times 100 = 136,700.
        if (tunable.contains(entry.centre()))
            result.push_back(entry);
    }
    return result;
}

} // namespace orvane
