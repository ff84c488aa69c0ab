/*
 * Translates between the words and numbers rigctld clients use and the radio's own modes, filter
 * numbers and 0...255 readings. The constant tables at the top drive the name lookups, the printed
 * lists and the capability masks alike, so a row added there reaches all three. Levels take one of
 * two paths: those with a front-panel control go through panelLevelText and panelLevelValue, the
 * others are read from a RadioState by levelText. The functions keep no state and send nothing to
 * the radio; an empty optional means an unknown name, a value out of range or a reading the radio
 * has not given yet.
 */
#include "RigctlValues.h"

#include "protocol/AmateurBand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace orvane::rigctl {

namespace {

// One row serves both directions: clientMode looks up by name, clientModeName by the mode and
// packet pair. Each pair must therefore stay unique, or the later name could never be reported.
struct ModeName {
    std::string_view name;
    ClientMode mode;
};

// modeList prints the names in this order. Digital voice has no row, so a client can read it as
// "DSTAR" but cannot ask for it by that name.
constexpr std::array<ModeName, 12> modeNames{{
    {"USB", {OperatingMode::usb, false}},
    {"LSB", {OperatingMode::lsb, false}},
    {"CW", {OperatingMode::cw, false}},
    {"CWR", {OperatingMode::cwR, false}},
    {"AM", {OperatingMode::am, false}},
    {"FM", {OperatingMode::fm, false}},
    {"WFM", {OperatingMode::wfm, false}},
    {"RTTY", {OperatingMode::rtty, false}},
    {"RTTYR", {OperatingMode::rttyR, false}},
    {"PKTUSB", {OperatingMode::usb, true}},
    {"PKTLSB", {OperatingMode::lsb, true}},
    {"PKTFM", {OperatingMode::fm, true}},
}};

// In Hz, with filter 1 at index 0. nearestFMFilter and defaultFilterWidth both rely on that order.
constexpr std::array<std::int64_t, 3> fmWidths = {15'000, 10'000, 7'000};

// Ties a level to its client name, its bit in the mask and where its value lives.
struct LevelInfo {
    Level level;
    std::string_view name;
    std::uint64_t bit;
    bool isSettable;
    // Empty for levels whose value levelText takes from RadioState. A level with a control here
    // gets nothing from levelText and must be read through the panel.
    std::optional<Panel> control;
};

// The shift is done on a 64-bit one because the level bits go up to 38, beyond what a 32-bit value
// could hold.
constexpr std::uint64_t bit(int n) {
    return std::uint64_t{1} << n;
}

// In the order of their bits, which is the order clients list them in.
constexpr std::array<LevelInfo, 21> levels{{
    {Level::preamp, "PREAMP", bit(0), true, std::nullopt},
    {Level::att, "ATT", bit(1), true, std::nullopt},
    {Level::af, "AF", bit(3), true, std::nullopt},
    {Level::rf, "RF", bit(4), true, std::nullopt},
    {Level::sql, "SQL", bit(5), true, Panel::squelch},
    {Level::nr, "NR", bit(8), true, Panel::noiseReductionLevel},
    {Level::pbtIn, "PBT_IN", bit(9), true, Panel::pbtInner},
    {Level::pbtOut, "PBT_OUT", bit(10), true, Panel::pbtOuter},
    {Level::cwPitch, "CWPITCH", bit(11), true, Panel::cwPitch},
    {Level::rfPower, "RFPOWER", bit(12), true, std::nullopt},
    {Level::micGain, "MICGAIN", bit(13), true, Panel::micGain},
    {Level::keySpeed, "KEYSPD", bit(14), true, Panel::keySpeed},
    {Level::notchf, "NOTCHF", bit(15), true, Panel::notchPosition},
    {Level::comp, "COMP", bit(16), true, Panel::compressorLevel},
    {Level::agc, "AGC", bit(17), true, std::nullopt},
    {Level::breakInDelay, "BKINDL", bit(18), true, Panel::breakInDelay},
    {Level::swr, "SWR", bit(28), false, std::nullopt},
    {Level::alc, "ALC", bit(29), false, std::nullopt},
    {Level::strength, "STRENGTH", bit(30), false, std::nullopt},
    {Level::rfPowerMeter, "RFPOWER_METER", bit(32), false, std::nullopt},
    {Level::nb, "NB", bit(38), true, Panel::noiseBlankerLevel},
}};

// In the order of their bits. RIT and XIT are the offsets' switches, not the panel's.
constexpr std::array<Function, 10> functions{{
    {"NB", Panel::noiseBlanker, 1, bit(1)},
    {"COMP", Panel::compressor, 1, bit(2)},
    {"VOX", Panel::vox, 1, bit(3)},
    {"SBKIN", Panel::breakIn, 1, bit(6)},
    {"FBKIN", Panel::breakIn, 2, bit(7)},
    {"ANF", Panel::autoNotch, 1, bit(8)},
    {"NR", Panel::noiseReduction, 1, bit(9)},
    {"MN", Panel::manualNotch, 1, bit(13)},
    {"RIT", std::nullopt, 1, bit(24)},
    {"TUNER", Panel::tuner, 1, bit(30)},
}};
// Kept outside the table, so function, functionNames and functionMask each add it by hand. It is
// listed last, which still matches bit order: 31 follows the tuner's 30.
constexpr Function xitFunction{"XIT", std::nullopt, 1, bit(31)};

/// PBT's 0...255 spans this much either side of the centre at 128.
constexpr double pbtSpanHz = 1200;

// The search result is dereferenced unchecked, which holds because every Level has a row. A new
// enumerator needs its row in the table before any lookup by Level can be made with it.
const LevelInfo &info(Level level) {
    return *std::find_if(levels.begin(), levels.end(),
                         [level](const LevelInfo &entry) { return entry.level == level; });
}

/// Adds a word to a space-separated list.
void append(std::string &list, std::string_view word) {
    if (!list.empty())
        list.push_back(' ');
    list.append(word);
}

// Six decimals, as "%f" prints: a raw 128 of 255 becomes "0.501961".
std::string fraction(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string whole(std::int64_t value) {
    return std::to_string(value);
}

/// Piecewise-linear over the meter's calibration points.
template <std::size_t n>
double interpolate(const std::array<std::array<double, 2>, n> &points, double x) {
    // Readings at or below the first point take its value, so the curve is never extended
    // downwards. The points must rise strictly in x, or the division below could be by zero.
    if (x <= points.front()[0])
        return points.front()[1];
    for (std::size_t i = 1; i < n; ++i)
        if (x <= points[i][0]) {
            // The first point at or above x closes the segment. With SWR points (48, 1.5) and (80,
            // 2.0), a reading of 64 is halfway and gives 1.75.
            const auto [x0, y0] = points[i - 1];
            const auto [x1, y1] = points[i];
            return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
        }
    // Beyond the last point the curve stays flat instead of continuing its slope.
    return points.back()[1];
}

/// The S-meter's 0...255 scale in dB relative to S9: S0 at 0, S9 at 120, S9+60 at 241.
std::int64_t strengthDB(std::int64_t reading) {
    const auto v = static_cast<double>(reading);
    // Two straight lines meet at S9: 60 gives -27 and 181 gives 30 after rounding. The upper line
    // has no cap, so 255 gives 67.
    const double db = v <= 120 ? v / 120.0 * 54.0 - 54.0 : (v - 120.0) / 121.0 * 60.0;
    return static_cast<std::int64_t>(std::lround(db));
}

} // namespace

// Starts from XIT's bit because the table lacks it. The tuner test must match the one in
// functionNames, so that the mask and the list of names agree.
std::uint64_t functionMask(bool hasTuner) {
    std::uint64_t bits = xitFunction.bit;
    for (const auto &entry : functions)
        if (hasTuner || entry.control != Panel::tuner)
            bits |= entry.bit;
    return bits;
}

// With settableOnly the four meters (SWR, ALC, STRENGTH and RFPOWER_METER) drop out. levelNames
// applies the same test.
std::uint64_t levelMask(bool settableOnly) {
    std::uint64_t bits = 0;
    for (const auto &entry : levels)
        if (!settableOnly || entry.isSettable)
            bits |= entry.bit;
    return bits;
}

std::string modeList() {
    std::string text;
    for (const auto &entry : modeNames)
        append(text, entry.name);
    return text;
}

// The match is exact and case-sensitive: "PKTUSB" gives USB with data on, "pktusb" gives none.
std::optional<ClientMode> clientMode(std::string_view name) {
    for (const auto &entry : modeNames)
        if (entry.name == name)
            return entry.mode;
    return std::nullopt;
}

std::optional<std::string_view> clientModeName(const RadioState &state) {
    if (!state.modeCode)
        return std::nullopt;
    // A code that stands for no known mode is treated like a mode not yet reported.
    const auto mode = operatingMode(*state.modeCode);
    if (!mode)
        return std::nullopt;
    // Answered before the search because the table has no row for it.
    if (*mode == OperatingMode::dv)
        return "DSTAR";
    // A data mode not yet reported counts as off, and any non-zero one as packet: USB with data
    // mode 1 reads "PKTUSB".
    const bool isPacket = state.dataMode.value_or(0) != 0;
    for (const auto &entry : modeNames)
        if (entry.mode.mode == *mode && entry.mode.isPacket == isPacket)
            return entry.name;
    // AM with data has no name of its own; the sideband is what matters to a client.
    return label(*mode);
}

std::int64_t passbandWidth(const RadioState &state) {
    const auto range = passband(state);
    return range ? range->upper - range->lower : 0;
}

// Tries every index in the mode's range, so it does not depend on widths growing evenly or in
// order. The strict comparison keeps the lower index when two widths are equally near.
std::optional<std::int64_t> nearestWidthIndex(OperatingMode mode, std::int64_t hertz) {
    const auto range = widthIndexRange(mode);
    if (!range)
        return std::nullopt;
    std::int64_t best = range->lowest;
    for (auto index = range->lowest; index <= range->highest; ++index)
        if (std::llabs(filterWidthHz(mode, index) - hertz) <
            std::llabs(filterWidthHz(mode, best) - hertz))
            best = index;
    return best;
}

// On a tie the earlier, wider filter stays: 12'500 Hz is as far from 15'000 as from 10'000 and
// gives filter 1. The final +1 turns the array index into the radio's filter number.
std::int64_t nearestFMFilter(std::int64_t hertz) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < fmWidths.size(); ++i)
        if (std::llabs(fmWidths[i] - hertz) < std::llabs(fmWidths[best] - hertz))
            best = i;
    return static_cast<std::int64_t>(best) + 1;
}

