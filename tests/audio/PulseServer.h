#pragma once

#include "ServerStopped.h"
#include "audio/AudioError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace orvane::testing {

/// A private PulseAudio server for one test process, in its own runtime directory, with:
/// - sink "radio" ("USB Audio CODEC") and source "radio_in" ("USB Audio CODEC Input", the
///   radio sink's monitor remapped): the radio's USB audio output and input;
/// - sink "speaker" ("Speaker"), the default output;
/// - sink "mic" and source "microphone" (its monitor remapped), the default input: whatever a
///   test plays into "mic" is what the microphone hears.
/// All at 48 kHz mono float32, so levels pass through unchanged. PULSE_SERVER points at it.
class PulseServer : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static PulseServer &instance();
    /// Ends the server as if it crashed or was shut down under the clients' feet.
    void stop();
    /// Starts it again with its devices as at first.
    void start();
    /// Freezes the server for `duration`, as a machine too busy to run it does.
    void freezeFor(std::chrono::milliseconds duration);
    /// The server's socket address ("unix:/…"); also in PULSE_SERVER while it runs.
    const std::string &address() const { return address_; }

private:
    std::future<void> keepLatencyLow(const std::string &source);

    std::filesystem::path directory_;
    std::atomic<bool> isStopping_{false};
    std::vector<std::thread> keepers_;
    std::string address_;
    pid_t pid_ = -1;
    /// How the server ended when it ended before it was stopped; empty otherwise.
    std::string ended_;
};

/// Runs `pactl` against the test server with the given arguments; its standard output.
std::string pactl(const std::string &arguments);
/// Loads a module; its index.
int loadModule(const std::string &nameAndArguments);
void unloadModule(int index);
/// How many captures of the program's own read the named source (the server's own readers
/// excluded).
int capturesOn(const std::string &source);

/// What an audio object reported through its failure handler, gathered from the audio thread.
class FailureLog {
public:
    AudioFailureHandler handler() {
        return [this](AudioPlatformError error) {
            std::lock_guard guard(mutex_);
            errors_.push_back(std::move(error));
            reported_.notify_all();
        };
    }
    /// Waits up to 5 s for the first report.
    std::optional<AudioPlatformError> first() {
        std::unique_lock guard(mutex_);
        reported_.wait_for(guard, std::chrono::seconds(5), [&] { return !errors_.empty(); });
        return errors_.empty() ? std::nullopt : std::optional(errors_.front());
    }
    std::size_t count() {
        std::lock_guard guard(mutex_);
        return errors_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable reported_;
    std::vector<AudioPlatformError> errors_;
};

/// Samples recorded from a source, with the steady-clock time at which its first sample was
/// captured (estimated from the stream's reported latency).
struct Recording {
    std::vector<float> samples;
    std::chrono::steady_clock::time_point start;
};

/// Records `seconds` of 48 kHz mono float audio from `source` (blocking).
Recording record(const std::string &source, double seconds);
/// The steady level (`steadyRMS`) heard on `source` once it reads `expected` within `tolerance`,
/// listening 0.2 s at a time for up to 5 s; the last level heard if it never does. A stream
/// just started, or a busy machine's server, may take a moment to play what the test expects.
double settledLevel(const std::string &source, double expected, double tolerance);
/// Starts recording `seconds` of `source` and returns once the server delivers the source to
/// the recording: whatever plays after the call is in it.
std::future<Recording> startRecording(const std::string &source, double seconds);
/// Plays the samples into `sink` and waits until they have been played; returns the estimated
/// steady-clock time at which the first sample reached the sink.
std::chrono::steady_clock::time_point play(const std::string &sink, std::span<const float> samples);

/// How many playback streams the test server holds.
int playingStreams();

/// Plays `pattern` into the virtual microphone over and over until destroyed.
class MicrophoneVoice {
public:
    explicit MicrophoneVoice(std::vector<float> pattern);
    ~MicrophoneVoice();
    MicrophoneVoice(const MicrophoneVoice &) = delete;
    MicrophoneVoice &operator=(const MicrophoneVoice &) = delete;

private:
    std::vector<float> pattern_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace orvane::testing
