#pragma once

#include "RadioState.h"

#include <cstdint>
#include <optional>

namespace orvane {

/// The radio's 0...255 settings that the windows and other programs set by name. The radio has
/// more under the same command (squelch, noise reduction and noise blanker levels, microphone
/// gain, speech compressor, CW speed and pitch, twin PBT, monitor and VOX gain); each joins this
/// list with the feature that sets it, and `levelCode` then tells where it lives.
enum class RadioLevel { afGain, rfGain, powerLevel };

/// Every level, for code that goes through all of them.
inline constexpr RadioLevel radioLevels[] = {RadioLevel::afGain, RadioLevel::rfGain,
                                             RadioLevel::powerLevel};

/// Where a level lives: the sub-command of the CI-V level command (0x14) that reads and sets
/// it, and the field of the radio's state that its value fills.
struct LevelCode {
    std::uint8_t subCommand = 0;
    RadioStateField field = RadioStateField::afGain;

    bool operator==(const LevelCode &) const = default;
};

LevelCode levelCode(RadioLevel level);
/// The level that a sub-command of the level command names; none for one we do not use.
std::optional<RadioLevel> levelOfSubCommand(std::uint8_t subCommand);

} // namespace orvane
