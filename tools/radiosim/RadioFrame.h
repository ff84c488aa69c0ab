#pragma once

#include "protocol/Bytes.h"
#include "protocol/CIVFrame.h"

#include <algorithm>
#include <cstdint>

namespace orvane::sim {

/// Appends `tail` to `bytes`. (Sized first and copied: g++ 12 warns falsely about inserting
/// into a vector made from a short initializer list.)
inline void append(Bytes &bytes, ByteView tail) {
    const auto size = bytes.size();
    bytes.resize(size + tail.size());
    std::copy(tail.begin(), tail.end(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

/// A frame as the radio sends it: FE FE to from, then `body` (command and payload), then FD.
/// The protocol's encoder always writes the controller's address as sender; the radio's frames
/// carry the radio's own.
inline Bytes radioFrame(std::uint8_t to, std::uint8_t from, ByteView body) {
    Bytes bytes(body.size() + 5);
    bytes[0] = civPreamble;
    bytes[1] = civPreamble;
    bytes[2] = to;
    bytes[3] = from;
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    bytes.back() = civEndOfMessage;
    return bytes;
}

} // namespace orvane::sim
