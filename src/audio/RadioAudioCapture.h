#pragma once

#include "AudioError.h"
#include "AudioQueueInput.h"
#include "AudioRingBuffer.h"

#include <memory>
#include <string>

namespace orvane {

/// The radio's USB receive audio: captures the radio's input device into a ring buffer, from
/// which an output player reads.
class RadioAudioCapture {
public:
    static constexpr double bufferDuration = 0.05;

    /// `onFailure`: as for `AudioQueueInput`.
    static AudioResult<std::unique_ptr<RadioAudioCapture>>
    create(const std::string &deviceUID, AudioFailureHandler onFailure = {});

    /// The buffer the capture fills; stays readable after `stop`. Shared so that a player's
    /// render can keep it alive.
    const std::shared_ptr<AudioRingBuffer> &buffer() const { return buffer_; }

    /// Stops the capture (blocking; any thread but the audio thread); a second call does nothing.
    void stop() { input_->stop(); }

private:
    RadioAudioCapture(std::shared_ptr<AudioRingBuffer> buffer,
                      std::unique_ptr<AudioQueueInput> input)
        : buffer_(std::move(buffer))
        , input_(std::move(input)) {}

    std::shared_ptr<AudioRingBuffer> buffer_;
    std::unique_ptr<AudioQueueInput> input_;
};

} // namespace orvane
