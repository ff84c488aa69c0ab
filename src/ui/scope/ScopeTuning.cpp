/*
 * Stateless arithmetic that turns pointer positions and drags into frequencies, and tuning into a
 * shift of the picture. frequencyAt adds the shift spectrumDisplayOffset gives, so a click reads
 * the moved picture. Frequencies stay unrounded doubles until snapped puts them on the step grid.
 */
#include "ScopeTuning.h"

#include <algorithm>
#include <cmath>

namespace orvane::scope {

namespace {

constexpr double zoomInMagnification = 1.15;
// Roughly 1 / 1.15, so both directions need about the same ratio.
constexpr double zoomOutMagnification = 0.87;

// The finite test comes first because std::clamp would pass a NaN through.
double limited(double offset) {
    return std::isfinite(offset) ? std::clamp(offset, -1.0, 1.0) : 0.0;
}

} // namespace

double spectrumDisplayOffset(const std::optional<SpectrumFrame> &frame,
                             std::optional<std::int64_t> frequency) {
    if (!frame || !frame->isCentered || !frequency)
        return 0.0;
    const auto span = frame->upperEdge - frame->lowerEdge;
    if (span <= 0)
        return 0.0;
    const auto centre = (frame->lowerEdge + frame->upperEdge) / 2;
    return limited(static_cast<double>(*frequency - centre) / static_cast<double>(span));
}

double waterfallDisplayOffset(const std::optional<SpectrumFrame> &frame,
                              std::optional<std::int64_t> lowerEdge, std::int64_t span,
                              std::optional<std::int64_t> frequency) {
    if (!frame || !frame->isCentered || span <= 0 || !lowerEdge || !frequency)
        return 0.0;
    return limited(static_cast<double>(*frequency - *lowerEdge - span / 2) /
                   static_cast<double>(span));
}

std::int64_t snapped(double hertz, std::int64_t step) {
    // Also keeps a zero step from dividing below.
    const auto s = step < 2 ? std::int64_t{1} : step;
    // std::llround rounds halves away from zero.
    return std::llround(hertz / static_cast<double>(s)) * s;
}

std::optional<double> frequencyAt(double x, double width, const std::optional<SpectrumFrame> &frame,
                                  std::optional<std::int64_t> frequency) {
    if (!frame)
        return std::nullopt;
    // Clamped before the shift is added, so the result may lie beyond the frame's edges. With
    // edges 14,000,000 and 14,100,000 and tuning at 14,060,000, the shift is 0.1 and mid-scope
    // gives 14,060,000.
    const double fraction = std::clamp(x / std::max(width, 1.0), 0.0, 1.0);
    const auto span = static_cast<double>(frame->upperEdge - frame->lowerEdge);
    return static_cast<double>(frame->lowerEdge) +
           (fraction + spectrumDisplayOffset(frame, frequency)) * span;
}

double draggedFrequency(std::int64_t startFrequency, std::int64_t startSpan, double translation,
                        double width, bool isCentered) {
    // Dragging 50 of 500 points right over a 100,000 Hz span tunes 10,000 Hz down when centred, up
    // otherwise.
    const double direction = isCentered ? -1.0 : 1.0;
    return static_cast<double>(startFrequency) +
           direction * translation / std::max(width, 1.0) * static_cast<double>(startSpan);
}

std::optional<bool> pinchZoom(double magnification) {
    if (magnification > zoomInMagnification)
        return true;
    if (magnification < zoomOutMagnification)
        return false;
    return std::nullopt;
}

} // namespace orvane::scope
