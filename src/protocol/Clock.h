#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

/// Monotonic time as every timing rule of the system counts it.
using MonotonicTime = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

/// A one-shot timer. Repeating timers re-arm themselves from their callback with the next
/// deadline, so a tick is never late by more than the event loop's own delay and never drifts.
class Timer {
public:
    virtual ~Timer() = default;
    /// Fires once at `deadline` (at once if it has passed); replaces any earlier deadline.
    virtual void start(MonotonicTime deadline) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

/// The one seam through which code that waits reads time and sets timers, so that tests can
/// run a three-minute rule in microseconds. `now()` may be called from any thread; a timer
/// fires on the thread that made it (a manual clock fires its timers inside `advance`), and
/// never after the timer object is destroyed.
class Clock {
public:
    virtual ~Clock() = default;
    virtual MonotonicTime now() const = 0;
    virtual std::unique_ptr<Timer> makeTimer(std::function<void()> onFire) = 0;
};

} // namespace orvane
