/*
 * Turns optional radio values into short display strings, with an em dash for a value that is
 * absent or names no choice. Switch values pick a word from a fixed list, the CW levels pass
 * through the scales of RadioLevel, and a PBT level becomes a shift in hertz, which also needs the
 * mode and filter width from the RadioState.
 */
#include "FrontPanelText.h"

#include "OperatingMode.h"
#include "RadioLevel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace orvane {

namespace {

constexpr const char *unknownText = "\u2014";

std::string choiceText(std::optional<std::int64_t> value,
                       std::initializer_list<const char *> names) {
    // A value equal to the number of names is already past the list, so 3 for "Off", "Semi",
    // "Full" gives the dash.
    if (!value || *value < 0 || *value >= static_cast<std::int64_t>(names.size()))
        return unknownText;
    return *(names.begin() + *value);
}

} // namespace

std::string keySpeedText(std::optional<std::int64_t> level) {
    if (!level)
        return unknownText;
    return std::to_string(keySpeedWpm(*level)) + " wpm";
}

std::string cwPitchText(std::optional<std::int64_t> level) {
    if (!level)
        return unknownText;
    return std::to_string(cwPitchHz(*level)) + " Hz";
}

std::string breakInText(std::optional<std::int64_t> value) {
    return choiceText(value, {"Off", "Semi", "Full"});
}

std::string tunerText(std::optional<std::int64_t> value) {
    return choiceText(value, {"Off", "On", "Tuning"});
}

std::string onOffText(std::optional<std::int64_t> value) {
    return choiceText(value, {"Off", "On"});
}

std::string pbtText(const RadioState &state, std::optional<std::int64_t> level) {
    if (!level || !state.modeCode || !state.filterWidthIndex)
        return unknownText;
    const auto mode = operatingMode(*state.modeCode);
    if (!mode || !hasAdjustableWidth(*mode))
        return unknownText;
    // The same shift as the passband's: up to half the width a side.
    const auto half = filterWidthHz(*mode, *state.filterWidthIndex) / 2;
    // Multiplying before dividing keeps the whole hertz: level 64 with a 2400 Hz filter is -64 *
    // 1200 / 128 = -600, shown as "−600 Hz".
    const auto hertz = (std::clamp<std::int64_t>(*level, 0, 255) - pbtCentre) * half / 128;
    if (hertz == 0)
        return "0 Hz";
    // The sign is printed apart from the magnitude because the minus is U+2212, not the ASCII
    // hyphen that printf would write.
    const char *sign = hertz > 0 ? "+" : "\u2212";
    std::array<char, 32> text{};
    if (std::llabs(hertz) < 1000)
        std::snprintf(text.data(), text.size(), "%s%lld Hz", sign,
                      static_cast<long long>(std::llabs(hertz)));
    else
        std::snprintf(text.data(), text.size(), "%s%.1f kHz", sign,
                      static_cast<double>(std::llabs(hertz)) / 1000.0);
    return text.data();
}

} // namespace orvane
