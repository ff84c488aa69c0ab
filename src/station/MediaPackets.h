#pragma once

#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::station {

/// Marker byte of a CI-V stream packet.
namespace civMarker {
inline constexpr std::uint8_t data = 0xC1;
inline constexpr std::uint8_t openClose = 0xC0;
} // namespace civMarker

/// Command byte of the client's CI-V open and close packets.
inline constexpr std::uint8_t civOpenCommand = 0x04;
inline constexpr std::uint8_t civCloseCommand = 0x00;

inline constexpr std::size_t civHeaderSize = 21;
inline constexpr std::size_t audioHeaderSize = 24;
/// The largest payload one CI-V packet's two-byte length field can carry.
inline constexpr std::size_t civLargestPayload = 0xFFFF;

/// A CI-V stream packet from the client: its marker and payload.
struct CivPacket {
    std::uint8_t marker = 0;
    ByteView payload;
};

/// A CI-V stream packet whose length field at 17 (little-endian) equals its real payload size,
/// with a payload of at least one byte; none otherwise. The payload views `packet`.
std::optional<CivPacket> readCivPacket(ByteView packet);

/// A CI-V data packet to the client; the stream numbers and ids it on sending.
/// `payload` is at most civLargestPayload bytes.
Bytes makeCivPacket(std::uint16_t civSequence, ByteView payload);

/// The samples of an audio stream packet from the client whose length field at 22 (big-endian)
/// equals its real payload size and whose payload is not empty; none otherwise. A trailing odd
/// byte is not a sample.
std::optional<std::vector<std::int16_t>> readAudioPacket(ByteView packet);

/// An audio packet to the client: samples little-endian; the stream numbers and ids it.
Bytes makeAudioPacket(std::uint16_t audioSequence, std::span<const std::int16_t> samples);

} // namespace orvane::station
