/*
 * Turns integers into packed decimal bytes and back. Encoding peels off two digits at a time from
 * the low end, and the big-endian form is that result reversed. Decoding runs from the most
 * significant pair down, multiplying by 100 at each step. The checked decoders test the field
 * first and then use the plain ones.
 */
#include "BCD.h"

#include <algorithm>

namespace orvane {

namespace {

// Needs a value of 0 or more, which the caller ensures; 74 gives 0x74.
std::uint8_t lowPair(std::int64_t value) {
    const auto pair = static_cast<std::uint8_t>(value % 100);
    return static_cast<std::uint8_t>(((pair / 10) << 4) | (pair % 10));
}

constexpr std::size_t maximumDigitPairs = 9;

} // namespace

Bytes bcdLittleEndian(std::int64_t value, int byteCount) {
    Bytes out(static_cast<std::size_t>(std::max(byteCount, 0)), 0);
    std::int64_t rest = std::max<std::int64_t>(value, 0);
    // 14074000 in 5 bytes gives 00 40 07 14 00.
    for (auto &byte : out) {
        byte = lowPair(rest);
        rest /= 100;
    }
    return out;
}

Bytes bcdBigEndian(std::int64_t value, int byteCount) {
    Bytes out = bcdLittleEndian(value, byteCount);
    std::reverse(out.begin(), out.end());
    return out;
}

std::int64_t decodeBCDLittleEndian(ByteView bytes) {
    // Nine bytes cannot overflow even with nibbles above 9: at 165 a byte the total stays below
    // 1.7e18.
    const auto used = bytes.first(std::min(bytes.size(), maximumDigitPairs));
    std::int64_t value = 0;
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        value = value * 100 + bcdByteValue(*it);
    return value;
}

std::int64_t decodeBCDBigEndian(ByteView bytes) {
    const auto used = bytes.last(std::min(bytes.size(), maximumDigitPairs));
    std::int64_t value = 0;
    for (const auto byte : used)
        value = value * 100 + bcdByteValue(byte);
    return value;
}

bool isDecimal(ByteView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; });
}

std::optional<std::int64_t> checkedBCDLittleEndian(ByteView bytes) {
    // The empty case needs its own test, as `isDecimal` is true for no bytes and the decoder would
    // return 0, which looks like a real reading.
    if (bytes.empty() || bytes.size() > maximumDigitPairs || !isDecimal(bytes))
        return std::nullopt;
    return decodeBCDLittleEndian(bytes);
}

std::optional<std::int64_t> checkedBCDBigEndian(ByteView bytes) {
    if (bytes.empty() || bytes.size() > maximumDigitPairs || !isDecimal(bytes))
        return std::nullopt;
    return decodeBCDBigEndian(bytes);
}

} // namespace orvane
