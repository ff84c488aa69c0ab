#include "RigctlValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvane::rigctl {

namespace {

// Mode bits of the capabilities block.
constexpr std::uint64_t modeAM = 1U << 0;
constexpr std::uint64_t modeCW = 1U << 1;
constexpr std::uint64_t modeUSB = 1U << 2;
constexpr std::uint64_t modeLSB = 1U << 3;
constexpr std::uint64_t modeRTTY = 1U << 4;
constexpr std::uint64_t modeFM = 1U << 5;
constexpr std::uint64_t modeWFM = 1U << 6;
constexpr std::uint64_t modeCWR = 1U << 7;
constexpr std::uint64_t modeRTTYR = 1U << 8;
constexpr std::uint64_t modePKTLSB = 1U << 10;
constexpr std::uint64_t modePKTUSB = 1U << 11;
constexpr std::uint64_t modePKTFM = 1U << 12;
constexpr std::uint64_t allModes = modeAM | modeCW | modeUSB | modeLSB | modeRTTY | modeFM |
                                   modeWFM | modeCWR | modeRTTYR | modePKTLSB | modePKTUSB |
                                   modePKTFM;

struct ModeName {
    std::string_view name;
    ClientMode mode;
};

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

constexpr std::array<std::int64_t, 3> fmWidths = {15'000, 10'000, 7'000};

struct LevelInfo {
    Level level;
    std::string_view name;
    std::uint64_t bit;
    bool isSettable;
};

constexpr std::array<LevelInfo, 10> levels{{
    {Level::preamp, "PREAMP", std::uint64_t{1} << 0, true},
    {Level::att, "ATT", std::uint64_t{1} << 1, true},
    {Level::af, "AF", std::uint64_t{1} << 3, true},
    {Level::rf, "RF", std::uint64_t{1} << 4, true},
    {Level::rfPower, "RFPOWER", std::uint64_t{1} << 12, true},
    {Level::agc, "AGC", std::uint64_t{1} << 17, true},
    {Level::swr, "SWR", std::uint64_t{1} << 28, false},
    {Level::alc, "ALC", std::uint64_t{1} << 29, false},
    {Level::strength, "STRENGTH", std::uint64_t{1} << 30, false},
    {Level::rfPowerMeter, "RFPOWER_METER", std::uint64_t{1} << 32, false},
}};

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
    if (x <= points.front()[0])
        return points.front()[1];
    for (std::size_t i = 1; i < n; ++i)
        if (x <= points[i][0]) {
            const auto [x0, y0] = points[i - 1];
            const auto [x1, y1] = points[i];
            return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
        }
    return points.back()[1];
}

/// The S-meter's 0...255 scale in dB relative to S9: S0 at 0, S9 at 120, S9+60 at 241.
std::int64_t strengthDB(std::int64_t reading) {
    const auto v = static_cast<double>(reading);
    const double db = v <= 120 ? v / 120.0 * 54.0 - 54.0 : (v - 120.0) / 121.0 * 60.0;
    return static_cast<std::int64_t>(std::lround(db));
}

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t levelBits(bool settableOnly) {
    std::uint64_t bits = 0;
    for (const auto &entry : levels)
        if (!settableOnly || entry.isSettable)
            bits |= entry.bit;
    return bits;
}

std::string attenuatorList(RadioModel model) {
    std::string text;
    for (const auto step : attenuatorSteps(model))
        if (step != 0)
            append(text, std::to_string(step));
    return text;
}

std::string preampList() {
    std::string text;
    for (const auto &choice : preampChoices())
        if (choice.value != 0)
            append(text, std::to_string(choice.value));
    return text;
}

} // namespace

std::optional<ClientMode> clientMode(std::string_view name) {
    for (const auto &entry : modeNames)
        if (entry.name == name)
            return entry.mode;
    return std::nullopt;
}

