/*
 * Ties each radio level to its sub-command and state field, and converts the two CW levels to and
 * from words a minute and hertz. The lookup by sub-command searches radioLevels through levelCode,
 * and the four conversions share one linear scale type that differs only in its end points.
 */
#include "RadioLevel.h"

#include "CIVCommandCodes.h"

#include <algorithm>
#include <cmath>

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
    case RadioLevel::squelch:
        return {civcode::levelSquelch, RadioStateField::squelch};
    case RadioLevel::noiseReductionLevel:
        return {civcode::levelNoiseReduction, RadioStateField::noiseReductionLevel};
    case RadioLevel::noiseBlankerLevel:
        return {civcode::levelNoiseBlanker, RadioStateField::noiseBlankerLevel};
    case RadioLevel::notchPosition:
        return {civcode::levelNotchPosition, RadioStateField::notchPosition};
    case RadioLevel::pbtInner:
        return {civcode::levelPBTInner, RadioStateField::pbtInner};
    case RadioLevel::pbtOuter:
        return {civcode::levelPBTOuter, RadioStateField::pbtOuter};
    case RadioLevel::micGain:
        return {civcode::levelMicGain, RadioStateField::micGain};
    case RadioLevel::compressorLevel:
        return {civcode::levelCompressor, RadioStateField::compressorLevel};
    case RadioLevel::keySpeed:
        return {civcode::levelKeySpeed, RadioStateField::keySpeed};
    case RadioLevel::cwPitch:
        return {civcode::levelCWPitch, RadioStateField::cwPitch};
    case RadioLevel::breakInDelay:
        return {civcode::levelBreakInDelay, RadioStateField::breakInDelay};
    }
    // Reached only by a value that is no named enumerator.
    return {civcode::levelAFGain, RadioStateField::afGain};
}

std::optional<RadioLevel> levelOfSubCommand(std::uint8_t subCommand) {
    // A level with a case in levelCode but no entry in radioLevels would not be found here.
    for (const auto level : radioLevels) {
        if (levelCode(level).subCommand == subCommand)
            return level;
    }
    return std::nullopt;
}

namespace {

/// A straight scale from level 0 at `low` to level 255 at `high`.
struct LevelScale {
    double low;
    double high;

    // Key speed level 85 is 6 + 85 / 255 * 42 = 20 words a minute. Levels outside 0...255 give the
    // end values.
    std::int64_t value(std::int64_t level) const {
        const auto held = static_cast<double>(std::clamp<std::int64_t>(level, 0, 255));
        return std::llround(low + held / 255.0 * (high - low));
    }
    // The inverse of value, up to rounding: 20 words a minute gives 14 / 42 * 255 = 85. Many
    // levels share one speed, so level 100 reads as 22 and comes back as 97.
    std::int64_t level(std::int64_t value) const {
        // Needs low below high, both for the clamp and so that the division has a span that is not
        // zero.
        const auto held = std::clamp(static_cast<double>(value), low, high);
        return std::llround((held - low) / (high - low) * 255.0);
    }
};

constexpr LevelScale keySpeedScale{6, 48};
constexpr LevelScale cwPitchScale{300, 900};

} // namespace

std::int64_t keySpeedWpm(std::int64_t level) {
    return keySpeedScale.value(level);
}
std::int64_t keySpeedLevel(std::int64_t wpm) {
    return keySpeedScale.level(wpm);
}
std::int64_t cwPitchHz(std::int64_t level) {
    return cwPitchScale.value(level);
}
// A pitch may not survive the round trip, as one step is about 2.35 Hz: 600 Hz falls on 127.5,
// rounds to level 128, and cwPitchHz reads that as 601.
std::int64_t cwPitchLevel(std::int64_t hertz) {
    return cwPitchScale.level(hertz);
}

} // namespace orvane
