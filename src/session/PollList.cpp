/*
 * Chooses read requests from the last known radio state and the model; it sends nothing and keeps
 * nothing between calls. The answers feed the next choice: a switch read in one round updates the
 * state, and a later list then includes or drops the level that belongs to it. The controller
 * hands one list to the poll loop for each round of slow settings and the other for each cycle.
 */
#include "PollList.h"

#include "protocol/OperatingMode.h"

namespace orvane {

namespace {

// A value not read yet counts as off, and any value but zero as on, so this serves levels as well
// as switches.
bool isOn(const std::optional<std::int64_t> &value) {
    return value.value_or(0) != 0;
}

// Empty until a mode code is known, and also when the code maps to no mode.
std::optional<OperatingMode> modeOf(const RadioState &state) {
    return state.modeCode ? operatingMode(*state.modeCode) : std::nullopt;
}

bool isCW(OperatingMode mode) {
    return mode == OperatingMode::cw || mode == OperatingMode::cwR;
}

// The modes in which the microphone, the compressor and VOX act.
bool isVoice(OperatingMode mode) {
    // Defined by exclusion, so a mode added to the enum counts as voice unless it is named here.
    return !isCW(mode) && mode != OperatingMode::rtty && mode != OperatingMode::rttyR;
}

} // namespace

std::vector<CIVCommand> panelSettings(const RadioState &state, RadioModel model) {
    // These seven are asked for in every state. Three levels, four CW or voice reads and the tuner
    // can bring the list to 15, which with the loop's own ten makes a round of 25.
    std::vector<CIVCommand> list = {
        civ::readLevel(RadioLevel::squelch),
        civ::readFunction(RadioFunction::noiseBlanker),
        civ::readFunction(RadioFunction::noiseReduction),
        civ::readFunction(RadioFunction::autoNotch),
        civ::readFunction(RadioFunction::manualNotch),
        civ::readLevel(RadioLevel::pbtInner),
        civ::readLevel(RadioLevel::pbtOuter),
    };
    if (isOn(state.noiseBlanker))
        list.push_back(civ::readLevel(RadioLevel::noiseBlankerLevel));
    if (isOn(state.noiseReduction))
        list.push_back(civ::readLevel(RadioLevel::noiseReductionLevel));
    if (isOn(state.manualNotch))
        list.push_back(civ::readLevel(RadioLevel::notchPosition));
    if (const auto mode = modeOf(state)) {
        if (isCW(*mode)) {
            list.push_back(civ::readLevel(RadioLevel::keySpeed));
            list.push_back(civ::readLevel(RadioLevel::cwPitch));
            list.push_back(civ::readFunction(RadioFunction::breakIn));
            // The delay is semi break-in's; full break-in follows the key at once.
            if (state.breakIn == 1)
                list.push_back(civ::readLevel(RadioLevel::breakInDelay));
        } else if (isVoice(*mode)) {
            list.push_back(civ::readLevel(RadioLevel::micGain));
            list.push_back(civ::readFunction(RadioFunction::compressor));
            if (isOn(state.compressor))
                list.push_back(civ::readLevel(RadioLevel::compressorLevel));
            list.push_back(civ::readFunction(RadioFunction::vox));
        }
    }
    if (hasInternalTuner(model))
        list.push_back(civ::readFunction(RadioFunction::tuner));
    return list;
}

std::vector<CIVCommand> watchedReads(const RadioState &state, RadioModel model) {
    std::vector<CIVCommand> reads;
    if (state.isTransmitting) {
        if (isOn(state.compressor))
            reads.push_back(civ::readMeter(RadioMeter::compression));
    } else if (isOn(state.squelch)) {
        // Here the squelch is a level: at zero or unknown its status is not read.
        reads.push_back(civ::readSquelchStatus());
    }
    // Applies in both directions; once an answer reports another value, the tuner falls back to
    // one read a round.
    if (hasInternalTuner(model) && state.tuner == 2)
        reads.push_back(civ::readFunction(RadioFunction::tuner));
    return reads;
}

} // namespace orvane
