#include "Credential.h"

#include <cstddef>

namespace orvane::station {

namespace {

// Entries 32 to 126; entries 0-31 and 127 are zero.
constexpr std::uint8_t printableEntries[95] = {
    0x47, 0x5D, 0x4C, 0x42, 0x66, 0x20, 0x23, 0x46, 0x4E, 0x57, 0x45, 0x3D, 0x67, 0x76, 0x60, 0x41,
    0x62, 0x39, 0x59, 0x2D, 0x68, 0x7E, 0x7C, 0x65, 0x7D, 0x49, 0x29, 0x72, 0x73, 0x78, 0x21, 0x6E,
    0x5A, 0x5E, 0x4A, 0x3E, 0x71, 0x2C, 0x2A, 0x54, 0x3C, 0x3A, 0x63, 0x4F, 0x43, 0x75, 0x27, 0x79,
    0x5B, 0x35, 0x70, 0x48, 0x6B, 0x56, 0x6F, 0x34, 0x32, 0x6C, 0x30, 0x61, 0x6D, 0x7B, 0x2F, 0x4B,
    0x64, 0x38, 0x2B, 0x2E, 0x50, 0x40, 0x3F, 0x55, 0x33, 0x37, 0x25, 0x77, 0x24, 0x26, 0x74, 0x6A,
    0x28, 0x53, 0x4D, 0x69, 0x22, 0x5C, 0x44, 0x31, 0x36, 0x58, 0x3B, 0x7A, 0x51, 0x5F, 0x52,
};

std::uint8_t tableEntry(unsigned index) {
    return index >= 32 && index <= 126 ? printableEntries[index - 32] : 0;
}

} // namespace

std::array<std::uint8_t, 16> encodeCredential(std::string_view utf8) {
    std::array<std::uint8_t, 16> encoded{};
    for (std::size_t i = 0; i < encoded.size() && i < utf8.size(); ++i) {
        unsigned p = static_cast<unsigned>(i) + static_cast<std::uint8_t>(utf8[i]);
        if (p > 126) {
            const unsigned m = p % 127;
            if (m >= 96)
                continue;
            p = m + 32;
        }
        encoded[i] = tableEntry(p);
    }
    return encoded;
}

std::optional<std::string> decodeCredential(const std::array<std::uint8_t, 16> &field) {
    std::array<std::uint8_t, 256> indexOf{}; // 0: no entry has this value
    for (unsigned index = 32; index <= 126; ++index)
        indexOf[tableEntry(index)] = static_cast<std::uint8_t>(index);
    std::string text;
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0)
        ++length;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned index = indexOf[field[i]];
        if (index == 0)
            return std::nullopt;
        // A character c at position i lands on index i + c, or, past 126, on i + c - 95; for
        // printable c the two ranges never meet, so the index alone says which it was.
        const unsigned c = index >= 32 + i ? index - static_cast<unsigned>(i)
                                           : index + 95 - static_cast<unsigned>(i);
        if (c < 32 || c > 126)
            return std::nullopt;
        text.push_back(static_cast<char>(c));
    }
    for (std::size_t i = length; i < field.size(); ++i) {
        if (field[i] != 0)
            return std::nullopt;
    }
    if (encodeCredential(text) != field)
        return std::nullopt;
    return text;
}

} // namespace orvane::station
