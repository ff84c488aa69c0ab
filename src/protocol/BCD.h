#pragma once

#include "Bytes.h"

#include <cstdint>
#include <optional>

// Packed-decimal (BCD) encodings used in CI-V payloads: one byte holds two decimal digits, the
// tens digit in the high nibble.
//
// A radio never sends a nibble above 9, but a serial line that loses a byte shifts the next
// frame's bytes into a field, and nothing on the line tells. So a value taken from the radio
// goes through the checked decoders, which give nothing for such a field. The plain decoders
// take nibbles 0xA-0xF at their numeric value (0x1A decodes as 20): for showing whatever
// arrived, as the simulator's log does, and for reading back our own encodings.

namespace orvane {

/// Least significant digit pair first, exactly `byteCount` bytes (frequencies: 5 bytes).
/// Negative values encode as 0; digits that do not fit are dropped.
Bytes bcdLittleEndian(std::int64_t value, int byteCount);

/// Most significant digit pair first, exactly `byteCount` bytes, filled from the end
/// (levels: 2 bytes, 128 -> 01 28). Negative values encode as 0; digits that do not fit are
/// dropped.
Bytes bcdBigEndian(std::int64_t value, int byteCount);

/// First byte least significant. Only the first 9 bytes count: more than 18 digits would not fit
/// a signed 64-bit value. An empty input is 0.
std::int64_t decodeBCDLittleEndian(ByteView bytes);

/// First byte most significant. Only the last 9 bytes count, for the same reason.
std::int64_t decodeBCDBigEndian(ByteView bytes);

/// Whether every nibble of `bytes` is a decimal digit, 0...9.
bool isDecimal(ByteView bytes);

/// As decodeBCDLittleEndian, but none when a nibble is above 9, when there are no bytes, or
/// when there are more than fit (9 bytes).
std::optional<std::int64_t> checkedBCDLittleEndian(ByteView bytes);

/// As decodeBCDBigEndian, with the same refusals as checkedBCDLittleEndian.
std::optional<std::int64_t> checkedBCDBigEndian(ByteView bytes);

/// One BCD byte (tens in the high nibble) as its value, 0...165.
constexpr std::int64_t bcdByteValue(std::uint8_t byte) {
    return (byte >> 4) * 10 + (byte & 0x0F);
}

} // namespace orvane
