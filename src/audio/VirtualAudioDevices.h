#pragma once

#include "AudioError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class PulseConnection;

/// The two sound devices other programs use while the radio is reached over the network, where
/// it has no sound device of its own on this computer: "Orvane receive audio", a source to
/// record the receiver from, and "Orvane transmit audio", a sink whose audio goes to the radio
/// while a program keys it. The receiver reaches the source through `receiveOutput`, an output
/// that plays on the speaker and into the source at once. They exist as long as this object.
///
/// Creating and destroying ask the audio system and block: never on the GUI thread.
class VirtualAudioDevices {
public:
    static constexpr const char *transmitSink = "orvane_transmit_audio";
    static constexpr const char *receiveSource = "orvane_receive_audio";
    static constexpr const char *receiveOutput = "orvane_receive_output";

    /// Loads the devices, with the receiver heard on `speaker` (empty: the default output).
    static AudioResult<std::unique_ptr<VirtualAudioDevices>> create(const std::string &speaker);
    ~VirtualAudioDevices();

    VirtualAudioDevices(const VirtualAudioDevices &) = delete;
    VirtualAudioDevices &operator=(const VirtualAudioDevices &) = delete;

    /// Silences or restores the receiver on the speaker alone: the receive device goes on
    /// hearing it, since a program decoding the receiver still needs it while the operator has
    /// muted the speaker.
    void setSpeakerMuted(bool muted);

    /// What a program played into the transmit sink, to record and send.
    static std::string transmitMonitor() { return std::string(transmitSink) + ".monitor"; }

private:
    explicit VirtualAudioDevices(std::unique_ptr<PulseConnection> connection);
    void unloadAll();

    std::unique_ptr<PulseConnection> connection_;
    /// In loading order; unloaded in reverse.
    std::vector<std::uint32_t> modules_;
    std::string speaker_;
    /// The module whose output plays on the speaker and into the receive device.
    std::uint32_t sharedOutputModule_ = 0;
};

} // namespace orvane
