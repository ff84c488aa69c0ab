#pragma once

#include <functional>

namespace orvane {

/// Turns scroll-wheel deltas into whole steps. A mouse wheel's line is one step; a trackpad's
/// precise deltas take 12 points a step, and what is left over waits for the next event, so a
/// slow swipe still steps. Upward (positive) deltas give positive steps.
class ScrollWheelAccumulator {
public:
    static constexpr double pointsPerStep = 12.0;
    /// More steps than any real scroll gives in one event.
    static constexpr double maximumSteps = 1.0e6;

    /// Answers whether it took the scroll; it is called for every event, also with 0 steps.
    using Handler = std::function<bool(int steps)>;

    /// One event: `delta` is in points when `isPrecise`, in lines otherwise. When the handler
    /// takes it the remainder is kept and this returns true; otherwise the accumulated delta is
    /// dropped, so that scrolling elsewhere never adds to a later step here, and this returns
    /// false for the event to pass on.
    bool offer(double delta, bool isPrecise, const Handler &handler);

    double accumulated() const { return accumulated_; }
    void reset() { accumulated_ = 0.0; }

private:
    double accumulated_ = 0.0;
};

} // namespace orvane
