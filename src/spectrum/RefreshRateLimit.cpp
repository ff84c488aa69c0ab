#include "RefreshRateLimit.h"

namespace orvane {

bool RefreshRateLimit::admit(Clock::time_point now, std::int64_t refreshRate) {
    if (lastPublish_ && refreshRate > 0) {
        // Rounded up, so that a frame is never admitted sooner than the rate allows.
        const std::int64_t second = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
        const std::chrono::nanoseconds interval(second / refreshRate +
                                                (second % refreshRate != 0 ? 1 : 0));
        if (now - *lastPublish_ < interval)
            return false;
    }
    lastPublish_ = now;
    return true;
}

} // namespace orvane
