/*
 * Completes the builds a test has left waiting in ScriptedAudio and supplies the objects the
 * session receives. One helper takes the oldest request of a kind and answers it with an error or
 * with a wrapper around a new Object. The wrapper and the test share that Object: what the session
 * does to the wrapper shows there, and the failure handler kept there lets the test end the
 * stream.
 */
#include "support/ScriptedAudio.h"

#include "protocol/AudioFormat.h"

#include <stdexcept>

namespace orvane::testing {

namespace {

/// The record every scripted object keeps.
struct Record {
    std::shared_ptr<ScriptedAudio::Object> object;
    // Refers to the factory's own log, so the factory must outlive every wrapper still in use.
    std::vector<std::string> &events;

    void stop() {
        events.push_back("stop " + object->kind + " " + object->uid);
        object->isStopped = true;
    }
};

class Capture final : public ReceiveCapture {
public:
    explicit Capture(Record record)
        : record_(std::move(record)) {}
    void stop() override { record_.stop(); }
    std::shared_ptr<AudioRingBuffer> buffer() const override { return record_.object->buffer; }
    void onFailure(std::function<void(AudioError)> handler) override {
        record_.object->onFailure = std::move(handler);
    }

private:
    Record record_;
};

class Player final : public ReceivePlayer {
public:
    explicit Player(Record record)
        : record_(std::move(record)) {}
    void stop() override { record_.stop(); }
    void setMuted(bool muted) override { record_.object->muted = muted; }
    void setVolume(int percent) override { record_.object->volume = percent; }
    void onFailure(std::function<void(AudioError)> handler) override {
        record_.object->onFailure = std::move(handler);
    }

private:
    Record record_;
};

class Transmit final : public SessionAudio {
public:
    explicit Transmit(Record record)
        : record_(std::move(record)) {}
    void stop() override { record_.stop(); }

private:
    Record record_;
};

// Interface is what the session is given, Made the class above that implements it.
template <typename Interface, typename Made, typename T>
void complete(ScriptedAudio &audio, std::deque<ScriptedAudio::Pending<T>> &queue,
              const std::string &kind, std::optional<AudioError> error) {
    if (queue.empty())
        throw std::logic_error("no " + kind + " is being built");
    // Taken off the queue before done runs, so that a callback asking for another build finds the
    // queue consistent.
    auto pending = std::move(queue.front());
    queue.pop_front();
    // A failed build leaves no Object, so `objects` lists successful builds only.
    if (error) {
        pending.done(*error);
        return;
    }
    auto object = std::make_shared<ScriptedAudio::Object>();
    object->kind = kind;
    object->uid = pending.uid;
    // A capture request carries no buffer, so one is made here; a player plays from the buffer it
    // was asked for with, and a transmit object has none.
    object->buffer =
        kind == "capture" ? std::make_shared<AudioRingBuffer>(audioSampleRate) : pending.buffer;
    audio.objects.push_back(object);
    pending.done(std::unique_ptr<Interface>(std::make_unique<Made>(Record{object, audio.events})));
}

} // namespace

void ScriptedAudio::completeCapture(std::optional<AudioError> error) {
    complete<ReceiveCapture, Capture>(*this, captures, "capture", std::move(error));
}

void ScriptedAudio::completePlayer(std::optional<AudioError> error) {
    complete<ReceivePlayer, Player>(*this, players, "player", std::move(error));
}

void ScriptedAudio::completeTransmit(std::optional<AudioError> error) {
    complete<SessionAudio, Transmit>(*this, transmits, "transmit", std::move(error));
}

} // namespace orvane::testing
