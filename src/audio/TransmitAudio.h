#pragma once

#include "AudioError.h"
#include "AudioOutputPlayer.h"
#include "AudioQueueInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

/// Carries the microphone to the radio while the transmitter is keyed: captured in 20 ms
/// blocks, gain applied, non-finite samples silenced and overload clipped, then either played
/// on the radio's USB audio output or handed on as 16-bit PCM for the network audio stream.
class TransmitAudio {
public:
    static constexpr double bufferDuration = 0.02;

    /// The network audio stream: called on the capture thread once per block with the block as
    /// signed 16-bit little-endian PCM (1 920 bytes for 20 ms); must be safe to call from there.
    struct Network {
        std::function<void(std::span<const std::uint8_t>)> send;
    };
    /// The radio's USB audio output device.
    struct UsbOutput {
        std::string uid;
    };
    using Destination = std::variant<Network, UsbOutput>;

    static AudioResult<std::unique_ptr<TransmitAudio>>
    create(const std::string &inputUID, Destination destination, double gainDB);

    /// Stops the input, then the player; blocking, any thread but the audio thread.
    void stop();

    /// 10^(dB / 20).
    static float linearGain(double gainDB);
    /// One sample for the USB path: 0 if not finite, else gain × x limited to −1 … 1.
    static float toUSBSample(float x, float gain);
    /// One sample for the network path: 0 if not finite; 32767 at or above full scale; else
    /// max(v, −1) × 32767 truncated toward zero, so full negative scale is −32767.
    static std::int16_t toPCM16Sample(float x, float gain);

private:
    TransmitAudio() = default;

    std::unique_ptr<AudioQueueInput> input_;
    std::unique_ptr<AudioOutputPlayer> player_;
};

} // namespace orvane
