#pragma once

#include "protocol/Bytes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace orvane::station {

/// The simulated radio as the LAN side sees it. Called on the simulator's one thread only.
class RadioEndpoint {
public:
    virtual ~RadioEndpoint() = default;
    /// From now on the radio's CI-V output (replies, transceive reports, scope frames) goes to
    /// `sink`, in any chunking, until detachNetwork().
    virtual void attachNetwork(std::function<void(orvane::Bytes)> sink) = 0;
    virtual void detachNetwork() = 0;
    /// The client holding the radio is gone (its goodbye, its silence, the radio's hang-up)
    /// while others may still listen: whatever it left on, such as the transmitter, goes off.
    virtual void controllerLeft() {}
    /// CI-V bytes from the client, in the order the client sent them, each packet once.
    virtual void receiveCIV(orvane::ByteView bytes) = 0;
    /// A client let in beside the holder opened its CI-V: from now on until listenerLeft(),
    /// `answers` takes what is for that listener alone (the answers to its own requests), in
    /// any chunking. It hears the rest with the holder, through the attached sink.
    virtual void listenerJoined(std::uint64_t /*listener*/,
                                std::function<void(orvane::Bytes)> /*answers*/) {}
    /// A listener's CI-V bytes, in the order it sent them. Unless the radio answers a
    /// listener's requests itself, nothing of a listener's reaches it.
    virtual void listenerCIV(std::uint64_t /*listener*/, orvane::ByteView /*bytes*/) {}
    virtual void listenerLeft(std::uint64_t /*listener*/) {}
    /// Fills `out` with the next receive audio: 48 kHz mono, signed 16-bit.
    virtual void renderReceiveAudio(std::span<std::int16_t> out) = 0;
    /// The client's transmit audio: 48 kHz mono, signed 16-bit.
    virtual void acceptTransmitAudio(std::span<const std::int16_t> samples) = 0;
    /// A step of a client's session worth telling a watcher: login, token, disconnect.
    virtual void noteSession(const std::string &) {}
};

} // namespace orvane::station
