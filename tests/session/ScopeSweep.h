#pragma once

#include "protocol/BCD.h"
#include "support/ScriptedTransport.h"

#include <cstddef>
#include <cstdint>

namespace orvane::testing {

/// One whole sweep from the radio in a single division: in centre mode `first` is the centre and
/// `second` the half-span, in fixed-edge mode they are the edges.
inline Bytes sweep(bool isCentered, std::int64_t first, std::int64_t second,
                   std::uint8_t level = 0x50, std::size_t bins = 8) {
    Bytes payload{0x00, 0x00, 0x01, 0x01, isCentered ? std::uint8_t{0} : std::uint8_t{1}};
    const auto a = bcdLittleEndian(first, 5);
    const auto b = bcdLittleEndian(second, 5);
    payload.insert(payload.end(), a.begin(), a.end());
    payload.insert(payload.end(), b.begin(), b.end());
    payload.push_back(0x00);
    payload.insert(payload.end(), bins, level);
    return radioFrame(0x27, payload);
}

} // namespace orvane::testing
