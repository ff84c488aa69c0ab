#pragma once

#include "FrequencyRange.h"

#include <cstdint>
#include <initializer_list>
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
    // The front panel's levels, switches and their meters.
    squelch,
    noiseReductionLevel,
    noiseBlankerLevel,
    notchPosition,
    pbtInner,
    pbtOuter,
    micGain,
    compressorLevel,
    keySpeed,
    cwPitch,
    breakInDelay,
    noiseBlanker,
    noiseReduction,
    autoNotch,
    manualNotch,
    compressor,
    vox,
    breakIn,
    tuner,
    squelchOpen,
    compressionMeter,
};

inline constexpr int radioStateFieldCount = 38;
static_assert(radioStateFieldCount < 64, "RadioStateFields keeps one bit per field");

/// A set of fields: what one change to the state touched, so that a view bound to one field
/// repaints for that field alone.
class RadioStateFields {
public:
    constexpr RadioStateFields() = default;
    constexpr RadioStateFields(std::initializer_list<RadioStateField> fields) {
        for (const auto field : fields)
            insert(field);
    }
    static constexpr RadioStateFields all() {
        RadioStateFields fields;
        fields.bits_ = (std::uint64_t{1} << radioStateFieldCount) - 1;
        return fields;
    }

    constexpr bool contains(RadioStateField field) const { return (bits_ & bit(field)) != 0; }
    /// Whether any of `fields` is in the set.
    constexpr bool intersects(RadioStateFields fields) const { return (bits_ & fields.bits_) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr void insert(RadioStateField field) { bits_ |= bit(field); }
    constexpr RadioStateFields &operator|=(RadioStateFields fields) {
        bits_ |= fields.bits_;
        return *this;
    }

    constexpr bool operator==(const RadioStateFields &) const = default;

private:
    static constexpr std::uint64_t bit(RadioStateField field) {
        return std::uint64_t{1} << static_cast<int>(field);
    }

    std::uint64_t bits_ = 0;
};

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
    // The front panel. Levels are 0...255; switches 0 off and 1 on, break-in 0 off, 1 semi and 2
    // full, the tuner 0 off, 1 on and 2 tuning; squelchOpen is 0 closed and 1 open, the
    // compression meter 0...255 and read only while transmitting.
    std::optional<std::int64_t> squelch;
    std::optional<std::int64_t> noiseReductionLevel;
    std::optional<std::int64_t> noiseBlankerLevel;
    std::optional<std::int64_t> notchPosition;
    std::optional<std::int64_t> pbtInner;
    std::optional<std::int64_t> pbtOuter;
    std::optional<std::int64_t> micGain;
    std::optional<std::int64_t> compressorLevel;
    std::optional<std::int64_t> keySpeed;
    std::optional<std::int64_t> cwPitch;
    std::optional<std::int64_t> breakInDelay;
    std::optional<std::int64_t> noiseBlanker;
    std::optional<std::int64_t> noiseReduction;
    std::optional<std::int64_t> autoNotch;
    std::optional<std::int64_t> manualNotch;
    std::optional<std::int64_t> compressor;
    std::optional<std::int64_t> vox;
    std::optional<std::int64_t> breakIn;
    std::optional<std::int64_t> tuner;
    std::optional<std::int64_t> squelchOpen;
    std::optional<std::int64_t> compressionMeter;

    bool operator==(const RadioState &) const = default;

    /// Whether the field already holds exactly this known value.
    bool holds(const StateUpdate &update) const;
    /// Stores the value; returns whether the state changed.
    bool assign(const StateUpdate &update);
};

/// The fields whose values differ between the two states.
RadioStateFields changedFields(const RadioState &before, const RadioState &after);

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
/// Twin PBT, when both are known, moves each edge: the passband is what the filter's two halves
/// let through, each shifted by up to half the width (0 and 255 the ends, 128 none) towards
/// higher audio, which lies below the dial in LSB, CW-R and RTTY. FM, WFM and DV have none.
std::optional<FrequencyRange> passband(const RadioState &state);

} // namespace orvane
