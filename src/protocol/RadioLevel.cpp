#include "RadioLevel.h"

#include "CIVCommandCodes.h"

namespace orvane {

// The one place that pairs a level with its bytes: what we send, what we set locally and what a
// reply fills all come from here, so that they cannot drift apart.
LevelCode levelCode(RadioLevel level) {
    switch (level) {
    case RadioLevel::afGain:
        return {civcode::levelAFGain, RadioStateField::afGain};
    case RadioLevel::rfGain:
        return {civcode::levelRFGain, RadioStateField::rfGain};
    case RadioLevel::powerLevel:
        return {civcode::levelPower, RadioStateField::powerLevel};
    }
    return {civcode::levelAFGain, RadioStateField::afGain};
}

std::optional<RadioLevel> levelOfSubCommand(std::uint8_t subCommand) {
    for (const auto level : radioLevels) {
        if (levelCode(level).subCommand == subCommand)
            return level;
    }
    return std::nullopt;
}

} // namespace orvane
