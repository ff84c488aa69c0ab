#include "ScrollWheelAccumulator.h"

#include <cmath>

namespace orvane {

bool ScrollWheelAccumulator::offer(double delta, bool isPrecise, const Handler &handler) {
    const double divisor = isPrecise ? pointsPerStep : 1.0;
    double sum = accumulated_ + delta;
    const double whole = std::trunc(sum / divisor);
    // A wheel can report absurd deltas; they count as nothing rather than as a leftover that
    // would swallow every later scroll.
    int steps = 0;
    if (std::isfinite(whole) && std::abs(whole) < maximumSteps)
        steps = static_cast<int>(whole);
    else
        sum = 0.0;
    if (!handler(steps)) {
        accumulated_ = 0.0;
        return false;
    }
    accumulated_ = sum - divisor * steps;
    return true;
}

} // namespace orvane
