/*
 * Converts 16- and 32-bit unsigned numbers to and from packet bytes by shifting, so the result
 * doesn't depend on the host's byte order or on the alignment of the offset. Each read has a write
 * that undoes it.
 */
#pragma once

#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::wire {

// Fixed-width numbers at an offset of a packet. The caller has checked that `offset + width`
// lies within the bytes; these helpers do no bounds checks of their own.

inline std::uint16_t readLE16(ByteView bytes, std::size_t offset) {
    // The bytes 34 12 (hex) give 0x1234; the shift works on a promoted int, hence the cast back.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint16_t readBE16(ByteView bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

inline std::uint32_t readLE32(ByteView bytes, std::size_t offset) {
    // Each byte is widened before its shift: promoted to a signed int instead, a top byte of 0x80
    // or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

inline std::uint32_t readBE32(ByteView bytes, std::size_t offset) {
    return (static_cast<std::uint32_t>(bytes[offset]) << 24) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 8) |
           static_cast<std::uint32_t>(bytes[offset + 3]);
}

inline void writeLE16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void writeBE16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

inline void writeLE32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void writeBE32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    // The shifts run 24, 16, 8, 0, so the highest byte lands at the lowest offset.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

} // namespace orvane::wire
