#pragma once

#include "protocol/Clock.h"

#include <optional>

namespace orvane {

/// A timer of a sans-I/O core, kept as a deadline. The core fires it from `onTimer(now)`; the
/// shell arms one real timer for the earliest deadline the core reports.
class Deadline {
public:
    /// Fires once at `at`.
    void startOnce(MonotonicTime at) {
        at_ = at;
        interval_.reset();
    }

    /// Fires at `first`, then every `interval` (> 0) counted from the previous deadline, so the
    /// phase never drifts however late the shell delivers a tick.
    void startRepeating(MonotonicTime first, Duration interval) {
        at_ = first;
        interval_ = interval;
    }

    void cancel() {
        at_.reset();
        interval_.reset();
    }

    bool isActive() const { return at_.has_value(); }
    std::optional<MonotonicTime> at() const { return at_; }
    bool isDue(MonotonicTime now) const { return at_ && *at_ <= now; }

    /// Takes one due tick: a one-shot deadline ends; a repeating one moves to the first deadline
    /// of its phase after `now`. Ticks missed while the shell was late are skipped rather than
    /// delivered in a burst.
    void fire(MonotonicTime now) {
        if (!at_)
            return;
        if (!interval_) {
            at_.reset();
            return;
        }
        MonotonicTime next = *at_ + *interval_;
        if (next <= now)
            next += ((now - next) / *interval_ + 1) * *interval_;
        at_ = next;
    }

private:
    std::optional<MonotonicTime> at_;
    std::optional<Duration> interval_;
};

/// The earlier of two optional deadlines; nullopt only when both are absent.
inline std::optional<MonotonicTime> earliest(std::optional<MonotonicTime> a,
                                             std::optional<MonotonicTime> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return *a < *b ? a : b;
}

} // namespace orvane
