#pragma once

#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane::station {

/// The four id bytes of one side of a stream, kept as they came off the wire.
using StreamId = std::array<std::uint8_t, 4>;

inline constexpr std::size_t streamHeaderSize = 16;

/// Values of the header's type field.
namespace packetType {
inline constexpr std::uint16_t data = 0; ///< data packets and idle packets
inline constexpr std::uint16_t retransmit = 1;
inline constexpr std::uint16_t areYouThere = 3;
inline constexpr std::uint16_t iAmHere = 4;
inline constexpr std::uint16_t disconnect = 5;
inline constexpr std::uint16_t ready = 6; ///< are-you-ready from the client, I-am-ready back
inline constexpr std::uint16_t ping = 7;
} // namespace packetType

inline constexpr std::size_t pingPacketSize = 21;

struct StreamHeader {
    std::uint16_t type = 0;
    std::uint16_t sequence = 0;
    StreamId sender{};
    StreamId receiver{};
};

/// The header of a datagram at least a header long whose length field equals its real size;
/// none for anything else, so nothing past the end of a datagram is ever read.
std::optional<StreamHeader> readStreamHeader(ByteView datagram);

/// A zero-filled packet of `length` bytes (at least a header) with its header filled in.
Bytes makeStreamPacket(std::size_t length, std::uint16_t type, std::uint16_t sequence,
                       std::uint32_t sender, const StreamId &receiver);

/// Ids are written little-endian, as the header's numbers are.
StreamId streamIdBytes(std::uint32_t id);

} // namespace orvane::station
