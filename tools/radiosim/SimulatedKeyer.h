#pragma once

#include "protocol/Clock.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::sim {

/// The radio's CW keyer for CI-V text: it sends each message at the key speed set when it
/// started, after whatever it is still sending, with a word gap between messages.
class SimulatedKeyer {
public:
    /// Adds the message to what is being sent; the dot length is the given speed's.
    void send(std::string_view message, std::int64_t wordsPerMinute, MonotonicTime now);
    /// Drops everything at once.
    void stop() { keying_.clear(); }

    bool isSending(MonotonicTime now) const;
    /// Whether the key is down at `now`.
    bool isKeyDown(MonotonicTime now) const;
    /// When the last message ends; none while idle.
    std::optional<MonotonicTime> endsAt() const;

private:
    std::vector<std::uint8_t> keying_;
    MonotonicTime start_{};
    Duration dot_{};
};

} // namespace orvane::sim
