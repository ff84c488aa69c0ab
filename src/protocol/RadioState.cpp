/*
 * Compares and updates what is known of the radio field by field, and turns it into display texts
 * and a passband. The integer fields go through levelField(), which maps a field's name to its
 * member; mode code, transmit flag and split are handled apart because their types differ.
 * assign() asks holds() first, so storing a value already known reports no change. The text
 * functions and passband() only read the state, and give a placeholder or nothing when a field
 * they need is unknown.
 */
#include "RadioState.h"

#include "OperatingMode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace orvane {

namespace {

constexpr const char *unknownText = "\u2014";

// The optional integer behind a field, or null for the three fields of other types. A template
// so that a const state yields a pointer to const.
template <typename State>
auto levelField(State &state, RadioStateField field) -> decltype(&state.frequency) {
    switch (field) {
    case RadioStateField::frequency:
        return &state.frequency;
    case RadioStateField::filter:
        return &state.filter;
    case RadioStateField::filterWidthIndex:
        return &state.filterWidthIndex;
    case RadioStateField::dataMode:
        return &state.dataMode;
    case RadioStateField::powerLevel:
        return &state.powerLevel;
    case RadioStateField::sMeter:
        return &state.sMeter;
    case RadioStateField::powerMeter:
        return &state.powerMeter;
    case RadioStateField::swrMeter:
        return &state.swrMeter;
    case RadioStateField::alcMeter:
        return &state.alcMeter;
    case RadioStateField::preamp:
        return &state.preamp;
    case RadioStateField::attenuator:
        return &state.attenuator;
    case RadioStateField::agc:
        return &state.agc;
    case RadioStateField::afGain:
        return &state.afGain;
    case RadioStateField::rfGain:
        return &state.rfGain;
    case RadioStateField::squelch:
        return &state.squelch;
    case RadioStateField::noiseReductionLevel:
        return &state.noiseReductionLevel;
    case RadioStateField::noiseBlankerLevel:
        return &state.noiseBlankerLevel;
    case RadioStateField::notchPosition:
        return &state.notchPosition;
    case RadioStateField::pbtInner:
        return &state.pbtInner;
    case RadioStateField::pbtOuter:
        return &state.pbtOuter;
    case RadioStateField::micGain:
        return &state.micGain;
    case RadioStateField::compressorLevel:
        return &state.compressorLevel;
    case RadioStateField::keySpeed:
        return &state.keySpeed;
    case RadioStateField::cwPitch:
        return &state.cwPitch;
    case RadioStateField::breakInDelay:
        return &state.breakInDelay;
    case RadioStateField::noiseBlanker:
        return &state.noiseBlanker;
    case RadioStateField::noiseReduction:
        return &state.noiseReduction;
    case RadioStateField::autoNotch:
        return &state.autoNotch;
    case RadioStateField::manualNotch:
        return &state.manualNotch;
    case RadioStateField::compressor:
        return &state.compressor;
    case RadioStateField::vox:
        return &state.vox;
    case RadioStateField::breakIn:
        return &state.breakIn;
    case RadioStateField::tuner:
        return &state.tuner;
    case RadioStateField::squelchOpen:
        return &state.squelchOpen;
    case RadioStateField::compressionMeter:
        return &state.compressionMeter;
    // These three are not optional integers, so no pointer of the common type can stand for them.
    // Callers deal with them before calling and dereference the result without a null check; a new
    // field of another type needs the same treatment in holds(), assign() and changedFields().
    case RadioStateField::modeCode:
    case RadioStateField::isTransmitting:
    case RadioStateField::split:
        break;
    }
    return nullptr;
}

// The pattern must take exactly one double. Text longer than 63 characters is cut off, not
// overrun.
std::string format(const char *pattern, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), pattern, value);
    return text.data();
}

// Small radios show tenths of a watt: half of 10 W reads "5.0 W", half of 100 W reads "50 W".
std::string wattsText(double watts, double maxWatts) {
    return format(maxWatts <= 20 ? "%.1f W" : "%.0f W", watts);
}

