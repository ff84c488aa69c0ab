/*
 * Frames outgoing CI-V and audio payloads and unwraps received ones. The builders reserve header
 * plus payload through makeStreamPacket, pass 0 as the stream sequence and then write their own
 * header fields. The payload parsers test size before reading any field and return a view into the
 * caller's packet, so that buffer must outlive the result.
 */
#include "CIVAudioPackets.h"

#include "protocol/WireOrder.h"

#include <algorithm>

namespace orvane {

namespace {

// Six payload bytes with counter 0x0102 give a 27-byte packet with 06 00 at 17 and 01 02 at 19.
// The cast keeps only 16 bits of the length, so callers must stay within maxCIVPayload.
Bytes makeCIVPacket(std::uint8_t marker, ByteView payload, std::uint16_t civSeq,
                    const StreamAddress &address) {
    Bytes packet =
        makeStreamPacket(civHeaderSize + payload.size(), StreamPacketType::data, 0, address);
    packet[16] = marker;
    wire::writeLE16(packet, 17, static_cast<std::uint16_t>(payload.size()));
    wire::writeBE16(packet, 19, civSeq);
    std::copy(payload.begin(), payload.end(), packet.begin() + civHeaderSize);
    return packet;
}

} // namespace

Bytes makeCIVDataPacket(ByteView civ, std::uint16_t civSeq, const StreamAddress &address) {
    return makeCIVPacket(civDataMarker, civ, civSeq, address);
}

Bytes makeCIVOpenClosePacket(bool isOpen, std::uint16_t civSeq, const StreamAddress &address) {
    const std::uint8_t command = isOpen ? civOpenCommand : civCloseCommand;
    return makeCIVPacket(civOpenCloseMarker, ByteView(&command, 1), civSeq, address);
}

std::optional<ByteView> civPayload(ByteView packet) {
    // The size test must stay first: it keeps the reads at 16 to 18 in range.
    if (packet.size() <= civHeaderSize || streamPacketType(packet) != 0 ||
        packet[16] != civDataMarker || wire::readLE16(packet, 17) != packet.size() - civHeaderSize)
        return std::nullopt;
    return packet.subspan(civHeaderSize);
}

Bytes makeAudioPacket(ByteView samples, std::uint16_t audioSeq, const StreamAddress &address) {
    Bytes packet =
        makeStreamPacket(audioHeaderSize + samples.size(), StreamPacketType::data, 0, address);
    packet[16] = 0x80;
    packet[17] = 0x00;
    wire::writeBE16(packet, 18, audioSeq);
    wire::writeBE16(packet, 22, static_cast<std::uint16_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), packet.begin() + audioHeaderSize);
    return packet;
}

std::optional<ByteView> audioPayload(ByteView packet) {
    // Unlike the CI-V length, this one is big-endian: 1,364 sample bytes make a 1,388-byte packet
    // carrying 05 54.
    if (packet.size() <= audioHeaderSize || streamPacketType(packet) != 0 ||
        wire::readBE16(packet, 22) != packet.size() - audioHeaderSize)
        return std::nullopt;
    return packet.subspan(audioHeaderSize);
}

std::uint16_t audioCounter(ByteView packet) {
    return wire::readBE16(packet, 18);
}

} // namespace orvane
