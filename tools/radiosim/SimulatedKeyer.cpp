/*
 * Turns messages into a row of dot units and derives the key's state from the time elapsed since
 * the start, so no timer has to step it.
 */
#include "SimulatedKeyer.h"

#include "protocol/MorseText.h"

#include <algorithm>

namespace orvane::sim {

void SimulatedKeyer::send(std::string_view message, std::int64_t wordsPerMinute,
                          MonotonicTime now) {
    const auto keying = morseKeying(message);
    if (!isSending(now)) {
        keying_.clear();
        start_ = now;
        // The clamp keeps the dot between 25 and 200 ms, so isKeyDown never divides by zero.
        dot_ = std::chrono::duration_cast<Duration>(std::chrono::milliseconds(1200)) /
               std::clamp<std::int64_t>(wordsPerMinute, 6, 48);
    } else {
        // A message sent meanwhile is queued after a word gap and keeps the running speed; its own
        // `wordsPerMinute` is ignored.
        keying_.insert(keying_.end(), 7, 0);
    }
    keying_.insert(keying_.end(), keying.begin(), keying.end());
}

bool SimulatedKeyer::isSending(MonotonicTime now) const {
    const auto end = endsAt();
    return end && now < *end;
}

bool SimulatedKeyer::isKeyDown(MonotonicTime now) const {
    if (!isSending(now) || now < start_)
        return false;
    const auto index = static_cast<std::size_t>((now - start_) / dot_);
    return index < keying_.size() && keying_[index] != 0;
}

std::optional<MonotonicTime> SimulatedKeyer::endsAt() const {
    if (keying_.empty())
        return std::nullopt;
    return start_ + dot_ * static_cast<std::int64_t>(keying_.size());
}

} // namespace orvane::sim
