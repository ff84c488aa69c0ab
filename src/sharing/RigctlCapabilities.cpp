/*
 * Builds two descriptions of the radio for Hamlib clients: dumpState gives the block a client
 * program parses, dumpCaps the labelled list a person reads. Both are put together afresh from the
 * model, the tuner flag and the shared tables of steps, levels and functions, and keep no state
 * between calls. The block is read by position up to its key=value lines, so its order is part of
 * the format. Limits that stand in both texts, such as the RIT range, are written out twice and
 * have to be changed together.
 */
#include "RigctlValues.h"

#include "protocol/TransmitCoverage.h"

#include <algorithm>
#include <cstdio>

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
// Bit 9 stays clear, so allModes comes to 0x1DFF and not 0x1FFF.
constexpr std::uint64_t modePKTLSB = 1U << 10;
constexpr std::uint64_t modePKTUSB = 1U << 11;
constexpr std::uint64_t modePKTFM = 1U << 12;
constexpr std::uint64_t allModes = modeAM | modeCW | modeUSB | modeLSB | modeRTTY | modeFM |
                                   modeWFM | modeCWR | modeRTTYR | modePKTLSB | modePKTUSB |
                                   modePKTFM;

// The VFO operations' bits.
constexpr std::uint64_t opCopy = std::uint64_t{1} << 0;
constexpr std::uint64_t opExchange = std::uint64_t{1} << 1;
constexpr std::uint64_t opTune = std::uint64_t{1} << 11;
constexpr std::uint64_t opToggle = std::uint64_t{1} << 12;

/// Adds a word to a space-separated list.
void append(std::string &list, std::string_view word) {
    // The space goes before a word only when one is there already, so the list never starts or
    // ends with one.
    if (!list.empty())
        list.push_back(' ');
    list.append(word);
}

