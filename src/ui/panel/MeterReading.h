#pragma once

#include "protocol/RadioState.h"

#include <QString>

#include <cstdint>

namespace orvane {

/// What one meter bar shows: its fill (a fraction of the track, not clamped: an overfilled
/// bar is drawn full) and its text.
struct MeterReading {
    double value = 0;
    QString text;

    bool operator==(const MeterReading &) const = default;
};

/// The SWR for a raw 0...255 meter reading, by straight lines between the radio's calibration
/// points, held at the end values outside them.
double standingWaveRatio(std::int64_t reading);

// The four meters of the panel. An absent reading fills nothing.
/// Output power: full bar at the rated output, text in watts of a `maxWatts` radio.
MeterReading powerMeterReading(const RadioState &state, double maxWatts);
/// Full bar at 3:1.
MeterReading swrMeterReading(const RadioState &state);
/// Full bar at the top of the ALC zone, with the share of it in per cent.
MeterReading alcMeterReading(const RadioState &state);
/// Full bar at S9 + 60 dB.
MeterReading sMeterReading(const RadioState &state);

} // namespace orvane
