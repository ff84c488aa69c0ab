#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvane {

/// Decides which processed frames get published so that the spectrum view is replaced at most
/// `refreshRate` times per second. Frames it refuses are dropped by the caller; the processor
/// has seen them anyway. Time is passed in.
///
/// A radio that sweeps at the display's rate does not deliver its sweeps exactly one interval
/// apart: the serial line and the network bunch them by a few milliseconds. A strict "one
/// interval since the last publication" refuses every sweep that comes a little early, which
/// at 20 sweeps a second from the radio drops about a third of them. So each publication books
/// the next slot one interval later, and a frame up to a quarter of an interval ahead of its
/// slot is taken. Slots never come closer than one interval, so over any stretch no more than
/// `refreshRate` frames a second get through (and one more at its start).
class RefreshRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    /// True when a frame may be published at `now`: always for the first frame after
    /// construction or reset, and always when `refreshRate` is 0 or less; otherwise from a
    /// quarter of an interval before the slot booked by the last publication.
    bool admit(Clock::time_point now, std::int64_t refreshRate);

    /// Nothing counts as published any more (a new connection starts with no spectrum).
    void reset() { nextSlot_.reset(); }

private:
    std::optional<Clock::time_point> nextSlot_;
};

} // namespace orvane