// Meter reading to fraction of full output, from the radio's calibration points.
double powerFraction(std::int64_t reading) {
    // Each pair is a reading and its fraction, in rising order of reading. Values between two
    // points are interpolated linearly: 178 lies halfway from 143 to 213 and gives 0.75.
    constexpr std::array<std::array<double, 2>, 4> points = {
        {{0, 0.0}, {143, 0.5}, {213, 1.0}, {255, 1.2}}};
    if (reading <= 0)
        return 0.0;
    if (reading > 255)
        return 1.2;
    // Starts at 1 so that a previous point exists, and stops at the first point not below the
    // reading.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto [x1, y1] = points[i];
        if (static_cast<double>(reading) <= x1) {
            const auto [x0, y0] = points[i - 1];
            return y0 + (static_cast<double>(reading) - x0) / (x1 - x0) * (y1 - y0);
        }
    }
    return 1.2;
}

} // namespace

// An unknown field holds nothing, not even 0, so a first report of 0 counts as a change. The
// transmit flag has no unknown state: it starts false, and a first report of 0 changes nothing.
bool RadioState::holds(const StateUpdate &update) const {
    switch (update.field) {
    case RadioStateField::modeCode:
        return modeCode.has_value() && *modeCode == update.value;
    case RadioStateField::isTransmitting:
        return isTransmitting == (update.value != 0);
    case RadioStateField::split:
        return split.has_value() && *split == (update.value != 0);
    default:
        break;
    }
    const auto *field = levelField(*this, update.field);
    return field->has_value() && **field == update.value;
}

bool RadioState::assign(const StateUpdate &update) {
    if (holds(update))
        return false;
    switch (update.field) {
    case RadioStateField::modeCode:
        // The value must be within 0...255, as the cast keeps only the low eight bits: 256 would
        // be stored as 0 and, since holds() compares the full value, be reported as a change each
        // time.
        modeCode = static_cast<std::uint8_t>(update.value);
        break;
    case RadioStateField::isTransmitting:
        isTransmitting = update.value != 0;
        break;
    case RadioStateField::split:
        split = update.value != 0;
        break;
    default:
        *levelField(*this, update.field) = update.value;
        break;
    }
    return true;
}

RadioStateFields changedFields(const RadioState &before, const RadioState &after) {
    RadioStateFields changed;
    // Relies on the enumerators running from 0 without gaps and on radioStateFieldCount matching
    // them; a field beyond the count would not be compared.
    for (int index = 0; index < radioStateFieldCount; ++index) {
        const auto field = static_cast<RadioStateField>(index);
        bool same = false;
        switch (field) {
        case RadioStateField::modeCode:
            same = before.modeCode == after.modeCode;
            break;
        case RadioStateField::isTransmitting:
            same = before.isTransmitting == after.isTransmitting;
            break;
        case RadioStateField::split:
            same = before.split == after.split;
            break;
        default:
            // Compares the optionals themselves, so going from known to unknown is a difference
            // too, and two unknowns are the same.
            same = *levelField(before, field) == *levelField(after, field);
            break;
        }
        if (!same)
            changed.insert(field);
    }
    return changed;
}

std::string frequencyText(const RadioState &state) {
    if (!state.frequency)
        return "--.---.---";
    const std::int64_t f = *state.frequency;
    std::array<char, 64> text{};
    // Splits the Hz into MHz, kHz and Hz groups, the last two padded to three digits: 14'074'000
    // gives 14, 74 and 0, shown as "14.074.000".
    std::snprintf(text.data(), text.size(), "%lld.%03lld.%03lld",
                  static_cast<long long>(f / 1'000'000), static_cast<long long>((f / 1000) % 1000),
                  static_cast<long long>(f % 1000));
    return text.data();
}

std::string filterWidthText(const RadioState &state) {
    if (!state.modeCode || !state.filterWidthIndex)
        return unknownText;
    const auto mode = operatingMode(*state.modeCode);
    if (!mode || !hasAdjustableWidth(*mode))
        return unknownText;
    const std::int64_t width = filterWidthHz(*mode, *state.filterWidthIndex);
    if (width < 1000)
        return format("%.0f Hz", static_cast<double>(width));
    return format("%.1f kHz", static_cast<double>(width) / 1000.0);
}

std::string sMeterText(const RadioState &state) {
    if (!state.sMeter)
        return unknownText;
    const double v = static_cast<double>(*state.sMeter);
    // 120 is S9, with nine equal steps below it: 67 gives 5.03 and shows "S5". Above it 121 counts
    // span 60 dB: 160 gives 19.8 and shows "S9+20 dB".
    if (v <= 120)
        return format("S%.0f", std::round(v / 120.0 * 9.0));
    return format("S9+%.0f dB", std::round((v - 120.0) / 121.0 * 60.0));
}

