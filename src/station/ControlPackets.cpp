#include "ControlPackets.h"

#include "StreamPacket.h"
#include "protocol/WireOrder.h"

#include <algorithm>

namespace orvane::station {

namespace {

constexpr std::size_t controlHeaderSize = 32;
constexpr std::size_t capabilitiesHeaderSize = 66;

/// A radio control packet: inner length, the reply marker, and the token as issued.
Bytes makeControlPacket(std::size_t length, std::uint8_t requestType, const Token &token) {
    auto packet = makeStreamPacket(length, packetType::data, 0, 0, StreamId{});
    wire::writeBE32(packet, 16, static_cast<std::uint32_t>(length - streamHeaderSize));
    packet[20] = 2;
    packet[21] = requestType;
    std::copy(token.begin(), token.end(), packet.begin() + 28);
    return packet;
}

} // namespace

std::optional<ControlRequest> readControlRequest(ByteView packet) {
    if (packet.size() < controlHeaderSize || wire::readLE16(packet, 4) != packetType::data ||
        wire::readBE32(packet, 16) != packet.size() - streamHeaderSize)
        return std::nullopt;
    ControlRequest request;
    request.length = packet.size();
    request.requestType = packet[21];
    request.innerSeq = wire::readBE16(packet, 22);
    request.tokenRequest = wire::readLE16(packet, 26);
    std::copy_n(packet.begin() + 28, 4, request.token.begin());
    return request;
}

bool loginCarries(ByteView loginPacket, const std::array<std::uint8_t, 16> &user,
                  const std::array<std::uint8_t, 16> &password) {
    return loginPacket.size() == loginPacketSize &&
           std::equal(user.begin(), user.end(), loginPacket.begin() + 64) &&
           std::equal(password.begin(), password.end(), loginPacket.begin() + 80);
}

std::optional<LoginFields> readLoginFields(ByteView loginPacket) {
    if (loginPacket.size() != loginPacketSize)
        return std::nullopt;
    LoginFields fields;
    std::copy_n(loginPacket.begin() + 64, fields.user.size(), fields.user.begin());
    std::copy_n(loginPacket.begin() + 80, fields.password.size(), fields.password.begin());
    return fields;
}

Bytes makeLoginReply(const ControlRequest &login, const Token &token, std::uint32_t result) {
    auto packet = makeControlPacket(loginReplySize, requestType::login, token);
    wire::writeBE16(packet, 22, login.innerSeq);
    wire::writeLE16(packet, 26, login.tokenRequest);
    wire::writeBE32(packet, 48, result);
    return packet;
}

Bytes makeCapabilities(const RadioIdentity &radio) {
    auto packet = makeControlPacket(capabilitiesHeaderSize + capabilitiesRecordSize, 0, Token{});
    std::copy(radio.guid.begin(), radio.guid.end(), packet.begin() + 66);
    std::copy(radio.name.begin(), radio.name.end(), packet.begin() + 82);
    return packet;
}

Bytes makeConnectionInfo(const RadioIdentity &radio, const Token &token) {
    auto packet = makeControlPacket(connectionInfoSize, requestType::connectionInfo, token);
    std::copy(radio.guid.begin(), radio.guid.end(), packet.begin() + 32);
    std::copy(radio.name.begin(), radio.name.end(), packet.begin() + 64);
    return packet;
}

Bytes makeStatus(std::uint32_t result, bool closing, std::uint16_t civPort, std::uint16_t audioPort,
                 const Token &token) {
    auto packet = makeControlPacket(statusPacketSize, 0, token);
    wire::writeBE32(packet, 48, result);
    packet[64] = closing ? 1 : 0;
    wire::writeBE16(packet, 66, civPort);
    wire::writeBE16(packet, 70, audioPort);
    return packet;
}

} // namespace orvane::station
