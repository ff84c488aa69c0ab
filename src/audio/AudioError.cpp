/*
 * Turns audio errors into full sentences for the user. AudioError forwards the request to
 * whichever of its two error types it holds.
 */
#include "AudioError.h"

#include <pulse/error.h>

namespace orvane {

std::string ReceiveAudioError::description() const {
    switch (kind_) {
    case Kind::noRadioAudioDevice:
        return "No radio USB audio device was found. Choose one in Settings \u203A Audio.";
    case Kind::microphoneAccessDenied:
        return "Audio input access is needed to hear the radio over USB. Allow it in System "
               "Settings \u203A Privacy & Security \u203A Microphone.";
    case Kind::unusableFormat:
        return "The radio's USB audio device reported an unusable audio format.";
    }
    // Reached only when kind_ is outside the enumerators; a new Kind without its own case would
    // yield an empty text here.
    return {};
}

AudioPlatformError::AudioPlatformError(std::string stage, int status, bool isNotResponding)
    : stage_(std::move(stage))
    , status_(status)
    , isNotResponding_(isNotResponding) {}

std::string AudioPlatformError::description() const {
    std::string text = "Couldn't " + stage_ + " (error " + std::to_string(status_);
    // pa_strerror takes the positive code, while the printed number keeps its sign: -5 gives
    // "(error -5: No such entity)", and 0 gives just "(error 0)".
    if (status_ != 0)
        text += std::string(": ") + pa_strerror(status_ < 0 ? -status_ : status_);
    return text + ").";
}

std::string AudioError::description() const {
    return std::visit([](const auto &error) { return error.description(); }, error_);
}

} // namespace orvane
