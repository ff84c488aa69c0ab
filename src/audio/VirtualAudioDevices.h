#pragma once

#include "AudioError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class PulseConnection;

/// The two sound devices other programs use while the radio is reached over the network, where
/// it has no sound device of its own on this computer: "Orvane receive audio", a source to
/// record the receiver from, and "Orvane transmit audio", a sink whose audio goes to the radio
/// while a program keys it. The receiver is played into `receiveOutput`, a feed of Orvane's own
/// that the source and the speaker both take it from; the speaker through a stream of its own,
/// so that the operator's mute and volume leave the source alone. They exist as long as this
/// object.
///
/// Creating and destroying ask the audio system and block: never on the GUI thread.
class VirtualAudioDevices {
public:
    static constexpr const char *transmitSink = "orvane_transmit_audio";
    static constexpr const char *receiveSource = "orvane_receive_audio";
    static constexpr const char *receiveOutput = "orvane_own_receive_feed_not_for_use";

    /// Loads the devices, with the receiver heard on `speaker` (empty: the default output).
    static AudioResult<std::unique_ptr<VirtualAudioDevices>> create(const std::string &speaker);
    ~VirtualAudioDevices();

    VirtualAudioDevices(const VirtualAudioDevices &) = delete;
    VirtualAudioDevices &operator=(const VirtualAudioDevices &) = delete;

    /// Silences or restores the receiver on the speaker alone: the receive device goes on
    /// hearing it, since a program decoding the receiver still needs it while the operator has
    /// muted the speaker.
    void setSpeakerMuted(bool muted);
    /// The operator's volume on the speaker alone, in percent (see SpeakerVolume.h).
    void setSpeakerVolume(int percent);

    /// Whether `name` may stand in a module's arguments as it is: only the characters the
    /// sound server allows in a device's name, none that could end the argument or quote.
    static bool isPlainDeviceName(std::string_view name);

    /// What a program played into the transmit sink, to record and send.
    static std::string transmitMonitor() { return std::string(transmitSink) + ".monitor"; }

private:
    explicit VirtualAudioDevices(std::unique_ptr<PulseConnection> connection);
    void unloadAll();

    std::unique_ptr<PulseConnection> connection_;
    /// In loading order; unloaded in reverse.
    std::vector<std::uint32_t> modules_;
    /// Runs `change` for each of the speaker's streams from the feed (index, channels).
    void onSpeakerStreams(const std::function<void(std::uint32_t, std::uint8_t)> &change);

    /// The module that plays the feed on the speaker.
    std::uint32_t speakerModule_ = 0;
};

} // namespace orvane