std::optional<Level> level(std::string_view name) {
    for (const auto &entry : levels)
        if (entry.name == name)
            return entry.level;
    return std::nullopt;
}

std::string_view name(Level level) {
    return info(level).name;
}

bool isSettable(Level level) {
    return info(level).isSettable;
}

std::optional<Panel> panelOf(Level level) {
    return info(level).control;
}

// Expects the raw 0...255 and does not check it. Its scales must stay the inverse of those in
// panelLevelValue, or a client would read back something other than what it set.
std::string panelLevelText(Level level, std::int64_t value) {
    const auto v = static_cast<double>(value);
    switch (level) {
    case Level::keySpeed:
        // 0...255 covers 6...48 words a minute, so 128 reads as "27".
        return whole(std::lround(6.0 + v * 42.0 / 255.0));
    case Level::cwPitch:
        // 0...255 covers 300...900 Hz, so 128 reads as "601".
        return whole(std::lround(300.0 + v * 600.0 / 255.0));
    case Level::pbtIn:
    case Level::pbtOut:
        // 128 is the centre and reads as zero. Because the scale ends at 255, the top reads 1191
        // Hz and not the full 1200, while 0 reads -1200.
        return fraction(std::round((v - 128.0) * pbtSpanHz / 128.0));
    case Level::notchf:
    case Level::breakInDelay:
        // These two pass through unscaled: clients see the radio's 0...255 itself.
        return whole(value);
    default:
        return fraction(v / 255.0);
    }
}

