#include "RadioController.h"

#include "protocol/OperatingMode.h"

namespace orvane {

CivMultiplexer::KeyStart RadioController::civClientKey() {
    using Answer = CivMultiplexer::KeyAnswer;
    if (transmit_.isRequested())
        return {civKeyState(), false};
    // The same rules as a rigctl program's key: after the watchdog ended a key, the next waits
    // for an unkey, and only a mode that carries the computer's audio may be keyed.
    if (transmit_.awaitsRelease())
        return {Answer::refused, false};
    const auto &mode = state_.modeCode;
    const auto operating = mode ? operatingMode(*mode) : std::nullopt;
    if (!status_.isConnected() || !operating || !canTransmitComputerAudio(*operating))
        return {Answer::refused, false};
    if (programKeyAudio_)
        programKeyAudio_(true);
    startProgramTransmit();
    if (!transmit_.isRequested()) {
        if (programKeyAudio_)
            programKeyAudio_(false);
        return {Answer::refused, false};
    }
    return {civKeyState(), true};
}

CivMultiplexer::KeyAnswer RadioController::civKeyState() const {
    if (transmit_.isConfirmed())
        return CivMultiplexer::KeyAnswer::accepted;
    return transmit_.isRequested() ? CivMultiplexer::KeyAnswer::pending
                                   : CivMultiplexer::KeyAnswer::refused;
}

} // namespace orvane
