#pragma once

#include "AudioError.h"
#include "AudioQueueInput.h"
#include "SpinLock.h"

#include <functional>
#include <memory>
#include <string>

namespace orvane {

/// The capture behind the microphone level meter: measures each 50 ms block, after the gain,
/// as linear RMS and peak.
class MicrophoneEngine {
public:
    static constexpr double bufferDuration = 0.05;

    /// Called on the capture thread with (RMS, peak), both linear, once per block; (0, 0) for a
    /// block without a finite sample.
    using LevelHandler = std::function<void(float rms, float peak)>;

    static AudioResult<std::unique_ptr<MicrophoneEngine>>
    create(const std::string &deviceUID, float linearGain, LevelHandler onLevel);

    /// The next captured block uses `linearGain`. Any thread.
    void setGain(float linearGain);
    /// Stops the capture (blocking; any thread but the audio thread).
    void stop() { input_->stop(); }

    /// The measurement of one block: RMS and largest magnitude of gain × x over its finite x.
    static std::pair<float, float> measure(std::span<const float> samples, float linearGain);

    /// The linear gain factor, shared by the GUI thread and the capture thread.
    struct Gain {
        SpinLock lock;
        float factor;
    };

private:
    MicrophoneEngine(std::shared_ptr<Gain> gain, std::unique_ptr<AudioQueueInput> input)
        : gain_(std::move(gain))
        , input_(std::move(input)) {}

    std::shared_ptr<Gain> gain_;
    std::unique_ptr<AudioQueueInput> input_;
};

} // namespace orvane