std::string powerLevelText(const RadioState &state, double maxWatts) {
    if (!state.powerLevel)
        return unknownText;
    return wattsText(maxWatts * static_cast<double>(*state.powerLevel) / 255.0, maxWatts);
}

std::string powerMeterText(const RadioState &state, double maxWatts) {
    if (!state.powerMeter)
        return unknownText;
    return wattsText(maxWatts * powerFraction(*state.powerMeter), maxWatts);
}

std::string percentText(std::optional<std::int64_t> level) {
    if (!level)
        return unknownText;
    return format("%.0f%%", std::round(static_cast<double>(*level) / 255.0 * 100.0));
}

// Works in three steps: the filter's width from mode and filter, the shifts from twin PBT, then
// the centre relative to the dial frequency. AM, CW and the other modes without a case in the last
// switch stay centred on the dial.
std::optional<FrequencyRange> passband(const RadioState &state) {
    if (!state.frequency || !state.modeCode)
        return std::nullopt;
    const auto mode = operatingMode(*state.modeCode);
    if (!mode)
        return std::nullopt;

    std::int64_t width = 0;
    switch (*mode) {
    case OperatingMode::fm: {
        constexpr std::array<std::int64_t, 3> fmWidths = {15'000, 10'000, 7'000};
        // Filters count from 1 and the array from 0. An unknown filter is taken as 1, giving 15
        // kHz, and the clamp keeps an out-of-range number inside the array.
        const std::int64_t index = std::clamp<std::int64_t>(state.filter.value_or(1) - 1, 0, 2);
        width = fmWidths[static_cast<std::size_t>(index)];
        break;
    }
    case OperatingMode::wfm:
        width = 180'000;
        break;
    case OperatingMode::dv:
        width = 6'250;
        break;
    default:
        // These modes have no fixed width, so without an index there is nothing to shade.
        if (!state.filterWidthIndex)
            return std::nullopt;
        width = filterWidthHz(*mode, *state.filterWidthIndex);
        break;
    }

    const std::int64_t half = width / 2;
    // Distance from dial to filter centre in LSB and USB. Narrower filters are centred on 1500 Hz
    // of audio; wider ones keep their near edge 50 Hz from the dial instead of crossing it. At
    // 3000 Hz the offset is 1550, and the passband runs from 50 to 3050 Hz off the dial.
    const std::int64_t offset = width < 2'902 ? 1'500 : half + 50;
    // Twin PBT: two shifted copies of the filter, and what both pass.
    std::int64_t raiseLower = 0;
    std::int64_t raiseUpper = 0;
    // With only one of the two PBT positions known both shifts stay 0, and the unshifted filter is
    // returned.
    if (hasAdjustableWidth(*mode) && state.pbtInner && state.pbtOuter) {
        const bool audioBelowDial = *mode == OperatingMode::lsb || *mode == OperatingMode::cwR ||
                                    *mode == OperatingMode::rtty;
        const auto shift = [&](std::int64_t level) {
            const auto held = std::clamp<std::int64_t>(level, 0, 255);
            // Multiplying before dividing keeps the integer precision. With a half width of 1200
            // Hz, level 192 gives 64 * 1200 / 128 = 600 Hz, and 0 gives the full -1200.
            const auto hertz = (held - 128) * half / 128;
            return audioBelowDial ? -hertz : hertz;
        };
        const auto inner = shift(*state.pbtInner);
        const auto outer = shift(*state.pbtOuter);
        // The overlap of the two copies begins at the higher of their lower edges and ends at the
        // lower of their upper edges. With shifts of 600 and 0 on a 2400 Hz filter, the lower edge
        // rises by 600, the upper stays, and 1200 Hz remain. Neither shift exceeds half the width,
        // so the edges cannot cross.
        raiseLower = std::max(inner, outer);
        raiseUpper = std::min(inner, outer);
    }
    std::int64_t centre = *state.frequency;
    switch (*mode) {
    case OperatingMode::lsb:
        centre -= offset;
        break;
    case OperatingMode::usb:
        centre += offset;
        break;
    case OperatingMode::rtty:
        centre -= 85;
        break;
    case OperatingMode::rttyR:
        centre += 85;
        break;
    default:
        break;
    }
    // USB at 14'074'000 with a 2400 Hz filter and no PBT shift has its centre at 14'075'500 and
    // runs from 14'074'300 to 14'076'700.
    return FrequencyRange{centre - half + raiseLower, centre + half + raiseUpper};
}

} // namespace orvane
