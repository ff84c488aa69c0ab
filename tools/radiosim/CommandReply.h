#pragma once

#include "protocol/Bytes.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace orvane::sim {

inline constexpr std::uint8_t civOk = 0xFB; ///< the radio's "OK" answer
inline constexpr std::uint8_t civNg = 0xFA; ///< the radio's "NG" answer: refused, nothing changed

/// What the radio answers one command with: FB, FA, or a data frame. `body` is the command byte
/// followed by the payload.
struct CommandReply {
    Bytes body;

    static CommandReply ok() { return {{civOk}}; }
    static CommandReply ng() { return {{civNg}}; }
    static CommandReply data(std::uint8_t command, ByteView payload) {
        Bytes body(payload.size() + 1);
        body[0] = command;
        std::copy(payload.begin(), payload.end(), body.begin() + 1);
        return {std::move(body)};
    }
    static CommandReply data(std::uint8_t command, std::initializer_list<std::uint8_t> payload) {
        return data(command, ByteView(payload.begin(), payload.size()));
    }
    static CommandReply okIf(bool accepted) { return accepted ? ok() : ng(); }
    /// No answer at all, as to the frequency and mode a program announces with 00 and 01.
    static CommandReply none() { return {}; }

    bool operator==(const CommandReply &) const = default;
};

} // namespace orvane::sim
