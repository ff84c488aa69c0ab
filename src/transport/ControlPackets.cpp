/*
 * Builds the requests of the control stream and reads the radio's packets. Each request starts in
 * makeControlPacket as a zero-filled packet, and the builders then write fields at fixed offsets,
 * so untouched bytes go out as zero. Incoming packets are first sorted by classifyControlPacket,
 * and each parser insists on its own kind before it reads. That check is what keeps the fixed
 * offsets in range, because the copying helpers test nothing themselves. Parsed results are copies
 * and do not refer to the datagram.
 */
#include "ControlPackets.h"

#include "protocol/AudioFormat.h"
#include "protocol/WireOrder.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

template <std::size_t N>
void put(Bytes &packet, std::size_t offset, const std::array<std::uint8_t, N> &field) {
    std::copy(field.begin(), field.end(), packet.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <std::size_t N> std::array<std::uint8_t, N> take(ByteView packet, std::size_t offset) {
    std::array<std::uint8_t, N> field{};
    std::copy_n(packet.begin() + static_cast<std::ptrdiff_t>(offset), N, field.begin());
    return field;
}

} // namespace

Bytes makeControlPacket(std::size_t length, ControlRequest requestType,
                        const ControlContext &context) {
    // A length under 32 is raised to 32 so that the header writes below, which end at byte 31,
    // fit.
    Bytes packet = makeStreamPacket(std::max(length, controlHeaderSize), StreamPacketType::data, 0,
                                    context.address);
    // Counts the bytes after the stream header: a 128-byte login carries 112, a 64-byte token
    // packet 48.
    wire::writeBE32(packet, 16, static_cast<std::uint32_t>(packet.size() - streamHeaderSize));
    packet[20] = 1;
    packet[21] = static_cast<std::uint8_t>(requestType);
    wire::writeBE16(packet, 22, context.innerSeq);
    wire::writeLE16(packet, 26, context.tokenRequest);
    put(packet, 28, context.token);
    return packet;
}

Bytes makeLoginPacket(const ControlContext &context, const Credential &username,
                      const Credential &password) {
    Bytes packet = makeControlPacket(loginPacketSize, ControlRequest::login, context);
    put(packet, 64, username);
    put(packet, 80, password);
    // sizeof includes the terminating NUL, hence the - 1: six bytes land at 96 to 101.
    std::memcpy(packet.data() + 96, clientName, sizeof clientName - 1);
    return packet;
}

Bytes makeTokenPacket(ControlRequest requestType, const ControlContext &context) {
    return makeControlPacket(tokenPacketSize, requestType, context);
}

Bytes makeConnectionInfoPacket(const ControlContext &context, const RadioIdentity &radio,
                               const Credential &username, bool enablesTransmitAudio) {
    constexpr std::uint32_t sampleRate = audioSampleRate;
    constexpr std::uint8_t pcm16Mono = 4; // the radio's format code for 16-bit mono
    Bytes packet =
        makeControlPacket(connectionInfoPacketSize, ControlRequest::connectionInfo, context);
    put(packet, 32, radio.guid);
    put(packet, 64, radio.name);
    put(packet, 96, username);
    packet[112] = 1;
    packet[113] = enablesTransmitAudio ? 1 : 0;
    packet[114] = pcm16Mono;
    packet[115] = pcm16Mono;
    wire::writeBE32(packet, 116, sampleRate);
    wire::writeBE32(packet, 120, sampleRate);
    // Ports take 32 bits in this request, whereas parseStatus reads 16-bit ones.
    wire::writeBE32(packet, 124, defaultCIVPort);
    wire::writeBE32(packet, 128, defaultAudioPort);
    wire::writeBE32(packet, 132, 150);
    packet[136] = 1;
    return packet;
}

ControlPacketKind classifyControlPacket(ByteView packet) {
    // The size test comes first because the type field lies inside the stream header.
    if (packet.size() < streamHeaderSize || streamPacketType(packet) != 0)
        return ControlPacketKind::unknown;
    switch (packet.size()) {
    case loginReplySize:
        return ControlPacketKind::loginReply;
    case connectionInfoPacketSize:
        return ControlPacketKind::connectionInfo;
    case statusPacketSize:
        return ControlPacketKind::status;
    default:
        break;
    }
    // One record gives 168 bytes, two give 270; a bare 66-byte base has no record and stays
    // unknown. None of the three sizes above equals 66 + 102n, so the switch takes nothing away
    // from this kind.
    if (packet.size() > capabilitiesBaseSize &&
        (packet.size() - capabilitiesBaseSize) % capabilitiesRecordSize == 0)
        return ControlPacketKind::capabilities;
    return ControlPacketKind::unknown;
}

std::optional<LoginReply> parseLoginReply(ByteView packet) {
    if (classifyControlPacket(packet) != ControlPacketKind::loginReply)
        return std::nullopt;
    return LoginReply{wire::readBE32(packet, 48) == 0, take<4>(packet, 28)};
}

std::optional<RadioIdentity> parseCapabilities(ByteView packet) {
    if (classifyControlPacket(packet) != ControlPacketKind::capabilities)
        return std::nullopt;
    // Later records are ignored. The smallest accepted packet has 168 bytes, and these reads end
    // at byte 113.
    return RadioIdentity{take<16>(packet, 66), take<32>(packet, 82)};
}

std::optional<RadioIdentity> parseConnectionInfo(ByteView packet) {
    if (classifyControlPacket(packet) != ControlPacketKind::connectionInfo)
        return std::nullopt;
    return RadioIdentity{take<16>(packet, 32), take<32>(packet, 64)};
}

std::optional<StatusReport> parseStatus(ByteView packet) {
    if (classifyControlPacket(packet) != ControlPacketKind::status)
        return std::nullopt;
    StatusReport report;
    report.refused = wire::readBE32(packet, 48) == 0xFFFFFFFF;
    report.closedByRadio = packet[64] == 1;
    // The report starts out with the default ports, so a 0 here leaves 50002 in place, and a 0
    // below leaves 50003.
    if (const std::uint16_t port = wire::readBE16(packet, 66); port != 0)
        report.civPort = port;
    if (const std::uint16_t port = wire::readBE16(packet, 70); port != 0)
        report.audioPort = port;
    return report;
}

} // namespace orvane
