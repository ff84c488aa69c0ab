#pragma once

#include "session/AudioFactory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

/// The session's audio objects, with the changes that sharing the radio with other programs
/// needs. A key from a program takes its audio from that program, never from the operator's
/// microphone: from the transmit device's monitor while there is one, otherwise (over USB, where
/// the program plays into the radio's own sound device) no audio at all. And while the receive
/// devices exist, the receiver plays on the output that feeds both the speaker and them.
///
/// Lives on the GUI thread, like the session that calls it.
class SharingAudioFactory : public AudioFactory {
public:
    explicit SharingAudioFactory(std::shared_ptr<AudioFactory> audio);

    /// The next transmit path is for a program's key (true), or the operator's (false).
    void setProgramKeying(bool isProgram) { isProgramKeying_ = isProgram; }
    bool isProgramKeying() const { return isProgramKeying_; }
    /// The source a program's key records from; none: a program's key sends no audio.
    void setProgramTransmitSource(std::optional<std::string> source) {
        programSource_ = std::move(source);
    }
    /// The output every receive player uses instead of the speaker it is given; none: as given.
    void setPlaybackOutput(std::optional<std::string> output) {
        routing_->output = std::move(output);
        ++routing_->changes;
    }
    /// While set, the players built mute the speaker through this instead of muting themselves,
    /// so that what they feed besides the speaker goes on hearing the receiver. Called on the
    /// GUI thread.
    void setSpeakerMuting(std::function<void(bool muted)> mute) {
        routing_->speakerMuting = std::move(mute);
        ++routing_->changes;
    }
    /// Likewise for the operator's volume: set on the speaker alone, with the players built
    /// at full level, so that what they feed besides the speaker keeps the receiver's level.
    void setSpeakerVolume(std::function<void(int percent)> volume) {
        routing_->speakerVolume = std::move(volume);
        ++routing_->changes;
    }

    void requestMicrophoneAccess(std::function<void(bool granted)> done) override;
    void findRadioOutput(const std::string &storedUID,
                         std::function<void(std::optional<std::string> uid)> done) override;
    void buildCapture(const std::string &storedUID, Built<ReceiveCapture> done) override;
    void buildPlayer(const std::string &uid, std::shared_ptr<AudioRingBuffer> buffer,
                     Built<ReceivePlayer> done) override;
    void buildTransmit(const std::string &inputUID, TransmitAudio::Destination destination,
                       double gainDB, Built<SessionAudio> done) override;
    void stop(std::unique_ptr<SessionAudio> object, std::function<void()> done) override;

private:
    /// Where the receive players go, shared with the builds still on their way.
    struct Routing {
        std::optional<std::string> output;
        std::function<void(bool)> speakerMuting;
        std::function<void(int)> speakerVolume;
        std::uint64_t changes = 0;
    };
    static void buildRouted(std::shared_ptr<AudioFactory> audio, std::shared_ptr<Routing> routing,
                            const std::string &uid, std::shared_ptr<AudioRingBuffer> buffer,
                            Built<ReceivePlayer> done);

    std::shared_ptr<AudioFactory> audio_;
    bool isProgramKeying_ = false;
    std::optional<std::string> programSource_;
    std::shared_ptr<Routing> routing_ = std::make_shared<Routing>();
};

} // namespace orvane
