#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvane {

/// Decides which processed frames get published so that the spectrum view is replaced at most
/// `refreshRate` times per second. Frames it refuses are dropped by the caller; the processor
/// has seen them anyway. Time is passed in.
class RefreshRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    /// True when a frame may be published at `now`, which then counts as the last publication:
    /// always for the first frame after construction or reset, and always when `refreshRate` is
    /// 0 or less; otherwise once at least 1 s / `refreshRate` has passed since the last one.
    bool admit(Clock::time_point now, std::int64_t refreshRate);

    /// Nothing counts as published any more (a new connection starts with no spectrum).
    void reset() { lastPublish_.reset(); }

private:
    std::optional<Clock::time_point> lastPublish_;
};

} // namespace orvane
