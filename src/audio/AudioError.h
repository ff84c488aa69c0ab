#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace orvane {

/// Why receive audio could not start; each case carries the sentence the user sees.
class ReceiveAudioError {
public:
    enum class Kind { noRadioAudioDevice, microphoneAccessDenied, unusableFormat };

    constexpr explicit ReceiveAudioError(Kind kind)
        : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const;

    bool operator==(const ReceiveAudioError &) const = default;

private:
    Kind kind_;
};

/// A failure reported by the audio system: the stage that failed and the audio system's own
/// status code (a negative PulseAudio error number) with its text.
class AudioPlatformError {
public:
    /// `stage` completes "Couldn't …", e.g. "start the audio input".
    AudioPlatformError(std::string stage, int status, bool isNotResponding = false);

    const std::string &stage() const { return stage_; }
    /// Signed status; 0 when the stage failed without one.
    int status() const { return status_; }
    /// The audio system could not be reached or did not answer in time: the busy case that
    /// the receive audio retries and reports as "didn't respond".
    bool isNotResponding() const { return isNotResponding_; }
    /// "Couldn't <stage> (error <status>: <PulseAudio's text>)."
    std::string description() const;

    bool operator==(const AudioPlatformError &) const = default;

private:
    std::string stage_;
    int status_;
    bool isNotResponding_;
};

/// Told when a running stream ends without being stopped (its device went away, or the audio
/// system did). Called at most once, on the audio thread: it must not block or stop the object.
using AudioFailureHandler = std::function<void(AudioPlatformError)>;

/// Any error an audio object's construction can fail with.
class AudioError {
public:
    AudioError(ReceiveAudioError error)
        : error_(error) {}
    AudioError(AudioPlatformError error)
        : error_(std::move(error)) {}

    bool isReceiveAudioError() const { return std::holds_alternative<ReceiveAudioError>(error_); }
    const ReceiveAudioError *receiveAudioError() const {
        return std::get_if<ReceiveAudioError>(&error_);
    }
    const AudioPlatformError *platformError() const {
        return std::get_if<AudioPlatformError>(&error_);
    }
    bool isNotResponding() const {
        auto platform = platformError();
        return platform && platform->isNotResponding();
    }
    std::string description() const;

    bool operator==(const AudioError &) const = default;

private:
    std::variant<ReceiveAudioError, AudioPlatformError> error_;
};

/// The outcome of building an audio object: the object, or why it could not be built.
template <typename T> class AudioResult {
public:
    AudioResult(T value)
        : result_(std::move(value)) {}
    // Built in place: moving a temporary error into the variant trips a false
    // maybe-uninitialized warning of g++ 12 under the sanitizers.
    AudioResult(AudioError error)
        : result_(std::in_place_type<AudioError>, std::move(error)) {}
    AudioResult(AudioPlatformError error)
        : result_(std::in_place_type<AudioError>, std::move(error)) {}
    AudioResult(ReceiveAudioError error)
        : result_(std::in_place_type<AudioError>, error) {}

    bool ok() const { return std::holds_alternative<T>(result_); }
    explicit operator bool() const { return ok(); }
    T &value() { return std::get<T>(result_); }
    T take() { return std::move(std::get<T>(result_)); }
    const AudioError &error() const { return std::get<AudioError>(result_); }

private:
    std::variant<T, AudioError> result_;
};

} // namespace orvane
