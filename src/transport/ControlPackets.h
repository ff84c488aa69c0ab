#pragma once

#include "Credential.h"
#include "StreamPackets.h"
#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane {

// The packets of the control stream: login, session token and the negotiation of the CI-V and
// audio streams. Beyond the stream header their numbers are big-endian unless noted. We send
// every one of them tracked; the radio's are recognised only with type field 0, by total size.

/// The session token the radio hands out on login; four zero bytes until then.
using SessionToken = std::array<std::uint8_t, 4>;

constexpr std::size_t controlHeaderSize = 32;
constexpr std::size_t loginPacketSize = 128;
constexpr std::size_t tokenPacketSize = 64;
constexpr std::size_t connectionInfoPacketSize = 144;
constexpr std::size_t loginReplySize = 96;
constexpr std::size_t statusPacketSize = 80;
/// A capabilities packet is this base plus one record per radio, at least one.
constexpr std::size_t capabilitiesBaseSize = 66;
constexpr std::size_t capabilitiesRecordSize = 102;

constexpr std::uint16_t defaultControlPort = 50001;
constexpr std::uint16_t defaultCIVPort = 50002;
constexpr std::uint16_t defaultAudioPort = 50003;

/// The name we give the radio as the client program.
constexpr char clientName[] = "Orvane";

enum class ControlRequest : std::uint8_t {
    login = 0,
    tokenRemoval = 1,
    tokenAcknowledge = 2,
    connectionInfo = 3,
    tokenRenewal = 5,
};

/// What a request's 32-byte control header carries besides its length and request type.
struct ControlContext {
    StreamAddress address;      ///< the control stream's ids
    std::uint16_t innerSeq = 0; ///< this request's number: the counter after advancing it
    std::uint16_t tokenRequest = 0;
    SessionToken token{};
};

/// The radio as it describes itself: its 16-byte identifier and its 32-byte name field, kept
/// exactly as received.
struct RadioIdentity {
    std::array<std::uint8_t, 16> guid{};
    std::array<std::uint8_t, 32> name{};

    bool operator==(const RadioIdentity &) const = default;
};

/// A zero-filled request of `length` bytes (32 to 65,551) with the stream header (type 0,
/// sequence 0 for the tracked send to fill in) and the control header:
/// 16 length − 16 (4), 20 = 1, 21 request type, 22 innerSeq (2), 24 zero (2),
/// 26 tokenRequest (2, little-endian), 28 token (4).
Bytes makeControlPacket(std::size_t length, ControlRequest requestType,
                        const ControlContext &context);

/// 128 bytes: user name at 64, password at 80 (both encoded), the client name from 96.
Bytes makeLoginPacket(const ControlContext &context, const Credential &username,
                      const Credential &password);

/// 64 bytes, nothing after the control header: acknowledge, renewal or removal.
Bytes makeTokenPacket(ControlRequest requestType, const ControlContext &context);

/// Our 144-byte request for the CI-V and audio streams: the radio's identity, our encoded user
/// name, receive always on, transmit audio as asked, 16-bit audio at 48,000 samples per second
/// both ways, and the default CI-V and audio ports.
Bytes makeConnectionInfoPacket(const ControlContext &context, const RadioIdentity &radio,
                               const Credential &username, bool enablesTransmitAudio);

enum class ControlPacketKind { loginReply, connectionInfo, capabilities, status, unknown };

/// Which control packet a datagram is: by its type field (must be 0) and its size alone.
ControlPacketKind classifyControlPacket(ByteView packet);

struct LoginReply {
    bool accepted = false; ///< the result field (48–51) is zero
    SessionToken token{};  ///< 28–31
};

/// Each parser returns nullopt unless `classifyControlPacket` gives its kind.
std::optional<LoginReply> parseLoginReply(ByteView packet);
/// The first radio record of a capabilities packet (identifier at 66, name at 82).
std::optional<RadioIdentity> parseCapabilities(ByteView packet);
/// The radio's connection-info packet (identifier at 32, name at 64).
std::optional<RadioIdentity> parseConnectionInfo(ByteView packet);

struct StatusReport {
    bool refused = false;       ///< result field (48–51) is 0xFFFFFFFF: the radio is busy
    bool closedByRadio = false; ///< byte 64 is 1
    std::uint16_t civPort = defaultCIVPort;     ///< 66–67; a 0 there gives the default
    std::uint16_t audioPort = defaultAudioPort; ///< 70–71; a 0 there gives the default
};

std::optional<StatusReport> parseStatus(ByteView packet);

} // namespace orvane
