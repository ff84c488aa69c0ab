/*
 * Holds the ranges each model can receive and tests a frequency against them. isReceivable() is
 * true when one of the model's ranges contains the frequency, and reply decoding uses it together
 * with frequencyFieldLength() to reject damaged frequency answers.
 */
#include "ReceiveCoverage.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// The IC-705 has no receiver between its 2 m and 70 cm coverage.
constexpr std::array<FrequencyRange, 2> ic705Ranges = {{
    {minimumFrequency, 199'999'999},
    {400'000'000, 470'000'000},
}};
constexpr std::array<FrequencyRange, 1> ic7300Ranges = {{{minimumFrequency, 74'800'000}}};
constexpr std::array<FrequencyRange, 1> ic7760Ranges = {{{minimumFrequency, 60'000'000}}};

} // namespace

std::span<const FrequencyRange> receivableRanges(RadioModel model) {
    switch (model) {
    case RadioModel::ic705:
        return ic705Ranges;
    case RadioModel::ic7300:
    case RadioModel::ic7300mk2:
        return ic7300Ranges;
    case RadioModel::ic7760:
        return ic7760Ranges;
    }
    // Reached only by a value outside the enumerators; the empty span makes isReceivable() false
    // for every frequency.
    return {};
}

bool isReceivable(RadioModel model, std::int64_t frequency) {
    const auto ranges = receivableRanges(model);
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const FrequencyRange &range) { return range.contains(frequency); });
}

int frequencyFieldLength(RadioModel) {
    return 5;
}

} // namespace orvane
