#include "PassbandTuning.h"

#include "OperatingMode.h"
#include "RadioLevel.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr std::int64_t narrowest = 50;

/// Whether a higher audio pitch is a lower radio frequency in this mode.
bool isLowerSideband(OperatingMode mode) {
    return mode == OperatingMode::lsb || mode == OperatingMode::cwR || mode == OperatingMode::rtty;
}

} // namespace

std::int64_t pbtShiftHz(std::int64_t level, std::int64_t width) {
    const auto offCentre = std::clamp<std::int64_t>(level, 0, 255) - pbtCentre;
    // 127 steps up and 128 down both reach half the width.
    const double reach = offCentre >= 0 ? 127.0 : 128.0;
    return std::llround(double(offCentre) / reach * double(width) / 2.0);
}

std::optional<FrequencyRange> tunedPassband(const RadioState &state) {
    auto range = passband(state);
    if (!range || !state.pbtInner || !state.pbtOuter || !state.modeCode)
        return range;
    const auto mode = operatingMode(*state.modeCode);
    if (!mode)
        return range;
    const auto width = range->upper - range->lower;
    const auto inner = pbtShiftHz(*state.pbtInner, width);
    const auto outer = pbtShiftHz(*state.pbtOuter, width);
    // In audio: the lower edge rises with the higher shift, the upper falls with the lower.
    std::int64_t low = std::max(inner, outer);
    std::int64_t high = width + std::min(inner, outer);
    if (high - low < narrowest) {
        const auto middle = (low + high) / 2;
        low = middle - narrowest / 2;
        high = low + narrowest;
    }
    if (isLowerSideband(*mode))
        return FrequencyRange{range->upper - high, range->upper - low};
    return FrequencyRange{range->lower + low, range->lower + high};
}

} // namespace orvane
