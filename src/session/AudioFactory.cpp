#include "AudioFactory.h"

#include "audio/SpeakerVolume.h"

#include "audio/AudioDevice.h"
#include "audio/AudioOutputPlayer.h"
#include "audio/AudioRingBuffer.h"
#include "audio/MicrophonePermission.h"
#include "audio/RadioAudioCapture.h"
#include "runtime/HandedOff.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace orvane {

namespace {

/// Carries a stream's failure from the audio thread to the session's handler on the GUI thread.
/// The stream may fail before the session has its handler (while the build's result is on its
/// way), so a failure waits here until the handler comes.
class FailureRelay : public std::enable_shared_from_this<FailureRelay> {
public:
    AudioFailureHandler handler() {
        // The weak reference keeps the stream's callback from prolonging the relay's life: once
        // the owning wrapper is gone, a late failure is dropped. The relay must already belong to
        // a shared_ptr, otherwise weak_from_this is empty and nothing gets reported.
        return [relay = weak_from_this()](AudioPlatformError error) {
            if (auto self = relay.lock())
                self->fail(std::move(error));
        };
    }

    void fail(AudioError error) {
        std::lock_guard guard(mutex_);
        // The first failure wins; a second one, or one after stop, changes nothing.
        if (isStopped_ || failure_)
            return;
        failure_ = std::move(error);
        postLocked();
    }

    void setHandler(std::function<void(AudioError)> handler) {
        std::lock_guard guard(mutex_);
        handler_ = std::move(handler);
        postLocked();
    }

    /// Before the stream stops: its ending is then no failure.
    void stop() {
        std::lock_guard guard(mutex_);
        isStopped_ = true;
        handler_ = nullptr;
    }

    static std::shared_ptr<FailureRelay> make() {
        // make_shared cannot reach the private constructor, hence the plain new.
        return std::shared_ptr<FailureRelay>(new FailureRelay);
    }

private:
    FailureRelay() = default;

    void postLocked() {
        if (!failure_ || !handler_ || isStopped_)
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  HandedOff([handler = std::exchange(handler_, nullptr),
                                             error = *failure_] { handler(error); }),
                                  Qt::QueuedConnection);
    }

    std::mutex mutex_;
    std::function<void(AudioError)> handler_;
    std::optional<AudioError> failure_;
    bool isStopped_ = false;
};

class Capture final : public ReceiveCapture {
public:
    Capture(std::unique_ptr<RadioAudioCapture> capture, std::shared_ptr<FailureRelay> relay)
        : capture_(std::move(capture))
        , relay_(std::move(relay)) {}
    void stop() override {
        // Were the stream stopped first, an ending reported during the stop would be posted as a
        // failure. The relay's lock is free again before the capture stops, so an audio thread
        // inside fail can finish while this thread waits.
        relay_->stop();
        capture_->stop();
    }
    std::shared_ptr<AudioRingBuffer> buffer() const override { return capture_->buffer(); }
    void onFailure(std::function<void(AudioError)> handler) override {
        relay_->setHandler(std::move(handler));
    }

private:
    // Members are destroyed in reverse order, so relay_ goes first and a failure reported while
    // the capture is being destroyed finds no relay.
    std::unique_ptr<RadioAudioCapture> capture_;
    std::shared_ptr<FailureRelay> relay_;
};

class Player final : public ReceivePlayer {
public:
    Player(std::unique_ptr<AudioOutputPlayer> player, std::shared_ptr<FailureRelay> relay)
        : player_(std::move(player))
        , relay_(std::move(relay)) {}
    void stop() override {
        relay_->stop();
        player_->stop();
    }
    void setMuted(bool muted) override { player_->setMuted(muted); }
    void setVolume(int percent) override { player_->setGain(speakerGain(percent)); }
    void onFailure(std::function<void(AudioError)> handler) override {
        relay_->setHandler(std::move(handler));
    }

private:
    std::unique_ptr<AudioOutputPlayer> player_;
    std::shared_ptr<FailureRelay> relay_;
};

class Transmit final : public SessionAudio {
public:
    explicit Transmit(std::unique_ptr<TransmitAudio> audio)
        : audio_(std::move(audio)) {}
    void stop() override { audio_->stop(); }

private:
    std::unique_ptr<TransmitAudio> audio_;
};

