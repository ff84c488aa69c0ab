/*
 * Holds the receive and transmit ranges of each radio model and answers whether a frequency lies
 * in them. The tables are constant for the life of the program, so the spans handed out stay
 * valid. receives() and transmits() search the table their model selects, while
 * nearestReceivable() moves a frequency to the closest edge.
 */
#include "RadioCoverage.h"

#include <algorithm>
#include <array>

namespace orvane::sim {

namespace {

constexpr std::array<FrequencyRange, 2> ic705Receive = {{
    {30'000, 199'999'999},
    {400'000'000, 470'000'000},
}};
constexpr std::array<FrequencyRange, 1> ic7300Receive = {{{30'000, 74'800'000}}};
constexpr std::array<FrequencyRange, 1> ic7760Receive = {{{30'000, 60'000'000}}};

// The HF and 6 m bands all three carry; the IC-705 adds 2 m and 70 cm.
constexpr std::array<FrequencyRange, 13> ic705Transmit = {{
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
// Takes the first 11 entries of the table above, so the 2 m and 70 cm bands must stay last and a
// new shared band needs a larger count.
constexpr std::span<const FrequencyRange> hfAndSixMetres(ic705Transmit.data(), 11);

bool inAny(std::span<const FrequencyRange> ranges, std::int64_t frequency) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const FrequencyRange &range) { return range.contains(frequency); });
}

} // namespace

std::span<const FrequencyRange> receiveCoverage(RadioModel model) {
    switch (model) {
    case RadioModel::ic705:
        return ic705Receive;
    case RadioModel::ic7300:
    case RadioModel::ic7300mk2:
        return ic7300Receive;
    case RadioModel::ic7760:
        return ic7760Receive;
    }
    // For a value outside the enumeration: with no ranges, nothing is receivable.
    return {};
}

std::span<const FrequencyRange> transmitBands(RadioModel model) {
    return model == RadioModel::ic705 ? std::span<const FrequencyRange>(ic705Transmit)
                                      : hfAndSixMetres;
}

bool receives(RadioModel model, std::int64_t frequency) {
    return inAny(receiveCoverage(model), frequency);
}

bool transmits(RadioModel model, std::int64_t frequency) {
    return inAny(transmitBands(model), frequency);
}

std::int64_t nearestReceivable(RadioModel model, std::int64_t frequency) {
    std::int64_t best = frequency;
    // Negative means no range has been tried yet.
    std::int64_t bestDistance = -1;
    for (const auto &range : receiveCoverage(model)) {
        const auto held = std::clamp(frequency, range.lower, range.upper);
        const auto distance = held > frequency ? held - frequency : frequency - held;
        // On the IC-705, 300 MHz is 100 000 001 Hz above the first range and 100 000 000 Hz below
        // the second, so 400 MHz wins. The strict comparison keeps the earlier range on a tie,
        // which is the lower one because the tables ascend.
        if (bestDistance < 0 || distance < bestDistance) {
            best = held;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace orvane::sim