std::optional<std::string_view> clientModeName(const RadioState &state) {
    if (!state.modeCode)
        return std::nullopt;
    const auto mode = operatingMode(*state.modeCode);
    if (!mode)
        return std::nullopt;
    if (*mode == OperatingMode::dv)
        return "DSTAR";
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

std::optional<std::string> levelText(Level level, const RadioState &state) {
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
        constexpr std::array<std::array<double, 2>, 5> points{
            {{0, 1.0}, {48, 1.5}, {80, 2.0}, {120, 3.0}, {255, 6.0}}};
        return fraction(interpolate(points, static_cast<double>(*state.swrMeter)));
    }
    case Level::alc:
        // The radio's ALC zone ends at 120; past it the transmitter is overdriven.
        if (!state.alcMeter)
            return std::nullopt;
        return fraction(std::min(static_cast<double>(*state.alcMeter) / 120.0, 1.0));
    case Level::rfPowerMeter: {
        if (!state.powerMeter)
            return std::nullopt;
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
        const auto agc = state.agc ? clientAGC(*state.agc) : std::nullopt;
        if (!agc)
            return std::nullopt;
        return whole(*agc);
    }
    }
    return std::nullopt;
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

std::optional<std::int64_t> radioAGC(std::int64_t clientAGC) {
    for (std::int64_t radio = 1; radio <= 3; ++radio)
        if (rigctl::clientAGC(radio) == clientAGC)
            return radio;
    return std::nullopt;
}

std::string dumpState(RadioModel model) {
    const auto lowest = std::to_string(minimumFrequency) + ".000000";
    const auto highest = std::to_string(maximumFrequency(model)) + ".000000";
    const auto milliwatts = std::to_string(maximumPowerWatts(model) * 1000);
    const auto modes = hex(allModes);
    const auto txModes = hex(allModes & ~modeWFM);
    std::string text;
    const auto line = [&text](const std::string &value) { text += value + "\n"; };
    line("0"); // protocol version
    line("2"); // the network model
    line("0"); // ITU region, unused
    line(lowest + " " + highest + " " + modes + " -1 -1 0x1 0x1");
    line("0 0 0 0 0 0 0");
    line(lowest + " " + highest + " " + txModes + " 1000 " + milliwatts + " 0x1 0x1");
    line("0 0 0 0 0 0 0");
    line(modes + " 1");
    line("0 0");
    line(hex(modeUSB | modeLSB | modePKTUSB | modePKTLSB) + " 2400");
    line(hex(modeUSB | modeLSB | modePKTUSB | modePKTLSB) + " 1800");
    line(hex(modeUSB | modeLSB | modePKTUSB | modePKTLSB) + " 3000");
    line(hex(modeCW | modeCWR | modeRTTY | modeRTTYR) + " 500");
    line(hex(modeCW | modeCWR | modeRTTY | modeRTTYR) + " 250");
    line(hex(modeCW | modeCWR | modeRTTY | modeRTTYR) + " 1200");
    line(hex(modeAM) + " 6000");
    line(hex(modeFM | modePKTFM) + " 15000");
    line(hex(modeFM | modePKTFM) + " 10000");
    line(hex(modeFM | modePKTFM) + " 7000");
    line(hex(modeWFM) + " 180000");
    line("0 0");
    line("0"); // most RIT
    line("0"); // most XIT
    line("0"); // most IF shift
    line("0"); // announcements
    line(preampList());
    line(attenuatorList(model));
    line("0x0"); // functions read
    line("0x0"); // functions set
    line(hex(levelBits(false)));
    line(hex(levelBits(true)));
    line("0x0"); // parameters read
    line("0x0"); // parameters set
    return text;
}

std::string dumpCaps(RadioModel model) {
    std::string text;
    text += "Caps dump for model: 2\n";
    text += "Model name:\tOrvane " + std::string(rawValue(model)) + "\n";
    text += "Mfg name:\tIcom\n";
    text += "Rig type:\tTransceiver\n";
    text += "PTT type:\tRig capable\n";
    text += "Frequency range:\t" + std::to_string(minimumFrequency) + " - " +
            std::to_string(maximumFrequency(model)) + " Hz\n";
    std::string modes;
    for (const auto &entry : modeNames)
        modes += std::string(entry.name) + " ";
    text += "Mode list:\t" + modes + "\n";
    text += "VFO list:\tVFOA\n";
    text += "Get level:\t" + levelNames(false) + "\n";
    text += "Set level:\t" + levelNames(true) + "\n";
    text += "Preamp:\t" + preampList() + "\n";
    text += "Attenuator:\t" + attenuatorList(model) + "\n";
    text += "Can set Frequency:\tY\nCan get Frequency:\tY\n";
    text += "Can set Mode:\tY\nCan get Mode:\tY\n";
    text += "Can set PTT:\tY\nCan get PTT:\tY\n";
    text += "Can set VFO:\tY\nCan get VFO:\tY\n";
    return text;
}

} // namespace orvane::rigctl
