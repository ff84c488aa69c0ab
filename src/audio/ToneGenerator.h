#pragma once

#include "AudioError.h"
#include "protocol/AudioFormat.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace orvane {

/// The speaker test: 2 s of 1 kHz at 0.3 of full scale, with 10 ms linear fades, then silence.
/// Rendered only by the audio thread once playing; the one thing another thread reads is
/// whether the tone has been rendered to its end.
class ToneGenerator {
public:
    static constexpr double sampleRate = audioSampleRate;
    static constexpr double phaseIncrement = 2 * std::numbers::pi * 1000 / sampleRate;
    static constexpr float amplitude = 0.3f;
    static constexpr std::int64_t totalFrames = audioSamplesIn(2000);
    static constexpr std::int64_t fadeFrames = audioSamplesIn(10);
    /// The tone and the 0.1 s the output needs to play its last samples.
    static constexpr std::chrono::milliseconds shortestPlay{2100};
    /// How long `play` waits for an output that stalls before it stops it anyway.
    static constexpr std::chrono::milliseconds longestPlay{5000};

    /// Fills the span with the next samples of the tone.
    void render(std::span<float> samples);

    /// True once every sample of the tone has been handed to the output. Any thread.
    bool hasFinished() const { return finished_.load(std::memory_order_relaxed); }

    /// Plays the tone on `deviceUID` (empty: the default output) and returns once it has
    /// finished, about 2.1 s later, or earlier when `cancel` is requested (not an error). An
    /// output that starts late or stalls delays the end rather than cutting the tone short, up
    /// to `longestPlay`. Blocks: run it off the GUI thread. Fails with the player's
    /// construction error.
    static std::optional<AudioError> play(const std::string &deviceUID,
                                          std::stop_token cancel = {});

private:
    double phase_ = 0;
    std::int64_t frame_ = 0;
    std::atomic<bool> finished_{false};
};

} // namespace orvane
