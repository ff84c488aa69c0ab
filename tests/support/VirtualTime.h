#pragma once

#include "support/EventLoop.h"
#include "support/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

namespace orvane::testing {

/// How virtual time passes while real I/O goes on: the code under test on a ManualClock talks
/// to something that runs in real time (the radio simulator, an audio server).
struct RealTimeSteps {
    /// Virtual time moved on at once: short enough that whatever a step sends gets its answer
    /// before the next step's rules (a silence limit) look for it.
    Duration step = std::chrono::milliseconds(40);
    /// Real time the event loop runs after each step, for the answers on their way.
    std::chrono::milliseconds settle{3};
    /// When set, after each step the event loop first runs (up to `progressLimit`) until this
    /// count has grown: the far side took what the step sent, however slow the machine.
    std::function<std::int64_t()> progress{};
    std::chrono::milliseconds progressLimit{10'000};
};

/// Moves `clock` on by `total` (or until `done`), one step at a time, letting real I/O arrive
/// between the steps as `steps` says. Returns `done()`.
template <typename Done = bool (*)()>
bool passVirtualTime(
    ManualClock &clock, Duration total, const RealTimeSteps &steps,
    Done done = [] { return false; }) {
    const auto until = clock.now() + total;
    while (!done() && clock.now() < until) {
        const std::int64_t before = steps.progress ? steps.progress() : 0;
        clock.advance(std::min<Duration>(steps.step, until - clock.now()));
        if (steps.progress)
            spinUntil([&] { return steps.progress() > before; }, steps.progressLimit);
        spinFor(steps.settle);
    }
    return done();
}

} // namespace orvane::testing
