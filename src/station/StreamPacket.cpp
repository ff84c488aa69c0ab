/*
 * Reads and builds the 16-byte header that stream packets begin with: length at offset 0, type at
 * 4, sequence at 6, sender id at 8 and receiver id at 12.
 */
#include "StreamPacket.h"

#include "protocol/WireOrder.h"

#include <algorithm>

namespace orvane::station {

std::optional<StreamHeader> readStreamHeader(ByteView datagram) {
    // The size test comes first, so the length field is read only when its four bytes exist.
    if (datagram.size() < streamHeaderSize || wire::readLE32(datagram, 0) != datagram.size())
        return std::nullopt;
    StreamHeader header;
    header.type = wire::readLE16(datagram, 4);
    header.sequence = wire::readLE16(datagram, 6);
    std::copy_n(datagram.begin() + 8, 4, header.sender.begin());
    std::copy_n(datagram.begin() + 12, 4, header.receiver.begin());
    return header;
}

Bytes makeStreamPacket(std::size_t length, std::uint16_t type, std::uint16_t sequence,
                       std::uint32_t sender, const StreamId &receiver) {
    Bytes packet(std::max(length, streamHeaderSize), 0);
    wire::writeLE32(packet, 0, static_cast<std::uint32_t>(packet.size()));
    wire::writeLE16(packet, 4, type);
    wire::writeLE16(packet, 6, sequence);
    wire::writeLE32(packet, 8, sender);
    std::copy(receiver.begin(), receiver.end(), packet.begin() + 12);
    return packet;
}

StreamId streamIdBytes(std::uint32_t id) {
    // Matches the byte order writeLE32 gives the sender field: 0x12345678 becomes 78 56 34 12.
    return {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24)};
}

} // namespace orvane::station
