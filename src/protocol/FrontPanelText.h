#pragma once

#include "RadioState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// Display texts of the front panel's values, for the windows and other programs; each is an em
// dash when the value is unknown. The 0...255 levels without a unit of their own show as
// `percentText`.

/// "20 wpm".
std::string keySpeedText(std::optional<std::int64_t> level);
/// "600 Hz".
std::string cwPitchText(std::optional<std::int64_t> level);
/// "Off", "Semi", "Full".
std::string breakInText(std::optional<std::int64_t> value);
/// "Off", "On", "Tuning".
std::string tunerText(std::optional<std::int64_t> value);
/// "Off", "On".
std::string onOffText(std::optional<std::int64_t> value);
/// How far one twin PBT knob moves its edge, by the passband's width: "0 Hz" at the centre,
/// "+300 Hz", "−1.2 kHz". Needs a mode with an adjustable width and a known width.
std::string pbtText(const RadioState &state, std::optional<std::int64_t> level);

} // namespace orvane
