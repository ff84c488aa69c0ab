#pragma once

#include "AudioError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace orvane {

/// The speaker test: 2 s of 1 kHz at 0.3 of full scale, with 10 ms linear fades, then silence.
/// Touched only by the audio thread once playing, so it has no lock.
class ToneGenerator {
public:
    static constexpr double sampleRate = 48'000;
    static constexpr double phaseIncrement = 0.1308996938995747; // 2π × 1000 / 48000
    static constexpr float amplitude = 0.3f;
    static constexpr std::int64_t totalFrames = 96'000;
    static constexpr std::int64_t fadeFrames = 480;

    /// Fills the span with the next samples of the tone.
    void render(std::span<float> samples);

    /// Plays the tone on `deviceUID` (empty: the default output) and returns once it has
    /// finished, about 2.1 s later, or earlier when `cancel` is requested (not an error). Blocks:
    /// run it off the GUI thread. Fails with the player's construction error.
    static std::optional<AudioError> play(const std::string &deviceUID,
                                          std::stop_token cancel = {});

private:
    double phase_ = 0;
    std::int64_t frame_ = 0;
};

} // namespace orvane
