#pragma once

#include "FrequencyRange.h"
#include "RadioModel.h"

#include <cstdint>
#include <span>

namespace orvane {

/// Where a radio of each model can receive, both ends included, as the makers give it for the
/// USA versions. The radio cannot be tuned outside it, so a frequency it reports there did not
/// come from it whole.
std::span<const FrequencyRange> receivableRanges(RadioModel model);
bool isReceivable(RadioModel model, std::int64_t frequency);

/// Bytes in a frequency field of the model's CI-V (ten digits, Hz): an answer of any other
/// length lost or gained a byte on the way.
int frequencyFieldLength(RadioModel model);

} // namespace orvane
