#pragma once

#include "RadioState.h"

#include <cstdint>
#include <optional>

namespace orvane {

/// The radio's 0...255 settings that the windows and other programs set by name. The radio has
/// more under the same command (monitor and VOX gain); each joins this list with the feature
/// that sets it, and `levelCode` then tells where it lives.
enum class RadioLevel {
    afGain,
    rfGain,
    powerLevel,
    squelch,
    noiseReductionLevel,
    noiseBlankerLevel,
    notchPosition,
    /// Twin PBT: 128 is the centre, where the filter sits unshifted.
    pbtInner,
    pbtOuter,
    micGain,
    compressorLevel,
    /// 0 is 6 words a minute, 255 is 48 (see `keySpeedWpm`).
    keySpeed,
    /// 0 is 300 Hz, 255 is 900 Hz (see `cwPitchHz`).
    cwPitch,
    breakInDelay,
};

/// Every level, for code that goes through all of them.
inline constexpr RadioLevel radioLevels[] = {RadioLevel::afGain,
                                             RadioLevel::rfGain,
                                             RadioLevel::powerLevel,
                                             RadioLevel::squelch,
                                             RadioLevel::noiseReductionLevel,
                                             RadioLevel::noiseBlankerLevel,
                                             RadioLevel::notchPosition,
                                             RadioLevel::pbtInner,
                                             RadioLevel::pbtOuter,
                                             RadioLevel::micGain,
                                             RadioLevel::compressorLevel,
                                             RadioLevel::keySpeed,
                                             RadioLevel::cwPitch,
                                             RadioLevel::breakInDelay};

/// The twin PBT level that leaves the passband where the filter puts it.
inline constexpr std::int64_t pbtCentre = 128;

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

// The radio's scales for the CW levels, rounded to the nearest step; the level is held to
// 0...255 and the words a minute and hertz to what the scale reaches.
std::int64_t keySpeedWpm(std::int64_t level);
std::int64_t keySpeedLevel(std::int64_t wpm);
std::int64_t cwPitchHz(std::int64_t level);
std::int64_t cwPitchLevel(std::int64_t hertz);

} // namespace orvane
