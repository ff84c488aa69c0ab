/*
 * Turns the raw meter readings in the radio's state into a fill fraction and a text for each bar.
 * Power, ALC and S divide the reading by the value that fills the bar, while SWR first goes
 * through a calibration curve. Only the ALC fraction is capped here; the others can pass 1.
 */
#include "MeterReading.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane {

namespace {

// Readings at which the bars are full.
constexpr double fullPower = 213;
constexpr double fullAlc = 120;
constexpr double fullS = 241;

double fraction(std::optional<std::int64_t> reading, double full) {
    return static_cast<double>(reading.value_or(0)) / full;
}

} // namespace

double standingWaveRatio(std::int64_t reading) {
    struct Point {
        double reading;
        double ratio;
    };
    constexpr std::array<Point, 5> points{{{0, 1.0}, {48, 1.5}, {80, 2.0}, {120, 3.0}, {255, 6.0}}};
    const auto x = static_cast<double>(reading);
    if (x <= points.front().reading)
        return points.front().ratio;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto &high = points[i];
        if (x <= high.reading) {
            const auto &low = points[i - 1];
            // A reading of 100 lies between 80 and 120, so it gives 2.0 + 20 / 40 * 1.0 = 2.5.
            return low.ratio +
                   (x - low.reading) / (high.reading - low.reading) * (high.ratio - low.ratio);
        }
    }
    return points.back().ratio;
}

MeterReading powerMeterReading(const RadioState &state, double maxWatts) {
    return {fraction(state.powerMeter, fullPower),
            QString::fromStdString(powerMeterText(state, maxWatts))};
}

MeterReading swrMeterReading(const RadioState &state) {
    // 1:1 is an empty bar and 3:1, where a transmitter starts to fold back, a full one.
    const double ratio = standingWaveRatio(state.swrMeter.value_or(0));
    // A ratio of 2.0 fills half the bar. An absent reading counts as 0 and leaves the bar empty
    // like a true 1:1, so only the dash tells them apart.
    return {(ratio - 1.0) * 0.5,
            state.swrMeter ? QString::number(ratio, 'f', 1) : QStringLiteral("\u2014")};
}

MeterReading alcMeterReading(const RadioState &state) {
    const double value = std::min(fraction(state.alcMeter, fullAlc), 1.0);
    // The cast cuts off the fraction: 119 of 120 shows 99%, and 100% needs the full 120.
    return {value, QString::number(static_cast<int>(value * 100.0)) + QLatin1Char('%')};
}

MeterReading sMeterReading(const RadioState &state) {
    return {fraction(state.sMeter, fullS), QString::fromStdString(sMeterText(state))};
}

} // namespace orvane
