#pragma once

#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane::station {

using Token = std::array<std::uint8_t, 4>;

/// Request types of the client's control packets (byte 21).
namespace requestType {
inline constexpr std::uint8_t login = 0;
inline constexpr std::uint8_t tokenRemoval = 1;
inline constexpr std::uint8_t tokenAcknowledge = 2;
inline constexpr std::uint8_t connectionInfo = 3;
inline constexpr std::uint8_t tokenRenewal = 5;
} // namespace requestType

inline constexpr std::size_t loginPacketSize = 128;
inline constexpr std::size_t tokenPacketSize = 64;
inline constexpr std::size_t connectionInfoSize = 144;
inline constexpr std::size_t loginReplySize = 96;
inline constexpr std::size_t statusPacketSize = 80;
/// One radio record; the capabilities packet is 66 bytes plus one record per radio.
inline constexpr std::size_t capabilitiesRecordSize = 102;

/// Result field of a refused status packet: the radio is in use.
inline constexpr std::uint32_t statusRefused = 0xFFFFFFFF;
/// Result field of a refused login (any non-zero value refuses).
inline constexpr std::uint32_t loginRefused = 0xFEFFFFFF;

/// A control packet from the client, as far as the radio reads it.
struct ControlRequest {
    std::size_t length = 0;
    std::uint8_t requestType = 0;
    std::uint16_t innerSeq = 0;
    std::uint16_t tokenRequest = 0; ///< kept as the two bytes came, echoed in replies
    Token token{};
};

/// A control packet of the client: type 0, at least the 32-byte control header, and an inner
/// length field that equals its real size less the stream header. None otherwise.
std::optional<ControlRequest> readControlRequest(ByteView packet);

/// Whether a login packet carries these encoded user name and password fields.
bool loginCarries(ByteView loginPacket, const std::array<std::uint8_t, 16> &user,
                  const std::array<std::uint8_t, 16> &password);

/// The encoded user name and password fields of a login packet; none if it is not one.
struct LoginFields {
    std::array<std::uint8_t, 16> user{};
    std::array<std::uint8_t, 16> password{};
};
std::optional<LoginFields> readLoginFields(ByteView loginPacket);

/// Who the radio says it is in the capabilities and connection-info packets.
struct RadioIdentity {
    std::array<std::uint8_t, 16> guid{};
    std::array<std::uint8_t, 32> name{}; ///< UTF-8, zero-filled
};

// The radio's control packets. The stream header is zero apart from length and type; the
// stream numbers and ids it on sending.
Bytes makeLoginReply(const ControlRequest &login, const Token &token, std::uint32_t result);
Bytes makeCapabilities(const RadioIdentity &radio);
Bytes makeConnectionInfo(const RadioIdentity &radio, const Token &token);
/// `result` is 0 or statusRefused; the ports are announced big-endian.
Bytes makeStatus(std::uint32_t result, bool closing, std::uint16_t civPort, std::uint16_t audioPort,
                 const Token &token);

} // namespace orvane::station
