#pragma once

#include "FrequencyRange.h"
#include "RadioState.h"

#include <cstdint>
#include <optional>

namespace orvane {

/// Twin passband tuning as the window draws it. Each of the two knobs shifts one of the radio's
/// two IF filters by up to half the filter's width either way (0 and 255 the ends, `pbtCentre`
/// none); what is heard is where both let it through. Shifted together they move the passband,
/// turned apart they narrow it.

/// The audio shift of one knob at `level` for a filter `width` Hz wide: positive moves the
/// passband up in audio pitch.
std::int64_t pbtShiftHz(std::int64_t level, std::int64_t width);

/// The passband after the twin PBT: `passband(state)` with its edges moved by the two shifts
/// (in the radio's frequency, so down for the modes heard on the lower sideband), never
/// narrower than 50 Hz. Unchanged while either knob is unknown.
std::optional<FrequencyRange> tunedPassband(const RadioState &state);

} // namespace orvane
