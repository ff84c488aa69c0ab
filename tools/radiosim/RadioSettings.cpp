/*
 * Keeps the radio's settings and decides which values a model accepts. The live values of the
 * selected VFO are in state_, and setters write only there; the stored copy in receivers_ is
 * refreshed by storeVfo() and can be out of date in between. Every change of VFO or receiver
 * therefore stores first, switches, and then loads. Filter widths are kept apart from the VFOs, by
 * mode and filter, and must be recalled whenever either changes. Setters that return false have
 * changed nothing.
 */
#include "RadioSettings.h"

#include "RadioCoverage.h"

#include <algorithm>
#include <utility>

namespace orvane::sim {

namespace {

// Factory widths by filter 1, 2, 3 as width indices: SSB 3.0, 2.4, 1.8 kHz; CW 1.2 kHz, 500 and
// 250 Hz; RTTY 2.4 kHz, 500 and 250 Hz; AM 9, 6 and 3 kHz.
std::array<std::optional<std::int64_t>, 3> factoryWidths(OperatingMode mode) {
    switch (mode) {
    case OperatingMode::lsb:
    case OperatingMode::usb:
        return {34, 28, 22};
    case OperatingMode::cw:
    case OperatingMode::cwR:
        return {16, 9, 4};
    case OperatingMode::rtty:
    case OperatingMode::rttyR:
        return {28, 9, 4};
    case OperatingMode::am:
        return {44, 29, 14};
    // These modes have no width to choose. Their empty entries leave filterWidthIndex unset, which
    // is how a reader can tell.
    case OperatingMode::fm:
    case OperatingMode::wfm:
    case OperatingMode::dv:
        return {};
    }
    return {};
}

bool offers(RadioModel model, OperatingMode mode) {
    const auto modes = offeredModes(model);
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool validFilter(std::int64_t filter) {
    return filter >= 1 && filter <= 3;
}

// The state's member behind a front-panel level or switch; a template so that a const state
// yields a pointer to const.
template <typename State>
auto panelField(State &state, RadioStateField field) -> decltype(&state.squelch) {
    using F = RadioStateField;
    // Reading and writing panel values both go through this one mapping. A field newly added to
    // the level or function tables needs a case here, or it would end up at the squelch.
    switch (field) {
    case F::squelch:
        return &state.squelch;
    case F::noiseReductionLevel:
        return &state.noiseReductionLevel;
    case F::noiseBlankerLevel:
        return &state.noiseBlankerLevel;
    case F::notchPosition:
        return &state.notchPosition;
    case F::pbtInner:
        return &state.pbtInner;
    case F::pbtOuter:
        return &state.pbtOuter;
    case F::micGain:
        return &state.micGain;
    case F::compressorLevel:
        return &state.compressorLevel;
    case F::keySpeed:
        return &state.keySpeed;
    case F::cwPitch:
        return &state.cwPitch;
    case F::breakInDelay:
        return &state.breakInDelay;
    case F::noiseBlanker:
        return &state.noiseBlanker;
    case F::noiseReduction:
        return &state.noiseReduction;
    case F::autoNotch:
        return &state.autoNotch;
    case F::manualNotch:
        return &state.manualNotch;
    case F::compressor:
        return &state.compressor;
    case F::vox:
        return &state.vox;
    case F::breakIn:
        return &state.breakIn;
    case F::tuner:
        return &state.tuner;
    default:
        return &state.squelch; // every caller names a front-panel field
    }
}

} // namespace

RadioSettings::RadioSettings(RadioModel model, std::int64_t frequency)
    : model_(model) {
    // The widths must be in place before recallWidth() looks one up further down.
    for (const auto mode : allOperatingModes)
        widths_[modeSlot(mode)] = factoryWidths(mode);
    // A start frequency the model cannot receive is moved to the nearest one it can, so the state
    // begins valid.
    state_.frequency = nearestReceivable(model, frequency);
    // Judged by the adjusted frequency: 7 074 000 Hz starts in LSB, 14 074 000 Hz in USB.
    state_.modeCode =
        code(*state_.frequency >= 10'000'000 ? OperatingMode::usb : OperatingMode::lsb);
    state_.filter = 1;
    state_.dataMode = 0;
    state_.powerLevel = 128;
    state_.afGain = 100;
    state_.rfGain = 255;
    state_.preamp = 0;
    state_.attenuator = 0;
    state_.agc = 2;
    state_.split = false;
    state_.isTransmitting = false;
    // The front panel as a radio leaves the factory, near enough: every switch off except
    // semi break-in, the levels at their middle, the keyer at 20 wpm with a 600 Hz pitch.
    state_.squelch = 0;
    state_.noiseReductionLevel = 128;
    state_.noiseBlankerLevel = 128;
    state_.notchPosition = 128;
    state_.pbtInner = pbtCentre;
    state_.pbtOuter = pbtCentre;
    state_.micGain = 128;
    state_.compressorLevel = 128;
    state_.keySpeed = keySpeedLevel(20);
    state_.cwPitch = cwPitchLevel(600);
    state_.breakInDelay = 128;
    // Zeroes every switch, so the exceptions for break-in and the tuner have to follow it.
    for (const auto function : radioFunctions)
        *stateField(function) = 0;
    state_.breakIn = 1;
    // An empty value marks the tuner as absent: function() then returns nothing and setFunction()
    // refuses.
    if (!hasInternalTuner(model))
        state_.tuner.reset();
    setPanelMeters(true, 0);
    setMeters(0, 0, 0, 0);
    recallWidth();
    // Stores the finished state as the first VFO, which is then copied to both VFOs of every
    // receiver.
    storeVfo();
    for (auto &receiver : receivers_)
        receiver.vfos = {receivers_[0].vfos[0], receivers_[0].vfos[0]};
}

OperatingMode RadioSettings::mode() const {
    // The mode code only ever holds codes of offered modes.
    return *operatingMode(*state_.modeCode);
}

bool RadioSettings::setFrequency(std::int64_t frequency) {
    if (!receives(model_, frequency))
        return false;
    state_.frequency = frequency;
    return true;
}

bool RadioSettings::setMode(std::uint8_t modeCode, std::optional<std::int64_t> filter) {
    const auto mode = operatingMode(modeCode);
    // All tests come before the first write, so a valid mode with a bad filter changes neither.
    if (!mode || !offers(model_, *mode) || (filter && !validFilter(*filter)))
        return false;
    state_.modeCode = modeCode;
    if (filter)
        state_.filter = *filter;
    // Data mode cannot outlive a change to a mode that does not support it. Going back to the
    // earlier mode does not switch it on again.
    if (!canTransmitComputerAudio(*mode))
        state_.dataMode = 0;
    recallWidth();
    return true;
}

bool RadioSettings::setFilterWidthIndex(std::int64_t index) {
    const auto range = widthIndexRange(mode());
    if (!range || index < range->lowest || index > range->highest)
        return false;
    // Filters count from 1 and the table from 0. The width goes into the table as well as the
    // state, so it comes back when this mode and filter are next used, on whichever VFO.
    widths_[modeSlot(mode())][static_cast<std::size_t>(*state_.filter - 1)] = index;
    state_.filterWidthIndex = index;
    return true;
}

bool RadioSettings::setDataMode(std::int64_t value, std::optional<std::int64_t> filter) {
    const auto choices = dataModeChoices(model_);
    const bool offered =
        std::any_of(choices.begin(), choices.end(),
                    [&](const LevelChoice &choice) { return choice.value == value; });
    // Off is accepted in any mode; other values need a mode that can transmit computer audio.
    if (!offered || (value != 0 && !canTransmitComputerAudio(mode())))
        return false;
    if (filter && *filter != 0 && !validFilter(*filter))
        return false;
    state_.dataMode = value;
    // A filter of 0 means no choice was made, so the filter and its width stay.
    if (filter && *filter != 0) {
        state_.filter = *filter;
        recallWidth();
    }
    return true;
}

bool RadioSettings::setLevel(std::uint8_t subCommand, std::int64_t value) {
    if (value < 0 || value > 255)
        return false;
    switch (subCommand) {
    case 0x01:
        state_.afGain = value;
        return true;
    case 0x02:
        state_.rfGain = value;
        return true;
    case 0x0A:
        state_.powerLevel = value;
        return true;
    case 0x03:
        break;
    default:
        // The remaining levels are found by the level table; a sub-command missing there is
        // refused.
        if (const auto level = levelOfSubCommand(subCommand)) {
            *stateField(levelCode(*level).field) = value;
            return true;
        }
        return false;
    }
    // Squelch belongs to the receiver, not to a VFO. The state holds a copy for the selected
    // receiver, so both are written.
    receivers_[receiver_].squelch = value;
    state_.squelch = value;
    return true;
}

std::optional<std::int64_t> RadioSettings::level(std::uint8_t subCommand) const {
    switch (subCommand) {
    case 0x01:
        return state_.afGain;
    case 0x02:
        return state_.rfGain;
    case 0x03:
        return receivers_[receiver_].squelch;
    case 0x0A:
        return state_.powerLevel;
    default:
        if (const auto level = levelOfSubCommand(subCommand))
            return *panelField(state_, levelCode(*level).field);
        return std::nullopt;
    }
}

bool RadioSettings::setFunction(RadioFunction function, std::int64_t value) {
    // The parameter hides the method of the same name, hence this->. A function with no value is
    // one the model lacks, and it cannot be set.
    if (!this->function(function) || value < 0 || value > functionCode(function).highest)
        return false;
    *stateField(function) = value;
    return true;
}

std::optional<std::int64_t> RadioSettings::function(RadioFunction function) const {
    return *panelField(state_, functionCode(function).field);
}

void RadioSettings::setPanelMeters(bool squelchOpen, std::int64_t compression) {
    state_.squelchOpen = squelchOpen ? 1 : 0;
    state_.compressionMeter = compression;
}

std::optional<std::int64_t> *RadioSettings::stateField(RadioFunction function) {
    return stateField(functionCode(function).field);
}

std::optional<std::int64_t> *RadioSettings::stateField(RadioStateField field) {
    return panelField(state_, field);
}

bool RadioSettings::setPreamp(std::int64_t value) {
    if (value < 0 || value > 2)
        return false;
    state_.preamp = value;
    return true;
}

bool RadioSettings::setAgc(std::int64_t value) {
    if (value < 1 || value > 3)
        return false;
    state_.agc = value;
    return true;
}

bool RadioSettings::setAttenuator(std::int64_t decibels) {
    const auto steps = attenuatorSteps(model_);
    // Only an exact step of the model is taken; a value between two steps is refused, not rounded.
    if (std::find(steps.begin(), steps.end(), decibels) == steps.end())
        return false;
    state_.attenuator = decibels;
    return true;
}

void RadioSettings::setMeters(std::int64_t sMeter, std::int64_t power, std::int64_t swr,
                              std::int64_t alc) {
    state_.sMeter = sMeter;
    state_.powerMeter = power;
    state_.swrMeter = swr;
    state_.alcMeter = alc;
}

void RadioSettings::selectVfo(std::size_t vfo) {
    // Saves the live values under the old selection. After the switch they would overwrite the VFO
    // being selected.
    storeVfo();
    receivers_[receiver_].selected = vfo == 0 ? 0 : 1;
    loadVfo();
}

void RadioSettings::equalizeVfos() {
    // The selected VFO's stored copy may be out of date, so it is refreshed before it is copied.
    storeVfo();
    auto &receiver = receivers_[receiver_];
    receiver.vfos[1 - receiver.selected] = receiver.vfos[receiver.selected];
}

void RadioSettings::exchangeVfos() {
    swapVfos();
}

bool RadioSettings::selectReceiver(std::size_t receiver) {
    // A radio with one receiver has no main/sub selection to make.
    if (receiverCount() < 2 || receiver >= receiverCount())
        return false;
    storeVfo();
    receiver_ = receiver;
    loadVfo();
    // Loading a VFO does not bring the squelch along, so the new receiver's value is copied
    // separately.
    state_.squelch = receivers_[receiver_].squelch;
    return true;
}

std::size_t RadioSettings::receiverCount() const {
    return model_ == RadioModel::ic7760 ? 2 : 1;
}

RadioSettings::Vfo RadioSettings::vfo(bool unselected) const {
    const auto &receiver = receivers_[receiver_];
    // The unselected VFO exists only as a stored copy, while the selected one is read from the
    // live state.
    if (unselected)
        return receiver.vfos[1 - receiver.selected];
    return {*state_.frequency, *state_.modeCode, *state_.filter, *state_.dataMode};
}

void RadioSettings::storeVfo() {
    auto &receiver = receivers_[receiver_];
    receiver.vfos[receiver.selected] = vfo(false);
}

void RadioSettings::loadVfo() {
    const auto &receiver = receivers_[receiver_];
    const auto &vfo = receiver.vfos[receiver.selected];
    state_.frequency = vfo.frequency;
    state_.modeCode = vfo.modeCode;
    state_.filter = vfo.filter;
    state_.dataMode = vfo.dataMode;
    // The mode or filter may have changed with the VFO, so the width shown has to follow.
    recallWidth();
}

void RadioSettings::swapVfos() {
    // The contents change places and the selection stays: with A selected on 7 MHz and B on 14
    // MHz, A remains selected and is now on 14 MHz.
    storeVfo();
    auto &vfos = receivers_[receiver_].vfos;
    std::swap(vfos[0], vfos[1]);
    loadVfo();
}

void RadioSettings::recallWidth() {
    // Needs a filter from 1 to 3, which the setters ensure, and a mode code already set.
    state_.filterWidthIndex =
        widths_[modeSlot(mode())][static_cast<std::size_t>(*state_.filter - 1)];
}

std::size_t RadioSettings::modeSlot(OperatingMode mode) {
    // The slot is the mode's position in allOperatingModes, the same order in which the
    // constructor fills the widths.
    for (std::size_t slot = 0; slot < allOperatingModes.size(); ++slot) {
        if (allOperatingModes[slot] == mode)
            return slot;
    }
    return 0;
}

} // namespace orvane::sim
