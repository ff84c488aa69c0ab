#pragma once

#include "audio/AudioError.h"
#include "audio/TransmitAudio.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class AudioRingBuffer;

/// An audio object the session holds while it runs. `stop` blocks until its audio thread is
/// done, so the session only ever calls it through `AudioFactory::stop`.
class SessionAudio {
public:
    virtual ~SessionAudio() = default;
    virtual void stop() = 0;
};

/// Receive audio that can end on its own: its device unplugged, the audio system gone.
class ReceiveStream : public SessionAudio {
public:
    /// `handler` runs at most once, later, on the GUI thread, if the stream has ended or ends
    /// without being stopped; never for a stop.
    virtual void onFailure(std::function<void(AudioError)> handler) = 0;
};

/// The radio's USB receive audio, captured into its buffer.
class ReceiveCapture : public ReceiveStream {
public:
    virtual std::shared_ptr<AudioRingBuffer> buffer() const = 0;
};

/// Plays a buffer on the speaker. `setMuted` and `setVolume` are safe on the GUI thread.
class ReceivePlayer : public ReceiveStream {
public:
    virtual void setMuted(bool muted) = 0;
    /// The operator's volume on this computer's speaker, in percent (see SpeakerVolume.h).
    virtual void setVolume(int percent) = 0;
};

/// Where the session gets its audio objects: the audio system in production, a script in tests.
/// Builds and stops run off the GUI thread; every completion runs later on the GUI thread, never
/// inside the call that started it.
class AudioFactory {
public:
    template <typename T> using Built = std::function<void(AudioResult<std::unique_ptr<T>>)>;

    virtual ~AudioFactory() = default;

    virtual void requestMicrophoneAccess(std::function<void(bool granted)> done) = 0;
    /// The output device to send microphone audio to for a stored radio device UID (exact,
    /// otherwise the radio among the outputs); none if there is none. Asks the audio system, so
    /// off the GUI thread like a build.
    virtual void findRadioOutput(const std::string &storedUID,
                                 std::function<void(std::optional<std::string> uid)> done) = 0;

    /// Captures the radio's receive audio from the device of the stored UID or, when that is
    /// empty, from the radio's USB sound device among the inputs; fails with
    /// `ReceiveAudioError::Kind::noRadioAudioDevice` when there is no such device.
    virtual void buildCapture(const std::string &storedUID, Built<ReceiveCapture> done) = 0;
    /// Plays `buffer` at its own sample rate on the output `uid` (empty: the default output).
    virtual void buildPlayer(const std::string &uid, std::shared_ptr<AudioRingBuffer> buffer,
                             Built<ReceivePlayer> done) = 0;
    virtual void buildTransmit(const std::string &inputUID, TransmitAudio::Destination destination,
                               double gainDB, Built<SessionAudio> done) = 0;
    /// Stops and destroys `object`; `done` (may be empty) runs once it has stopped.
    virtual void stop(std::unique_ptr<SessionAudio> object, std::function<void()> done) = 0;
};

/// The audio system's objects, built and stopped on the global thread pool.
std::shared_ptr<AudioFactory> makeAudioFactory();

} // namespace orvane
