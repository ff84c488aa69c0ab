/*
 * Builds and reads the datagrams of the stream layer at fixed byte offsets, with numbers in
 * little-endian order. `makeStreamPacket` lays down the common header, and the ping request is
 * built on it and then fills its own bytes after the header. A ping reply instead starts as a copy
 * of the request, so whatever is not overwritten goes back as it came. Nothing is kept between
 * calls.
 */
#include "StreamPackets.h"

#include "protocol/WireOrder.h"

#include <algorithm>

namespace orvane {

namespace {

void writeAddress(Bytes &packet, const StreamAddress &address) {
    wire::writeLE32(packet, 8, address.sender);
    std::copy(address.receiver.begin(), address.receiver.end(), packet.begin() + 12);
}

} // namespace

std::optional<StreamHeader> parseStreamHeader(ByteView datagram) {
    // The last field ends at byte 15, so 16 bytes are enough for every read below and 15 give
    // nullopt.
    if (datagram.size() < streamHeaderSize)
        return std::nullopt;
    StreamHeader header;
    header.length = wire::readLE32(datagram, 0);
    header.type = wire::readLE16(datagram, 4);
    header.sequence = wire::readLE16(datagram, 6);
    header.sender = wire::readLE32(datagram, 8);
    std::copy(datagram.begin() + 12, datagram.begin() + 16, header.receiver.begin());
    return header;
}

std::uint16_t streamPacketType(ByteView datagram) {
    return wire::readLE16(datagram, 4);
}

Bytes makeStreamPacket(std::size_t length, StreamPacketType type, std::uint16_t sequence,
                       const StreamAddress &address) {
    // A length below the header size is raised to it, and the length field is taken from the
    // resulting packet: asking for 10 gives 16 bytes that say 16.
    Bytes packet(std::max(length, streamHeaderSize), 0);
    wire::writeLE32(packet, 0, static_cast<std::uint32_t>(packet.size()));
    wire::writeLE16(packet, 4, static_cast<std::uint16_t>(type));
    wire::writeLE16(packet, 6, sequence);
    writeAddress(packet, address);
    return packet;
}

void setStreamSequence(Bytes &packet, std::uint16_t sequence) {
    wire::writeLE16(packet, 6, sequence);
}

Bytes makePingRequest(std::uint16_t sequence, std::uint32_t timestampMs,
                      const StreamAddress &address) {
    Bytes packet = makeStreamPacket(pingPacketSize, StreamPacketType::ping, sequence, address);
    packet[16] = 0;
    wire::writeLE32(packet, 17, timestampMs);
    return packet;
}

Bytes makePingReply(ByteView request, const StreamAddress &address) {
    Bytes reply(request.begin(), request.end());
    // The request's own length field is not trusted: ours states the reply's real size.
    wire::writeLE32(reply, 0, static_cast<std::uint32_t>(reply.size()));
    writeAddress(reply, address);
    reply[16] = 1;
    return reply;
}

} // namespace orvane
