/*
 * Converts 16-bit and 32-bit numbers to and from packet bytes in either byte order, using shifts
 * so that the result does not depend on the host's own order.
 */
#pragma once

#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace orvane::station {

// Fixed-width numbers at an offset of a packet. The callers check the packet's size before
// reading and size the packet before writing; these helpers do no bounds checks.

inline std::uint16_t readLE16(ByteView bytes, std::size_t at) {
    // The lower offset holds the low byte: 34 12 reads as 0x1234.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t readLE32(ByteView bytes, std::size_t at) {
    // Each byte is widened to unsigned 32 bits before its shift; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline std::uint16_t readBE16(ByteView bytes, std::size_t at) {
    // The lower offset holds the high byte here, so 12 34 reads as 0x1234.
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

inline std::uint32_t readBE32(ByteView bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(bytes[at]) << 24) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 8) |
           static_cast<std::uint32_t>(bytes[at + 3]);
}

inline void writeLE16(Bytes &bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void writeLE32(Bytes &bytes, std::size_t at, std::uint32_t value) {
    // The shift grows by 8 with each byte, so the lowest byte goes out first.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void writeBE16(Bytes &bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

inline void writeBE32(Bytes &bytes, std::size_t at, std::uint32_t value) {
    // The shifts run 24, 16, 8, 0, so the highest byte goes out first.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace orvane::station
