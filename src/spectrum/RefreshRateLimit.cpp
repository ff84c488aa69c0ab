#include "RefreshRateLimit.h"

#include <algorithm>

namespace orvane {

bool RefreshRateLimit::admit(Clock::time_point now, std::int64_t refreshRate) {
    if (refreshRate <= 0) {
        nextSlot_ = now;
        return true;
    }
    // Rounded up, so that slots are never closer than the rate allows.
    const std::int64_t second = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
    const std::chrono::nanoseconds interval(second / refreshRate +
                                            (second % refreshRate != 0 ? 1 : 0));
    if (nextSlot_ && now < *nextSlot_ - interval / 4)
        return false;
    // A frame taken early keeps the slots on their beat; one that comes late starts a new beat
    // from itself, so that two publications are never less than three quarters apart.
    nextSlot_ = (nextSlot_ ? std::max(*nextSlot_, now) : now) + interval;
    return true;
}

} // namespace orvane
