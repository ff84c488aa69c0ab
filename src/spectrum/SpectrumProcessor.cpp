#include "SpectrumProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane {

namespace {

/// Shifts `values` by `bins` toward lower indices (negative: toward higher ones). Bins that
/// have no history take the sweep's own point, so they start without any memory.
void shiftHistory(std::vector<float> &values, std::ptrdiff_t bins, const std::vector<float> &fill) {
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    if (bins > 0) {
        std::copy(values.begin() + bins, values.end(), values.begin());
        std::copy(fill.begin() + (n - bins), fill.end(), values.begin() + (n - bins));
    } else {
        std::copy_backward(values.begin(), values.end() + bins, values.end());
        std::copy(fill.begin(), fill.begin() - bins, values.begin());
    }
}

} // namespace

void SpectrumProcessor::restart(const std::vector<float> &points) {
    average_ = points;
    peaks_ = points;
}

void SpectrumProcessor::align(const SpectrumFrame &sweep) {
    const auto n = static_cast<std::ptrdiff_t>(sweep.points.size());
    const std::int64_t span = sweep.upperEdge - sweep.lowerEdge;
    if (n != static_cast<std::ptrdiff_t>(average_.size()) || n <= 1 || span != span_) {
        restart(sweep.points);
        return;
    }
    if (sweep.lowerEdge == lowerEdge_)
        return;
    const double binWidth = static_cast<double>(span) / static_cast<double>(n - 1);
    // std::round rounds halves away from zero. Kept in double until known to fit: a zero span
    // gives an infinite shift, which restarts like any move of a whole sweep or more.
    const double bins = std::round(static_cast<double>(sweep.lowerEdge - lowerEdge_) / binWidth);
    if (!(std::abs(bins) < static_cast<double>(n))) {
        restart(sweep.points);
        return;
    }
    const auto k = static_cast<std::ptrdiff_t>(bins);
    if (k != 0) {
        shiftHistory(average_, k, sweep.points);
        shiftHistory(peaks_, k, sweep.points);
    }
}

SpectrumFrame SpectrumProcessor::process(const SpectrumFrame &sweep, Clock::time_point now) {
    align(sweep);
    lowerEdge_ = sweep.lowerEdge;
    span_ = sweep.upperEdge - sweep.lowerEdge;

    // Weight 2 / (N + 1) gives the average the same mean age as an N-sweep moving average.
    const double weight = settings_.averagingSweeps >= 2
                              ? 2.0 / (static_cast<double>(settings_.averagingSweeps) + 1.0)
                              : 1.0;
    const auto alpha = static_cast<float>(weight);

    // A long pause counts as one second, so the peaks do not vanish after a gap in the stream.
    double elapsed = 0.0;
    if (lastSweep_)
        elapsed = std::min(std::chrono::duration<double>(now - *lastSweep_).count(), 1.0);
    lastSweep_ = now;
    const auto decay = static_cast<float>(settings_.peakDecayPerSecond * elapsed);

    const std::size_t n = sweep.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float point = sweep.points[i];
        average_[i] += (point - average_[i]) * alpha;
        // Peaks hold the raw sweeps, not the average: a short burst shows at its true height.
        peaks_[i] = std::max(peaks_[i] - decay, point);
    }

    SpectrumFrame out;
    out.points = average_;
    out.lowerEdge = sweep.lowerEdge;
    out.upperEdge = sweep.upperEdge;
    out.isOutOfRange = sweep.isOutOfRange;
    out.isCentered = sweep.isCentered;
    if (settings_.showsPeakHold)
        out.peaks = peaks_;
    return out;
}

void SpectrumProcessor::reset() {
    average_.clear();
    peaks_.clear();
    lastSweep_.reset();
}

} // namespace orvane
