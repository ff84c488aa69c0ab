#pragma once

#include "AudioError.h"
#include "protocol/AudioFormat.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace orvane {

class PulseConnection;

/// Records mono 32-bit float audio at 48 kHz from one input device and hands it, block by block,
/// to a handler on the audio thread.
///
/// An input exists only running: `create` starts capture or fails, and `stop` (or destruction)
/// ends it for good. Every block passed to the handler holds exactly `bufferDuration` of audio
/// (the server's fragments are gathered into whole blocks).
class AudioQueueInput {
public:
    /// Called on the audio thread with each captured block; must not block or touch GUI state.
    using OnSamples = std::function<void(std::span<const float>)>;

    static constexpr double sampleRate = audioSampleRate;

    /// `deviceUID` names the source; empty means the server's default input. `bufferDuration`
    /// in seconds (0.05 for receive audio and the monitor, 0.02 for transmit audio).
    /// `onFailure` hears of a capture that ends on its own (stage "keep capturing from the input
    /// device").
    static AudioResult<std::unique_ptr<AudioQueueInput>> create(const std::string &deviceUID,
                                                                double bufferDuration,
                                                                OnSamples onSamples,
                                                                AudioFailureHandler onFailure = {});

    /// Frames per block: the integer part of `bufferDuration` × `sampleRate`; bytes are 4 per
    /// frame.
    static std::size_t blockFrames(double bufferDuration);

    ~AudioQueueInput();
    AudioQueueInput(const AudioQueueInput &) = delete;
    AudioQueueInput &operator=(const AudioQueueInput &) = delete;

    /// Stops and releases the capture; blocks until no callback runs. Safe from any thread but
    /// the audio thread; a second call does nothing.
    void stop();

    /// True until `stop`, even if the server ended the stream (device unplugged, server gone).
    bool isRunning() const;

    struct Queue; // the stream and what its callbacks use

private:
    explicit AudioQueueInput(std::unique_ptr<Queue> queue);

    mutable std::mutex lock_;
    std::unique_ptr<Queue> queue_;
};

} // namespace orvane
