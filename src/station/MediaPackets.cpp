/*
 * Translates between packet bytes and CI-V payloads or audio samples. The readers check the size
 * before touching a field, then the packet type and the length field, and return nothing on a
 * mismatch. The makers write the media header and payload but leave the stream's number and ids at
 * zero. No state is kept here, so the caller counts the media sequences.
 */
#include "MediaPackets.h"

#include "StreamPacket.h"
#include "protocol/WireOrder.h"

#include "protocol/AudioFormat.h"

#include <algorithm>

namespace orvane::station {

std::optional<CivPacket> readCivPacket(ByteView packet) {
    // The size test must come first, as the later reads rely on it. A 24-byte packet has to
    // announce 3 bytes.
    if (packet.size() <= civHeaderSize || wire::readLE16(packet, 4) != packetType::data ||
        wire::readLE16(packet, 17) != packet.size() - civHeaderSize)
        return std::nullopt;
    return CivPacket{packet[16], packet.subspan(civHeaderSize)};
}

Bytes makeCivPacket(std::uint16_t civSequence, ByteView payload) {
    // Anything beyond the limit is cut off, so the length field always matches the bytes copied.
    const auto n = std::min(payload.size(), civLargestPayload);
    auto packet = makeStreamPacket(civHeaderSize + n, packetType::data, 0, 0, StreamId{});
    packet[16] = civMarker::data;
    wire::writeLE16(packet, 17, static_cast<std::uint16_t>(n));
    wire::writeBE16(packet, 19, civSequence);
    std::copy_n(payload.begin(), n, packet.begin() + civHeaderSize);
    return packet;
}

std::optional<std::vector<std::int16_t>> readAudioPacket(ByteView packet) {
    if (packet.size() <= audioHeaderSize || wire::readLE16(packet, 4) != packetType::data ||
        wire::readBE16(packet, 22) != packet.size() - audioHeaderSize)
        return std::nullopt;
    // The division rounds down: 5 payload bytes at two per sample give 2 samples.
    std::vector<std::int16_t> samples((packet.size() - audioHeaderSize) /
                                      networkAudioBytesPerSample);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            wire::readLE16(packet, audioHeaderSize + networkAudioBytesPerSample * i));
    return samples;
}

Bytes makeAudioPacket(std::uint16_t audioSequence, std::span<const std::int16_t> samples) {
    auto packet = makeStreamPacket(audioHeaderSize + networkAudioBytesPerSample * samples.size(),
                                   packetType::data, 0, 0, StreamId{});
    packet[16] = 0x80;
    wire::writeBE16(packet, 18, audioSequence);
    // The length counts bytes, not samples, and is big-endian although the samples are
    // little-endian.
    wire::writeBE16(packet, 22,
                    static_cast<std::uint16_t>(networkAudioBytesPerSample * samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        wire::writeLE16(packet, audioHeaderSize + networkAudioBytesPerSample * i,
                        static_cast<std::uint16_t>(samples[i]));
    return packet;
}

} // namespace orvane::station