// Each case checks the range in the client's unit before scaling, so a value out of range is
// refused rather than clamped.
std::optional<std::int64_t> panelLevelValue(Level level, double value) {
    double raw = 0;
    switch (level) {
    case Level::keySpeed:
        if (value < 6 || value > 48)
            return std::nullopt;
        raw = (value - 6.0) * 255.0 / 42.0;
        break;
    case Level::cwPitch:
        if (value < 300 || value > 900)
            return std::nullopt;
        raw = (value - 300.0) * 255.0 / 600.0;
        break;
    case Level::pbtIn:
    case Level::pbtOut:
        if (std::abs(value) > pbtSpanHz)
            return std::nullopt;
        // +1200 Hz works out at 256, one past the scale. Without the cap the range check below
        // would refuse a shift the test above allows.
        raw = std::min(128.0 + value * 128.0 / pbtSpanHz, 255.0);
        break;
    case Level::notchf:
    case Level::breakInDelay:
        raw = value;
        break;
    default:
        if (value < 0 || value > 1)
            return std::nullopt;
        raw = value * 255.0;
        break;
    }
    // The notch position and break-in delay depend on this check, having no range test of their
    // own; the scaled levels are already within it.
    if (raw < 0 || raw > 255)
        return std::nullopt;
    // Rounding rather than truncating lets a printed fraction return to its step: 0.501961 scales
    // to just over 128 and gives 128.
    return static_cast<std::int64_t>(std::lround(raw));
}