// The cast makes the argument fit %llx whatever type std::uint64_t is here. The longest result, 0x
// and 16 digits, fits the buffer with its closing null.
std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string attenuatorList(RadioModel model) {
    std::string text;
    // Zero means no attenuation and is not listed as a step: 0, 10 and 20 would give "10 20".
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

// Every value goes through `line`, and the lines up to the parameter masks are known by their
// place alone: one added or dropped there shifts the meaning of all that follow.
std::string dumpState(RadioModel model, bool hasTuner) {
    // The fraction is added as text, so no hertz is lost to rounding: 7000000 becomes
    // 7000000.000000.
    const auto hertz = [](std::int64_t value) { return std::to_string(value) + ".000000"; };
    const auto milliwatts = maximumPowerWatts(model) * 1000;
    const auto offered = offeredModes(model);
    const bool hasWFM =
        std::find(offered.begin(), offered.end(), OperatingMode::wfm) != offered.end();
    // Without wideband FM the mask is 0x1DBF instead of 0x1DFF. Transmit ranges leave WFM out even
    // when the model receives it.
    const auto modes = hex(hasWFM ? allModes : allModes & ~modeWFM);
    // AM carries a quarter of the power; the radio's lowest setting is a fiftieth of its most.
    const auto voiceModes = hex(allModes & ~modeWFM & ~modeAM);
    std::string text;
    const auto line = [&text](const std::string &value) { text += value + "\n"; };
    const std::string vfos = "0x3"; // VFO A and B
    line("1");                      // protocol version
    line("2");                      // the network model
    line("0");                      // ITU region, unused
    line(hertz(minimumFrequency) + " " + hertz(maximumFrequency(model)) + " " + modes + " -1 -1 " +
         vfos + " 0x1");
    // Seven zeros, one for each field of a range row, end the receive ranges; the transmit ranges
    // below end the same way.
    line("0 0 0 0 0 0 0");
    // Where keying is allowed, the same ranges the transmit checks use.
    const auto transmitting = transmitRanges(model);
    for (const auto &range : transmitting)
        line(hertz(range.lower) + " " + hertz(range.upper) + " " + voiceModes + " " +
             std::to_string(milliwatts / 50) + " " + std::to_string(milliwatts) + " " + vfos +
             " 0x1");
    // AM has rows of its own because its power differs. At 100 W the rows above say 2000 to 100000
    // mW and these say 500 to 25000.
    for (const auto &range : transmitting)
        line(hertz(range.lower) + " " + hertz(range.upper) + " " + hex(modeAM) + " " +
             std::to_string(milliwatts / 200) + " " + std::to_string(milliwatts / 4) + " " + vfos +
             " 0x1");
    line("0 0 0 0 0 0 0");
    for (const int step : {1, 10, 100, 1000, 5000, 9000, 10000, 12500, 25000})
        line(modes + " " + std::to_string(step));
    line("0 0");
    // Order counts within a group of modes: Hamlib takes the first width as the normal one and
    // finds narrow and wide by comparing with it. So 2400 is normal, 1800 narrow and 3000 wide.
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
    line("9999"); // most RIT, Hz
    line("9999"); // most XIT
    line("0");    // most IF shift
    line("0");    // announcements
    // With nothing to list this is an empty line, which still has to be sent to hold its place.
    line(preampList());
    line(attenuatorList(model));
    line(hex(functionMask(hasTuner))); // functions read
    line(hex(functionMask(hasTuner))); // functions set
    // False asks for the levels that can be read, true for those that can be set.
    line(hex(levelMask(false)));
    line(hex(levelMask(true)));
    line("0x0"); // parameters read
    line("0x0"); // parameters set
    // From here each line names its own key, up to "done". The operations come to 0x1003, or
    // 0x1803 with a tuner.
    line("vfo_ops=" + hex(opCopy | opExchange | opToggle | (hasTuner ? opTune : 0)));
    line("ptt_type=0x1"); // the radio keys on command
    // Commands name no VFO (\chk_vfo says 0) and act on the selected VFO. Hamlib's client
    // then reads the other VFO by selecting it and back, which shows on the radio; told the
    // VFOs were targetable it would answer a split read with the selected VFO's frequency.
    line("targetable_vfo=0x0");
    line("has_set_vfo=1");
    line("has_get_vfo=1");
    line("has_set_freq=1");
    line("has_get_freq=1");
    line("has_set_conf=0");
    line("has_get_conf=0");
    line("has_power2mW=0");
    line("has_mW2power=0");
    line("timeout=1000");
    line("rig_model=2");
    line("agc_levels=2=FAST 5=MEDIUM 3=SLOW");
    line("done");
    return text;
}

std::string dumpCaps(RadioModel model, bool hasTuner) {
    std::string text;
    text += "Caps dump for model: 2\n";
    text += "Model name:\tOrvane " + std::string(rawValue(model)) + "\n";
    text += "Mfg name:\tIcom\n";
    text += "Rig type:\tTransceiver\n";
    text += "PTT type:\tRig capable\n";
    text += "Frequency range:\t" + std::to_string(minimumFrequency) + " - " +
            std::to_string(maximumFrequency(model)) + " Hz\n";
    text += "Mode list:\t" + modeList() + "\n";
    text += "VFO list:\tVFOA VFOB\n";
    text += "Get level:\t" + levelNames(false) + "\n";
    text += "Set level:\t" + levelNames(true) + "\n";
    // One list serves for reading and setting, as the same mask does in dumpState.
    const auto switches = functionNames(hasTuner);
    text += "Get functions:\t" + switches + "\n";
    text += "Set functions:\t" + switches + "\n";
    text += "Max RIT:\t-9.999kHz/+9.999kHz\nMax XIT:\t-9.999kHz/+9.999kHz\n";
    text += "Preamp:\t" + preampList() + "\n";
    text += "Attenuator:\t" + attenuatorList(model) + "\n";
    text += "Can set Frequency:\tY\nCan get Frequency:\tY\n";
    text += "Can set Mode:\tY\nCan get Mode:\tY\n";
    text += "Can set PTT:\tY\nCan get PTT:\tY\n";
    text += "Can set VFO:\tY\nCan get VFO:\tY\n";
    text += "Can set Split Freq:\tY\nCan get Split Freq:\tY\n";
    text += "Can set Split Mode:\tY\nCan get Split Mode:\tY\n";
    text += "Can set Split VFO:\tY\nCan get Split VFO:\tY\n";
    text += "Can set RIT:\tY\nCan get RIT:\tY\nCan set XIT:\tY\nCan get XIT:\tY\n";
    text += "Can send Morse:\tY\nCan stop Morse:\tY\n";
    return text;
}

} // namespace orvane::rigctl
