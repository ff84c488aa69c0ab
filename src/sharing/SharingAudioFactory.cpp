#include "SharingAudioFactory.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orvane {

namespace {

/// A transmit path that sends nothing: the program that keyed feeds the radio itself.
class NoTransmitAudio final : public SessionAudio {
public:
    void stop() override {}
};

/// A player whose mute and volume change the speaker alone.
class SpeakerMutingPlayer final : public ReceivePlayer {
public:
    SpeakerMutingPlayer(std::unique_ptr<ReceivePlayer> player, std::function<void(bool)> mute,
                        std::function<void(int)> volume)
        : player_(std::move(player))
        , mute_(std::move(mute))
        , volume_(std::move(volume)) {}
    void stop() override { player_->stop(); }
    void setMuted(bool muted) override { mute_(muted); }
    void setVolume(int percent) override {
        if (volume_)
            volume_(percent);
        else
            player_->setVolume(percent);
    }
    void onFailure(std::function<void(AudioError)> handler) override {
        player_->onFailure(std::move(handler));
    }

private:
    std::unique_ptr<ReceivePlayer> player_;
    std::function<void(bool)> mute_;
    std::function<void(int)> volume_;
};

} // namespace

SharingAudioFactory::SharingAudioFactory(std::shared_ptr<AudioFactory> audio)
    : audio_(std::move(audio)) {}

void SharingAudioFactory::requestMicrophoneAccess(std::function<void(bool granted)> done) {
    audio_->requestMicrophoneAccess(std::move(done));
}

void SharingAudioFactory::findRadioOutput(
    const std::string &storedUID, std::function<void(std::optional<std::string> uid)> done) {
    audio_->findRadioOutput(storedUID, std::move(done));
}

void SharingAudioFactory::buildCapture(const std::string &storedUID, Built<ReceiveCapture> done) {
    audio_->buildCapture(storedUID, std::move(done));
}

/// A player on the current routing. The session installs whichever of its overlapping builds
/// finishes last, so a build asked for before the routing changed would otherwise be installed
/// after the one asked for the new routing: the receiver would bypass the shared devices, and a
/// mute would silence them too. Such a build is done again on the routing in force when it ends.
void SharingAudioFactory::buildRouted(std::shared_ptr<AudioFactory> audio,
                                      std::shared_ptr<Routing> routing, const std::string &uid,
                                      std::shared_ptr<AudioRingBuffer> buffer,
                                      Built<ReceivePlayer> done) {
    const auto asked = routing->changes;
    auto mute = routing->speakerMuting;
    auto volume = routing->speakerVolume;
    audio->buildPlayer(
        routing->output.value_or(uid), buffer,
        [audio, routing, uid, buffer, asked, mute = std::move(mute), volume = std::move(volume),
         done = std::move(done)](AudioResult<std::unique_ptr<ReceivePlayer>> built) mutable {
            if (built.ok() && routing->changes != asked) {
                audio->stop(built.take(), {});
                buildRouted(std::move(audio), std::move(routing), uid, std::move(buffer),
                            std::move(done));
                return;
            }
            if (!built.ok() || !mute) {
                done(std::move(built));
                return;
            }
            done(AudioResult<std::unique_ptr<ReceivePlayer>>(std::make_unique<SpeakerMutingPlayer>(
                built.take(), std::move(mute), std::move(volume))));
        });
}

void SharingAudioFactory::buildPlayer(const std::string &uid,
                                      std::shared_ptr<AudioRingBuffer> buffer,
                                      Built<ReceivePlayer> done) {
    buildRouted(audio_, routing_, uid, std::move(buffer), std::move(done));
}

void SharingAudioFactory::buildTransmit(const std::string &inputUID,
                                        TransmitAudio::Destination destination, double gainDB,
                                        Built<SessionAudio> done) {
    if (!isProgramKeying_) {
        audio_->buildTransmit(inputUID, std::move(destination), gainDB, std::move(done));
        return;
    }
    if (programSource_) {
        // The program sets its own level; the operator's microphone gain is not for it.
        audio_->buildTransmit(*programSource_, std::move(destination), 0.0, std::move(done));
        return;
    }
    // Completions never run inside the call that asked for them.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done)] {
            done(AudioResult<std::unique_ptr<SessionAudio>>(std::make_unique<NoTransmitAudio>()));
        },
        Qt::QueuedConnection);
}

void SharingAudioFactory::stop(std::unique_ptr<SessionAudio> object, std::function<void()> done) {
    audio_->stop(std::move(object), std::move(done));
}

} // namespace orvane
