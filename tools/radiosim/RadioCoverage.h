#pragma once

#include "protocol/FrequencyRange.h"
#include "protocol/RadioModel.h"

#include <cstdint>
#include <span>

namespace orvane::sim {

/// Where a radio of each model receives and where it may transmit, both ends included, as the
/// makers' specifications give them for the USA versions. A frequency outside the receive
/// coverage cannot be tuned at all; outside the transmit bands the radio stays in receive.
std::span<const FrequencyRange> receiveCoverage(RadioModel model);
std::span<const FrequencyRange> transmitBands(RadioModel model);

bool receives(RadioModel model, std::int64_t frequency);
bool transmits(RadioModel model, std::int64_t frequency);

/// The receivable frequency nearest to `frequency` (the lower one on a tie).
std::int64_t nearestReceivable(RadioModel model, std::int64_t frequency);

} // namespace orvane::sim
