#pragma once

#include "protocol/Clock.h"

namespace orvane {

/// The production clock: steady_clock and precise QTimers on the calling thread's event loop.
/// `rate` above 1 makes time run faster than the wall clock, so that a test against real
/// sockets can reach a multi-second time-out in a fraction of the time.
class QtClock final : public Clock {
public:
    explicit QtClock(double rate = 1.0);

    MonotonicTime now() const override;
    std::unique_ptr<Timer> makeTimer(std::function<void()> onFire) override;

    /// Real time until this clock reaches `deadline`.
    std::chrono::milliseconds realDelayUntil(MonotonicTime deadline) const;

private:
    double rate_;
    std::chrono::steady_clock::time_point origin_;
};

} // namespace orvane
