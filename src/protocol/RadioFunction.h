#pragma once

#include "RadioState.h"

#include <cstdint>
#include <optional>

namespace orvane {

/// The radio's front-panel switches that the windows and other programs set by name. Each is a
/// small choice: 0 off and 1 on, except break-in (0 off, 1 semi, 2 full) and the antenna tuner
/// (0 off, 1 on, 2 tuning; a set of 2 starts a tune).
enum class RadioFunction {
    noiseBlanker,
    noiseReduction,
    autoNotch,
    manualNotch,
    compressor,
    vox,
    breakIn,
    tuner
};

/// Every function, for code that goes through all of them.
inline constexpr RadioFunction radioFunctions[] = {
    RadioFunction::noiseBlanker, RadioFunction::noiseReduction, RadioFunction::autoNotch,
    RadioFunction::manualNotch,  RadioFunction::compressor,     RadioFunction::vox,
    RadioFunction::breakIn,      RadioFunction::tuner};

/// Where a function lives: the CI-V command and sub-command that read and set it (16 xx, and
/// 1C 01 for the tuner), the state field its value fills, and its highest value.
struct FunctionCode {
    std::uint8_t command = 0;
    std::uint8_t subCommand = 0;
    RadioStateField field = RadioStateField::noiseBlanker;
    std::int64_t highest = 1;

    bool operator==(const FunctionCode &) const = default;
};

FunctionCode functionCode(RadioFunction function);
/// The function that a command and sub-command name; none for one we do not use.
std::optional<RadioFunction> functionOfCode(std::uint8_t command, std::uint8_t subCommand);

} // namespace orvane