// Two names can share a control: SBKIN and FBKIN both mean break-in and differ in onValue, so a
// caller has to look at both fields.
std::optional<Function> function(std::string_view name) {
    if (name == xitFunction.name)
        return xitFunction;
    for (const auto &entry : functions)
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

std::string functionNames(bool hasTuner) {
    std::string text;
    for (const auto &entry : functions)
        if (hasTuner || entry.control != Panel::tuner)
            append(text, entry.name);
    append(text, xitFunction.name);
    return text;
}

std::optional<VfoOperation> vfoOperation(std::string_view name) {
    if (name == "CPY")
        return VfoOperation::copy;
    if (name == "XCHG")
        return VfoOperation::exchange;
    if (name == "TOGGLE")
        return VfoOperation::toggle;
    if (name == "TUNE")
        return VfoOperation::tune;
    return std::nullopt;
}

// Written by hand, so it must be kept in step with the names vfoOperation accepts.
std::string vfoOperationNames() {
    return "CPY XCHG TUNE TOGGLE";
}

std::int64_t defaultFilterWidth(OperatingMode mode, std::int64_t filter) {
    // Clamping before subtracting keeps the index within the arrays: filter 0 is taken as 1, and 5
    // as 3.
    const auto index = static_cast<std::size_t>(std::clamp<std::int64_t>(filter, 1, 3) - 1);
    constexpr std::array<std::int64_t, 3> ssb{3'000, 2'400, 1'800};
    constexpr std::array<std::int64_t, 3> cw{1'200, 500, 250};
    constexpr std::array<std::int64_t, 3> rtty{2'400, 500, 250};
    constexpr std::array<std::int64_t, 3> am{9'000, 6'000, 3'000};
    switch (mode) {
    case OperatingMode::lsb:
    case OperatingMode::usb:
        return ssb[index];
    case OperatingMode::cw:
    case OperatingMode::cwR:
        return cw[index];
    case OperatingMode::rtty:
    case OperatingMode::rttyR:
        return rtty[index];
    case OperatingMode::am:
        return am[index];
    case OperatingMode::fm:
        return fmWidths[index];
    case OperatingMode::wfm:
        // This mode and digital voice have one width whatever the filter.
        return 180'000;
    case OperatingMode::dv:
        return 6'250;
    }
    return 0;
}

std::optional<std::string> levelText(Level level, const RadioState &state) {
    // For levels the radio reports as 0...255 and clients read as 0...1; a missing reading stays
    // missing instead of becoming zero.
    const auto scaled = [](const std::optional<std::int64_t> &value) -> std::optional<std::string> {
        if (!value)
            return std::nullopt;
        return fraction(static_cast<double>(*value) / 255.0);
    };
    switch (level) {
    case Level::strength:
        if (!state.sMeter)
            return std::nullopt;
        return whole(strengthDB(*state.sMeter));
    case Level::rfPower:
        return scaled(state.powerLevel);
    case Level::af:
        return scaled(state.afGain);
    case Level::rf:
        return scaled(state.rfGain);
    case Level::swr: {
        if (!state.swrMeter)
            return std::nullopt;
        // Raw reading against ratio: 100 lies halfway between 80 and 120 and gives 2.5. Anything
        // above the scale stays at 6.0.
        constexpr std::array<std::array<double, 2>, 5> points{
            {{0, 1.0}, {48, 1.5}, {80, 2.0}, {120, 3.0}, {255, 6.0}}};
        return fraction(interpolate(points, static_cast<double>(*state.swrMeter)));
    }
    case Level::alc:
        // The radio's ALC zone ends at 120; past it the transmitter is overdriven.
        if (!state.alcMeter)
            return std::nullopt;
        // A reading of 60 gives 0.5, and everything from 120 up gives 1.0.
        return fraction(std::min(static_cast<double>(*state.alcMeter) / 120.0, 1.0));
    case Level::rfPowerMeter: {
        if (!state.powerMeter)
            return std::nullopt;
        // Full power is at 213, so higher readings exceed 1.0, up to 1.2. A reading of 178 gives
        // 0.75.
        constexpr std::array<std::array<double, 2>, 4> points{
            {{0, 0.0}, {143, 0.5}, {213, 1.0}, {255, 1.2}}};
        return fraction(interpolate(points, static_cast<double>(*state.powerMeter)));
    }
    case Level::preamp:
        if (!state.preamp)
            return std::nullopt;
        return whole(*state.preamp);
    case Level::att:
        if (!state.attenuator)
            return std::nullopt;
        return whole(*state.attenuator);
    case Level::agc: {
        // An unreported setting and one with no client number both end as no value.
        const auto agc = state.agc ? clientAGC(*state.agc) : std::nullopt;
        if (!agc)
            return std::nullopt;
        return whole(*agc);
    }
    default:
        // The front panel's levels, read through the radio's panel.
        return std::nullopt;
    }
}

std::string levelNames(bool settableOnly) {
    std::string text;
    for (const auto &entry : levels)
        if (!settableOnly || entry.isSettable)
            append(text, entry.name);
    return text;
}

std::optional<std::int64_t> clientAGC(std::int64_t radioAGC) {
    switch (radioAGC) {
    case 1:
        return 2; // fast
    case 2:
        return 5; // medium
    case 3:
        return 3; // slow
    default:
        return std::nullopt;
    }
}

// Searches clientAGC's own mapping, so the pairs are written down once: 5 gives 2, while 4 gives
// none. The call is qualified because the parameter hides the function's name.
std::optional<std::int64_t> radioAGC(std::int64_t clientAGC) {
    for (std::int64_t radio = 1; radio <= 3; ++radio)
        if (rigctl::clientAGC(radio) == clientAGC)
            return radio;
    return std::nullopt;
}

} // namespace orvane::rigctl
