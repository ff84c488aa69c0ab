#pragma once

#include "Bytes.h"

#include <cstdint>

namespace orvane {

inline constexpr std::uint8_t civPreamble = 0xFE;
inline constexpr std::uint8_t civEndOfMessage = 0xFD;
/// The sender address on every frame we send, and the address the radio replies to.
inline constexpr std::uint8_t controllerAddress = 0xE0;
/// Receiver address of the radio's unsolicited (transceive) reports.
inline constexpr std::uint8_t broadcastAddress = 0x00;

/// One CI-V message. Where a command has a sub-command, it is the first payload byte.
struct CIVFrame {
    std::uint8_t to = 0;
    std::uint8_t from = 0;
    std::uint8_t command = 0;
    Bytes payload;

    bool operator==(const CIVFrame &) const = default;
};

/// FE FE to E0 command payload FD. The payload is sent as it is, even if it holds 0xFD or 0xFE:
/// CI-V has no escaping, and the callers only build payloads from BCD digits and small codes.
Bytes encodeFrame(std::uint8_t to, std::uint8_t command, ByteView payload = {});

} // namespace orvane
