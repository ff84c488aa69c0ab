#pragma once

#include <cstdint>

namespace orvane {

/// How sweeps become the displayed trace. Persisted by the settings store field by field.
struct SpectrumDisplaySettings {
    /// Length of the running average in sweeps; below 2 means no averaging.
    std::int64_t averagingSweeps = 3;
    /// Whether processed frames carry the peak-hold trace.
    bool showsPeakHold = true;
    /// How far the peak trace falls per second, as a fraction of full scale.
    double peakDecayPerSecond = 0.25;
    /// The most processed frames published per second; 0 publishes every sweep.
    std::int64_t refreshRate = 20;

    bool operator==(const SpectrumDisplaySettings &) const = default;
};

} // namespace orvane
