#pragma once

#include "protocol/Bytes.h"

#include <cstdint>
#include <string>

namespace orvane::station {

/// The radio's three UDP ports.
enum class LanPort { control, civ, audio };

/// A client's socket: its address in text form (as the shell's socket library writes it) and
/// its port. Two peers are the same socket only if both are equal.
struct Peer {
    std::string address;
    std::uint16_t port = 0;

    bool operator==(const Peer &) const = default;
};

/// One datagram between a radio port and a client socket.
struct Datagram {
    LanPort port = LanPort::control;
    Peer peer;
    Bytes bytes;
};

} // namespace orvane::station
