/*
 * Maps each front-panel switch to its command bytes, state field and highest value, and maps
 * command bytes back to the switch. The way back has no table of its own: it asks functionCode
 * about each entry of radioFunctions, so a new switch must be in both the enum's case list and
 * that array to be found.
 */
#include "RadioFunction.h"

#include "CIVCommandCodes.h"

namespace orvane {

// The one place that pairs a function with its bytes, as levelCode does for the levels.
FunctionCode functionCode(RadioFunction function) {
    using F = RadioStateField;
    switch (function) {
    case RadioFunction::noiseBlanker:
        return {civcode::function, civcode::functionNoiseBlanker, F::noiseBlanker, 1};
    case RadioFunction::noiseReduction:
        return {civcode::function, civcode::functionNoiseReduction, F::noiseReduction, 1};
    case RadioFunction::autoNotch:
        return {civcode::function, civcode::functionAutoNotch, F::autoNotch, 1};
    case RadioFunction::manualNotch:
        return {civcode::function, civcode::functionManualNotch, F::manualNotch, 1};
    case RadioFunction::compressor:
        return {civcode::function, civcode::functionCompressor, F::compressor, 1};
    case RadioFunction::vox:
        return {civcode::function, civcode::functionVOX, F::vox, 1};
    case RadioFunction::breakIn:
        return {civcode::function, civcode::functionBreakIn, F::breakIn, 2};
    case RadioFunction::tuner:
        return {civcode::transmit, civcode::transmitTuner, F::tuner, 2};
    }
    // Reached only by a value that is no named enumerator; the function must still return
    // something.
    return {civcode::function, civcode::functionNoiseBlanker, F::noiseBlanker, 1};
}

std::optional<RadioFunction> functionOfCode(std::uint8_t command, std::uint8_t subCommand) {
    for (const auto function : radioFunctions) {
        const auto code = functionCode(function);
        // Both bytes must match, since the tuner sits under a different command from the rest and
        // a sub-command alone does not identify a switch.
        if (code.command == command && code.subCommand == subCommand)
            return function;
    }
    return std::nullopt;
}

} // namespace orvane
