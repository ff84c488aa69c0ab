#pragma once

#include "FrequencyRange.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

/// The fields of RadioState, for code that names a field: reply decoding, and the session's
/// record of which fields the operator changed recently.
enum class RadioStateField {
    frequency,
    modeCode,
    filter,
    filterWidthIndex,
    dataMode,
    powerLevel,
    sMeter,
    powerMeter,
    swrMeter,
    alcMeter,
    isTransmitting,
    preamp,
    attenuator,
    agc,
    afGain,
    rfGain,
    split,
};

inline constexpr int radioStateFieldCount = 17;

/// A known new value for one field. Booleans travel as 0 and 1; the mode code as 0...255.
struct StateUpdate {
    RadioStateField field;
    std::int64_t value;

    bool operator==(const StateUpdate &) const = default;
};

/// What is known about the radio. An unknown value is absent, never zero. Levels and meters are
/// the radio's 0...255 scale; frequencies are Hz.
struct RadioState {
    std::optional<std::int64_t> frequency;
    std::optional<std::uint8_t> modeCode;
    std::optional<std::int64_t> filter;
    std::optional<std::int64_t> filterWidthIndex;
    std::optional<std::int64_t> dataMode;
    std::optional<std::int64_t> powerLevel;
    std::optional<std::int64_t> sMeter;
    std::optional<std::int64_t> powerMeter;
    std::optional<std::int64_t> swrMeter;
    std::optional<std::int64_t> alcMeter;
    bool isTransmitting = false;
    std::optional<std::int64_t> preamp;
    std::optional<std::int64_t> attenuator;
    std::optional<std::int64_t> agc;
    std::optional<std::int64_t> afGain;
    std::optional<std::int64_t> rfGain;
    std::optional<bool> split;

    bool operator==(const RadioState &) const = default;

    /// Whether the field already holds exactly this known value.
    bool holds(const StateUpdate &update) const;
    /// Stores the value; returns whether the state changed.
    bool assign(const StateUpdate &update);
};

// Display texts. Where a needed field is unknown the text is an em dash, except frequencyText.

/// "14.074.000"; "--.---.---" when unknown.
std::string frequencyText(const RadioState &state);
/// "500 Hz", "2.4 kHz"; needs a mode with an adjustable width and a known width index.
std::string filterWidthText(const RadioState &state);
/// "S5", "S9+20 dB".
std::string sMeterText(const RadioState &state);
/// Output power setting in watts on a radio of maxWatts ("5.0 W", "50 W").
std::string powerLevelText(const RadioState &state, double maxWatts);
/// Measured output power in watts, from the meter's calibration curve.
std::string powerMeterText(const RadioState &state, double maxWatts);
/// A 0...255 level as a percentage ("50%").
std::string percentText(std::optional<std::int64_t> level);
/// The frequencies the receiver listens to, for shading the spectrum; none when it is not known.
std::optional<FrequencyRange> passband(const RadioState &state);

} // namespace orvane
