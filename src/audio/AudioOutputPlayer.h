#pragma once

#include "AudioError.h"

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace orvane {

/// Plays a mono 32-bit float stream on one output device, pulling every sample from `render`.
///
/// A player plays from successful construction until `stop` (or destruction); it cannot be
/// restarted.
class AudioOutputPlayer {
public:
    /// Fills every sample of the span. Runs on the audio thread: it must not allocate, wait
    /// (beyond a ring buffer's short lock) or call out.
    using Render = std::function<void(std::span<float>)>;

    /// Server-side buffer the player keeps ahead of the device, in seconds. The ring buffer that
    /// `render` reads is the jitter buffer; this one only has to ride out the audio thread waking
    /// late, and every millisecond of it adds to the delay the operator hears.
    static constexpr double targetLatency = 0.02;

    /// `deviceUID` names the sink; empty or unknown plays on the server's default output.
    /// A sample rate the audio system cannot use fails with `unusableFormat`. `onFailure` hears
    /// of a playback that ends on its own (stage "keep playing on the output device").
    static AudioResult<std::unique_ptr<AudioOutputPlayer>>
    create(const std::string &deviceUID, double sampleRate, Render render,
           AudioFailureHandler onFailure = {});

    ~AudioOutputPlayer();
    AudioOutputPlayer(const AudioOutputPlayer &) = delete;
    AudioOutputPlayer &operator=(const AudioOutputPlayer &) = delete;

    /// Stops playback; blocks until no render call runs. Any thread but the audio thread; a
    /// second call does nothing.
    void stop();
    /// Silences the output (render keeps being pulled, so a ring buffer keeps draining).
    /// Does nothing on a stopped player.
    void setMuted(bool muted);
    /// Scales what is played by `gain` (0 silent, 1 as rendered; clamped to that range). Does
    /// nothing on a stopped player.
    void setGain(float gain);

    bool isRunning() const;

    struct Engine; // the stream and what its callbacks use

private:
    explicit AudioOutputPlayer(std::unique_ptr<Engine> engine);

    mutable std::mutex lock_;
    std::unique_ptr<Engine> engine_;
};

} // namespace orvane
