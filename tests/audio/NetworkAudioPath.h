#pragma once

#include "audio/AudioOutputPlayer.h"
#include "audio/AudioRingBuffer.h"
#include "lan/LanSide.h"
#include "runtime/QtClock.h"
#include "station/RadioEndpoint.h"
#include "transport/IcomNetworkTransport.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orvane::testing {

/// A radio behind the simulator's LAN side whose receive audio is a steady tone, or bursts of it
/// with silence between, each burst's start stamped with the time the radio took it in: the time
/// it renders the packet, less the part of the packet that follows the start.
class ToneRadio final : public station::RadioEndpoint {
public:
    struct Tone {
        double hz = 700;
        double amplitude = 0.5;
        /// 0 for a steady tone; else a burst of `burstSeconds` every `periodSeconds`.
        double periodSeconds = 0;
        double burstSeconds = 0;
    };

    explicit ToneRadio(Tone tone)
        : tone_(tone) {}

    void attachNetwork(std::function<void(Bytes)>) override {}
    void detachNetwork() override {}
    void receiveCIV(ByteView) override {}
    void renderReceiveAudio(std::span<std::int16_t> out) override;
    void acceptTransmitAudio(std::span<const std::int16_t>) override {}

    /// When each burst began at the radio, in order.
    std::vector<std::chrono::steady_clock::time_point> burstStarts() const;

private:
    const Tone tone_;
    std::int64_t rendered_ = 0; // samples
    mutable std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> burstStarts_;
};

/// The simulator's LAN side on loopback with the given faults on its link, our network
/// transport connected to it, its receive audio into a ring buffer and the player on the private
/// PulseAudio server's "speaker". Made and used on a thread whose event loop runs (the simulator
/// lives there); the transport and the player have their own threads.
class NetworkAudioPath {
public:
    struct Faults {
        double loss = 0; ///< each way
        int delayMs = 0; ///< each way
        int jitterMs = 0;
        std::uint64_t seed = 1;
    };

    /// Connected and playing, or null with `error` set.
    static std::unique_ptr<NetworkAudioPath> start(station::RadioEndpoint &radio, Faults faults,
                                                   std::string &error);
    ~NetworkAudioPath();

    AudioRingBuffer &buffer() { return *buffer_; }
    IcomNetworkTransport &transport() { return *transport_; }

private:
    NetworkAudioPath() = default;

    std::shared_ptr<QtClock> clock_ = std::make_shared<QtClock>();
    std::shared_ptr<AudioRingBuffer> buffer_;
    std::unique_ptr<sim::LanSide> side_;
    std::unique_ptr<IcomNetworkTransport> transport_;
    std::unique_ptr<AudioOutputPlayer> player_;
};

} // namespace orvane::testing
