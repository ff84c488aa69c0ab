#pragma once

#include "StreamPackets.h"
#include "protocol/AudioFormat.h"
#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane {

// Framing of the CI-V and audio streams. Both are data packets (type 0) whose stream sequence
// the tracked send writes; each also carries its own counter, big-endian.
//
// CI-V: 16 marker, 17 payload length n (2, little-endian), 19 counter (2), 21 payload; n + 21.
// Audio: 16 = 0x80 0x00, 18 counter (2), 20 zero (2), 22 payload length n (2), 24 samples
// (signed 16-bit little-endian, mono, 48,000 per second); n + 24.

constexpr std::size_t civHeaderSize = 21;
constexpr std::uint8_t civDataMarker = 0xC1;
constexpr std::uint8_t civOpenCloseMarker = 0xC0;
constexpr std::uint8_t civOpenCommand = 0x04;
constexpr std::uint8_t civCloseCommand = 0x00;
/// The largest CI-V payload the 2-byte length field can carry.
constexpr std::size_t maxCIVPayload = 0xFFFF;

constexpr std::size_t audioHeaderSize = 24;
/// Payload bytes per transmit audio packet: 682 samples, about 14 ms.
constexpr std::size_t maxAudioPayload = 682 * networkAudioBytesPerSample;

/// One CI-V data packet carrying `civ` (at most `maxCIVPayload` bytes) with counter `civSeq`.
Bytes makeCIVDataPacket(ByteView civ, std::uint16_t civSeq, const StreamAddress &address);

/// The 22-byte open (`isOpen`) or close packet of the CI-V stream, with counter `civSeq`.
Bytes makeCIVOpenClosePacket(bool isOpen, std::uint16_t civSeq, const StreamAddress &address);

/// The CI-V bytes of a received packet: present only when it has at least one payload byte,
/// type 0, the data marker, and a length field equal to its real size − 21. The view points
/// into `packet`.
std::optional<ByteView> civPayload(ByteView packet);

/// One audio packet carrying `samples` (at most `maxAudioPayload` bytes) with counter `audioSeq`.
Bytes makeAudioPacket(ByteView samples, std::uint16_t audioSeq, const StreamAddress &address);

/// The sample bytes of a received audio packet: present only when it has at least one payload
/// byte, type 0 and a length field equal to its real size − 24. Bytes 16–21 are not checked.
/// The view points into `packet`.
std::optional<ByteView> audioPayload(ByteView packet);

/// The radio's own counter of its audio packets (bytes 18–19, big-endian) in a packet that
/// `audioPayload` accepts.
std::uint16_t audioCounter(ByteView packet);

} // namespace orvane
