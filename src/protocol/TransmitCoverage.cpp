/*
 * Answers whether a frequency lies in a model's transmit ranges by scanning one constant table, of
 * which a model sees either the whole or a leading part.
 */
#include "TransmitCoverage.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// The IC-705's list; the other models stop after 6 m.
constexpr std::array<FrequencyRange, 13> portableRanges = {{
    {1'800'000, 1'999'999},
    {3'500'000, 3'999'999},
    {5'255'000, 5'405'000},
    {7'000'000, 7'300'000},
    {10'100'000, 10'150'000},
    {14'000'000, 14'350'000},
    {18'068'000, 18'168'000},
    {21'000'000, 21'450'000},
    {24'890'000, 24'990'000},
    {28'000'000, 29'700'000},
    {50'000'000, 54'000'000},
    {144'000'000, 148'000'000},
    {430'000'000, 450'000'000},
}};
// Counts the entries up to and including 50-54 MHz, so a range inserted before that point must
// raise it and ranges for the IC-705 alone must stay at the end.
constexpr std::size_t hfAndSixMetres = 11;

} // namespace

std::span<const FrequencyRange> transmitRanges(RadioModel model) {
    const std::span<const FrequencyRange> all(portableRanges);
    return model == RadioModel::ic705 ? all : all.first(hfAndSixMetres);
}

bool isTransmittable(RadioModel model, std::int64_t frequency) {
    const auto ranges = transmitRanges(model);
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const FrequencyRange &range) { return range.contains(frequency); });
}

} // namespace orvane
