#include "RigctlClientRadio.h"

#include "SharingAudioFactory.h"
#include "protocol/MorseText.h"
#include "protocol/TransmitCoverage.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace orvane {

RigctlRadio::KeyAnswer ClientRadio::key() {
    if (const auto answer = std::exchange(settled_, std::nullopt))
        return *answer;
    auto &radio = controller();
    if (radio.isTransmitRequested())
        return standing();
    // A program that keys again and again would otherwise transmit past the limit with a short
    // gap each time; it has to unkey first, as the operator has to let go of the button.
    if (radio.awaitsTransmitRelease())
        return KeyAnswer::refused;
    // The transmit button's own checks would refuse later and say why in the window; a client
    // is told at once, and the operator's window is left alone.
    // The mode and frequency are those keying puts on the air: the other VFO's with split on.
    // CW keys too, as through rigctld: the program sends the carrier itself.
    const auto mode = transmitModeCode(radio.state());
    const auto operating = mode && *mode >= 0 && *mode <= 0xFF
                               ? operatingMode(static_cast<std::uint8_t>(*mode))
                               : std::nullopt;
    const bool isCW = operating == OperatingMode::cw || operating == OperatingMode::cwR;
    if (!operating || (!canTransmitComputerAudio(*operating) && !isCW))
        return KeyAnswer::refused;
    const auto hertz = transmitFrequency(radio.state());
    if (hertz && !isTransmittable(radio.model(), *hertz))
        return KeyAnswer::refused;
    if (server_.audio_ != nullptr)
        server_.audio_->setProgramKeying(true);
    radio.startProgramTransmit();
    if (!radio.isTransmitRequested()) {
        if (server_.audio_ != nullptr)
            server_.audio_->setProgramKeying(false);
        return KeyAnswer::refused;
    }
    server_.keyedBy_ = &client_;
    return standing();
}

namespace {

struct PanelPlace {
    rigctl::Panel control;
    std::optional<RadioLevel> level;
    std::optional<RadioFunction> function;
    std::optional<std::int64_t> RadioState::*field;
};

constexpr std::array<PanelPlace, 19> panelPlaces{{
    {rigctl::Panel::squelch, RadioLevel::squelch, std::nullopt, &RadioState::squelch},
    {rigctl::Panel::noiseBlankerLevel, RadioLevel::noiseBlankerLevel, std::nullopt,
     &RadioState::noiseBlankerLevel},
    {rigctl::Panel::noiseReductionLevel, RadioLevel::noiseReductionLevel, std::nullopt,
     &RadioState::noiseReductionLevel},
    {rigctl::Panel::notchPosition, RadioLevel::notchPosition, std::nullopt,
     &RadioState::notchPosition},
    {rigctl::Panel::pbtInner, RadioLevel::pbtInner, std::nullopt, &RadioState::pbtInner},
    {rigctl::Panel::pbtOuter, RadioLevel::pbtOuter, std::nullopt, &RadioState::pbtOuter},
    {rigctl::Panel::micGain, RadioLevel::micGain, std::nullopt, &RadioState::micGain},
    {rigctl::Panel::compressorLevel, RadioLevel::compressorLevel, std::nullopt,
     &RadioState::compressorLevel},
    {rigctl::Panel::keySpeed, RadioLevel::keySpeed, std::nullopt, &RadioState::keySpeed},
    {rigctl::Panel::cwPitch, RadioLevel::cwPitch, std::nullopt, &RadioState::cwPitch},
    {rigctl::Panel::breakInDelay, RadioLevel::breakInDelay, std::nullopt,
     &RadioState::breakInDelay},
    {rigctl::Panel::noiseBlanker, std::nullopt, RadioFunction::noiseBlanker,
     &RadioState::noiseBlanker},
    {rigctl::Panel::noiseReduction, std::nullopt, RadioFunction::noiseReduction,
     &RadioState::noiseReduction},
    {rigctl::Panel::autoNotch, std::nullopt, RadioFunction::autoNotch, &RadioState::autoNotch},
    {rigctl::Panel::manualNotch, std::nullopt, RadioFunction::manualNotch,
     &RadioState::manualNotch},
    {rigctl::Panel::compressor, std::nullopt, RadioFunction::compressor, &RadioState::compressor},
    {rigctl::Panel::vox, std::nullopt, RadioFunction::vox, &RadioState::vox},
    {rigctl::Panel::breakIn, std::nullopt, RadioFunction::breakIn, &RadioState::breakIn},
    {rigctl::Panel::tuner, std::nullopt, RadioFunction::tuner, &RadioState::tuner},
}};

const PanelPlace &placeOf(rigctl::Panel control) {
    return *std::find_if(panelPlaces.begin(), panelPlaces.end(),
                         [control](const PanelPlace &place) { return place.control == control; });
}

} // namespace

std::optional<std::int64_t> ClientRadio::panel(rigctl::Panel control) const {
    return state().*(placeOf(control).field);
}

void ClientRadio::setPanel(rigctl::Panel control, std::int64_t value) {
    const auto &place = placeOf(control);
    if (place.level)
        controller().setLevel(*place.level, value, paced);
    else
        controller().setFunction(*place.function, value, paced);
}

/// Whether the radio would put its carrier on the air legally now: the frequency keying uses
/// within the model's transmit bands.
bool ClientRadio::transmitsHere() const {
    const auto hertz = transmitFrequency(state());
    return hertz && isTransmittable(model(), *hertz);
}

bool ClientRadio::startTuning() {
    // The tuner's cycle sends a carrier: the band check of a key holds for it too.
    if (!hasTuner() || !transmitsHere())
        return false;
    controller().startTuning();
    return true;
}

bool ClientRadio::sendMorse(std::string_view text) {
    // Refused here, the program is told; the controller's refusal would speak in the window.
    const auto mode = transmitModeCode(state());
    if ((mode != code(OperatingMode::cw) && mode != code(OperatingMode::cwR)) || !transmitsHere())
        return false;
    QString message;
    for (const char character : text) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
        if (!isMorseCharacter(upper))
            return false;
        message.append(QLatin1Char(upper));
    }
    controller().sendMorse(message);
    return true;
}

} // namespace orvane