/// Runs `work` on the thread pool and hands its result to `done` on the GUI thread.
///
/// Started with QThreadPool::start, not QtConcurrent::run: QtConcurrent keeps the task in an
/// object of its own whose fields ThreadSanitizer sees written here and read on the pool
/// thread, with the pool's locks (inside Qt) between them out of its sight; the pool's own task
/// holds nothing of ours but the handed-off work.
template <typename Result, typename Work>
void offThread(Work work, std::function<void(Result)> done) {
    // Shared so that the pool's task can be copied, as it must be; the work itself runs once.
    auto task = std::make_shared<std::pair<Work, std::function<void(Result)>>>(std::move(work),
                                                                               std::move(done));
    QThreadPool::globalInstance()->start(HandedOff([task] {
        // Shared so that the queued call can be copied; the result itself moves once.
        auto result = std::make_shared<std::optional<Result>>(task->first());
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  HandedOff([result, done = std::move(task->second)] {
                                      if (done)
                                          done(std::move(**result));
                                  }),
                                  Qt::QueuedConnection);
    }));
}

/// Converts the audio layer's result into the session's interface type.
template <typename To, typename Wrapper, typename From, typename... Extra>
AudioResult<std::unique_ptr<To>> wrapped(AudioResult<std::unique_ptr<From>> built,
                                         Extra &&...extra) {
    // On failure the extra arguments go unused, so a relay made for this build ends with it.
    if (!built.ok())
        return built.error();
    // A relay passed by name is copied into the wrapper, which becomes its lasting owner.
    return std::unique_ptr<To>(
        std::make_unique<Wrapper>(built.take(), std::forward<Extra>(extra)...));
}

class PlatformAudioFactory final : public AudioFactory {
public:
    void requestMicrophoneAccess(std::function<void(bool)> done) override {
        // The answer may come at once; the session expects it later, on the GUI thread.
        orvane::requestMicrophoneAccess([done = std::move(done)](bool granted) {
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                                      HandedOff([done, granted] { done(granted); }),
                                      Qt::QueuedConnection);
        });
    }

    void findRadioOutput(const std::string &storedUID,
                         std::function<void(std::optional<std::string>)> done) override {
        offThread<std::optional<std::string>>(
            [storedUID]() -> std::optional<std::string> {
                auto device = outputDevice(storedUID);
                return device ? std::optional(device->uid) : std::nullopt;
            },
            std::move(done));
    }

    void buildCapture(const std::string &storedUID, Built<ReceiveCapture> done) override {
        offThread<AudioResult<std::unique_ptr<ReceiveCapture>>>(
            [storedUID]() -> AudioResult<std::unique_ptr<ReceiveCapture>> {
                std::optional<std::string> uid = storedUID;
                if (uid->empty()) {
                    const auto radio = radioDevice(inputDevices());
                    uid = radio ? std::optional(radio->uid) : std::nullopt;
                }
                if (!uid || !deviceID(*uid))
                    return ReceiveAudioError(ReceiveAudioError::Kind::noRadioAudioDevice);
                auto relay = FailureRelay::make();
                return wrapped<ReceiveCapture, Capture>(
                    RadioAudioCapture::create(*uid, relay->handler()), relay);
            },
            std::move(done));
    }

    void buildPlayer(const std::string &uid, std::shared_ptr<AudioRingBuffer> buffer,
                     Built<ReceivePlayer> done) override {
        offThread<AudioResult<std::unique_ptr<ReceivePlayer>>>(
            [uid, buffer = std::move(buffer)] {
                // `buffer` must not be null. The player is created for the buffer's own rate.
                const double rate = buffer->sampleRate();
                // The render keeps the buffer alive for as long as the player pulls from it.
                auto render = [buffer](std::span<float> samples) { buffer->read(samples); };
                auto relay = FailureRelay::make();
                return wrapped<ReceivePlayer, Player>(
                    AudioOutputPlayer::create(uid, rate, std::move(render), relay->handler()),
                    relay);
            },
            std::move(done));
    }

    void buildTransmit(const std::string &inputUID, TransmitAudio::Destination destination,
                       double gainDB, Built<SessionAudio> done) override {
        offThread<AudioResult<std::unique_ptr<SessionAudio>>>(
            [inputUID, destination = std::move(destination), gainDB] {
                return wrapped<SessionAudio, Transmit>(
                    TransmitAudio::create(inputUID, destination, gainDB));
            },
            std::move(done));
    }

    void stop(std::unique_ptr<SessionAudio> object, std::function<void()> done) override {
        std::shared_ptr<SessionAudio> shared(std::move(object));
        offThread<bool>(
            [shared]() mutable {
                // A null object is accepted: nothing is stopped, but `done` still runs.
                if (shared)
                    shared->stop();
                shared.reset();
                return true;
            },
            std::function<void(bool)>([done = std::move(done)](bool) {
                // offThread sees only this wrapper, which is never empty, so the caller's `done`
                // needs its own check.
                if (done)
                    done();
            }));
    }
};

} // namespace

std::shared_ptr<AudioFactory> makeAudioFactory() {
    return std::make_shared<PlatformAudioFactory>();
}

} // namespace orvane
