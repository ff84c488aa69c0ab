#pragma once

#include "FrequencyRange.h"
#include "RadioModel.h"

#include <cstdint>
#include <span>

namespace orvane {

/// Where a radio of each model may transmit, both ends included, as the makers give it for the
/// USA versions: the HF bands and 6 m on every model, 2 m and 70 cm on the IC-705 as well.
std::span<const FrequencyRange> transmitRanges(RadioModel model);
bool isTransmittable(RadioModel model, std::int64_t frequency);

} // namespace orvane
