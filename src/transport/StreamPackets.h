#pragma once

#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane {

// The 16-byte header that opens every datagram of the radio's UDP remote-control protocol, and
// the packets the stream layer itself sends. All header numbers are little-endian:
//   0 length (4, the whole packet), 4 type (2), 6 sequence (2), 8 sender id (4), 12 receiver id (4)

/// A stream id as it travels: four bytes, copied unchanged from the packet that announced it.
using StreamId = std::array<std::uint8_t, 4>;

constexpr std::size_t streamHeaderSize = 16;
/// A ping: the header, byte 16 (0 request, 1 reply) and a 32-bit little-endian time stamp.
constexpr std::size_t pingPacketSize = 21;

enum class StreamPacketType : std::uint16_t {
    data = 0, ///< data packets of the layers above, and idle packets (16 bytes)
    retransmit = 1,
    areYouThere = 3,
    iAmHere = 4,
    disconnect = 5,
    areYouReady = 6, ///< also the radio's I-am-ready answer
    ping = 7,
};

/// Our id as sender and the peer's id bytes as receiver: what every packet we build carries.
struct StreamAddress {
    std::uint32_t sender = 0;
    StreamId receiver{};
};

/// The header of a datagram. `length` is the field as received: receivers go by the datagram's
/// real size, never by this field.
struct StreamHeader {
    std::uint32_t length = 0;
    std::uint16_t type = 0;
    std::uint16_t sequence = 0;
    std::uint32_t sender = 0;
    StreamId receiver{};
};

/// Nullopt when the datagram is shorter than the header.
std::optional<StreamHeader> parseStreamHeader(ByteView datagram);

/// The type field of a datagram of at least `streamHeaderSize` bytes.
std::uint16_t streamPacketType(ByteView datagram);

/// A zero-filled packet of `length` bytes (at least `streamHeaderSize`, below 2^32) whose header
/// holds `length`, `type`, `sequence`, `address.sender` and `address.receiver`.
Bytes makeStreamPacket(std::size_t length, StreamPacketType type, std::uint16_t sequence,
                       const StreamAddress &address);

/// Overwrites the sequence field of a packet of at least `streamHeaderSize` bytes.
void setStreamSequence(Bytes &packet, std::uint16_t sequence);

/// Our ping request: sequence, byte 16 = 0, `timestampMs` little-endian at 17.
Bytes makePingRequest(std::uint16_t sequence, std::uint32_t timestampMs,
                      const StreamAddress &address);

/// The answer to the peer's ping request of `pingPacketSize` bytes: the same bytes with our
/// address written over the ids, byte 16 set to 1 and the length field set to the real size;
/// sequence and time stamp are kept.
Bytes makePingReply(ByteView request, const StreamAddress &address);

} // namespace orvane
