/*
 * Byte-string helpers that let packet tests write expected datagrams as readable hex and take real
 * ones apart. Expected packets are typically built by joining hex pieces with ids, then compared
 * whole, while slicing and searching pick out fields.
 */
#pragma once

#include "protocol/Bytes.h"

#include <cctype>
#include <string_view>

namespace orvane::testing {

/// Bytes from hex text; spaces and '|' only make the fields readable.
inline Bytes hex(std::string_view text) {
    Bytes out;
    // Holds the first digit of a pair, or -1 between pairs. Pairs may span separators, and an odd
    // last digit is dropped. A "0x" prefix would add a stray zero digit.
    int high = -1;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes zeros(std::size_t count) {
    return Bytes(count, 0);
}

// The range must lie within the bytes; nothing is checked.
inline Bytes slice(const Bytes &bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

inline bool contains(const Bytes &haystack, const Bytes &needle) {
    // An empty needle is found in anything, even in empty bytes.
    if (needle.empty() || needle.size() > haystack.size())
        return needle.empty();
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        if (std::equal(needle.begin(), needle.end(),
                       haystack.begin() + static_cast<std::ptrdiff_t>(i)))
            return true;
    }
    return false;
}

} // namespace orvane::testing
