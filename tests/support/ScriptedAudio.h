#pragma once

#include "audio/AudioRingBuffer.h"
#include "session/AudioFactory.h"

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::testing {

/// Audio objects without a sound server: every build, permission answer and stop waits until the
/// test completes it, and `events` records what the session asked for, in order.
class ScriptedAudio final : public AudioFactory {
public:
    /// What the test sees of one object the session was given.
    struct Object {
        std::string kind; // "capture", "player" or "transmit"
        std::string uid;
        bool isStopped = false;
        std::optional<bool> muted;
        std::optional<int> volume;
        std::shared_ptr<AudioRingBuffer> buffer;
        /// The session's handler for the stream ending on its own; a test calls it to end it.
        std::function<void(AudioError)> onFailure;
    };

    template <typename T> struct Pending {
        std::string uid;
        std::shared_ptr<AudioRingBuffer> buffer;
        Built<T> done;
    };

    void requestMicrophoneAccess(std::function<void(bool)> done) override {
        events.push_back("permission");
        permissions.push_back(std::move(done));
    }
    /// Looking devices up takes no time here, so the answers come at once.
    void findRadioOutput(const std::string &,
                         std::function<void(std::optional<std::string>)> done) override {
        done(radioOutput);
    }

    void buildCapture(const std::string &storedUID, Built<ReceiveCapture> done) override {
        const auto uid = storedUID.empty() ? radioInput : std::optional(storedUID);
        if (!uid || !devices.contains(*uid)) {
            done(ReceiveAudioError(ReceiveAudioError::Kind::noRadioAudioDevice));
            return;
        }
        events.push_back("build capture " + *uid);
        captures.push_back({*uid, nullptr, std::move(done)});
    }
    void buildPlayer(const std::string &uid, std::shared_ptr<AudioRingBuffer> buffer,
                     Built<ReceivePlayer> done) override {
        events.push_back("build player " + uid);
        players.push_back({uid, std::move(buffer), std::move(done)});
    }
    void buildTransmit(const std::string &inputUID, TransmitAudio::Destination destination,
                       double gainDB, Built<SessionAudio> done) override {
        events.push_back("build transmit " + inputUID);
        transmitGain = gainDB;
        transmitDestination = std::move(destination);
        transmits.push_back({inputUID, nullptr, std::move(done)});
    }
    void stop(std::unique_ptr<SessionAudio> object, std::function<void()> done) override {
        object->stop();
        stops.push_back(std::move(done));
    }

    /// Answers the oldest permission request.
    void answerPermission(bool granted) {
        auto done = std::move(permissions.front());
        permissions.pop_front();
        done(granted);
    }
    /// Completes every stop asked for so far.
    void finishStops() {
        auto pending = std::move(stops);
        stops.clear();
        for (auto &done : pending)
            if (done)
                done();
    }

    /// Drops every request still waiting. The session's completions hold the factory, as the
    /// audio system's own do until they have run; a test ends with some never run.
    void reset() {
        permissions.clear();
        captures.clear();
        players.clear();
        transmits.clear();
        stops.clear();
    }

    /// Completes the oldest capture build, with a capture or with `error`.
    void completeCapture(std::optional<AudioError> error = std::nullopt);
    void completePlayer(std::optional<AudioError> error = std::nullopt);
    void completeTransmit(std::optional<AudioError> error = std::nullopt);

    /// The objects of this kind not yet stopped.
    std::vector<std::shared_ptr<Object>> live(const std::string &kind) const {
        std::vector<std::shared_ptr<Object>> result;
        for (const auto &object : objects)
            if (object->kind == kind && !object->isStopped)
                result.push_back(object);
        return result;
    }

    /// The devices the audio system knows: the radio's among the inputs, every input, and the
    /// radio's among the outputs.
    std::optional<std::string> radioInput = std::string("radio-in");
    std::set<std::string> devices = {"radio-in", "chosen-in"};
    std::optional<std::string> radioOutput = std::string("radio-out");

    std::vector<std::string> events;
    std::deque<std::function<void(bool)>> permissions;
    std::deque<Pending<ReceiveCapture>> captures;
    std::deque<Pending<ReceivePlayer>> players;
    std::deque<Pending<SessionAudio>> transmits;
    std::vector<std::function<void()>> stops;
    std::vector<std::shared_ptr<Object>> objects;
    std::optional<TransmitAudio::Destination> transmitDestination;
    double transmitGain = 0;
};

/// An audio system that never answers, for tests that are not about audio: it keeps no request,
/// so nothing of the session's stays behind.
class NoAudio final : public AudioFactory {
public:
    void requestMicrophoneAccess(std::function<void(bool)>) override {}
    void findRadioOutput(const std::string &,
                         std::function<void(std::optional<std::string>)>) override {}
    void buildCapture(const std::string &, Built<ReceiveCapture>) override {}
    void buildPlayer(const std::string &, std::shared_ptr<AudioRingBuffer>,
                     Built<ReceivePlayer>) override {}
    void buildTransmit(const std::string &, TransmitAudio::Destination, double,
                       Built<SessionAudio>) override {}
    void stop(std::unique_ptr<SessionAudio>, std::function<void()> done) override {
        if (done)
            done();
    }
};

/// A busy audio system, which the receive audio retries.
inline AudioError busyError() {
    return AudioPlatformError("connect to the audio system", -6, true);
}

} // namespace orvane::testing
