#pragma once

#include "SpectrumDisplaySettings.h"
#include "SpectrumFrame.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

/// Turns raw sweeps into the displayed trace: an exponentially weighted running average and a
/// peak-hold trace that falls at a set rate. The history follows the frequency axis: when the
/// edges move by whole bins with the span unchanged (tuning in centre mode) it is shifted
/// instead of smeared across frequencies.
///
/// Plain value without a lock; one owner feeds it one sweep at a time. Time is passed in.
class SpectrumProcessor {
public:
    using Clock = std::chrono::steady_clock;

    /// Updates the history with one assembled sweep and returns the frame to display: the
    /// average as `points`, the sweep's edges and flags, and the peak trace as `peaks` when
    /// peak hold is shown. The peak trace never lies below the average it is drawn over.
    SpectrumFrame process(const SpectrumFrame &sweep, Clock::time_point now);

    /// Forgets the history; the next sweep starts it afresh without decay. Settings stay.
    void reset();

    const SpectrumDisplaySettings &settings() const { return settings_; }
    /// Takes effect on the next sweep; never restarts the history.
    void setSettings(const SpectrumDisplaySettings &settings) { settings_ = settings; }

private:
    void align(const SpectrumFrame &sweep);
    void restart(const std::vector<float> &points);

    SpectrumDisplaySettings settings_;
    std::vector<float> average_;
    /// Maintained whether or not it is shown, so switching peak hold on shows a current trace.
    std::vector<float> peaks_;
    /// Lower edge (Hz) and span (Hz) of the last processed sweep.
    std::int64_t lowerEdge_ = 0;
    std::int64_t span_ = 0;
    std::optional<Clock::time_point> lastSweep_;
};

} // namespace orvane
