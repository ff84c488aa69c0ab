#pragma once

#include "spectrum/SpectrumFrame.h"

#include <cstdint>
#include <optional>

namespace orvane::scope {

/// How far the spectrum and the ruler are moved left, as a fraction of the span: in centre mode
/// the distance of the tuned frequency from the middle of the last sweep, so that the picture
/// follows the knob before the radio's next sweep arrives. 0 in fixed mode, without a frame, a
/// span or a frequency; held to -1...1.
double spectrumDisplayOffset(const std::optional<SpectrumFrame> &frame,
                             std::optional<std::int64_t> frequency);

/// The waterfall's counterpart, measured from the waterfall's own edges (`lowerEdge`, `span`),
/// since its rows may lag the published trace. Needs a published frame in centre mode too.
double waterfallDisplayOffset(const std::optional<SpectrumFrame> &frame,
                              std::optional<std::int64_t> lowerEdge, std::int64_t span,
                              std::optional<std::int64_t> frequency);

/// The multiple of `step` nearest to `hertz`, halves away from zero; a step below 2 is 1.
std::int64_t snapped(double hertz, std::int64_t step);

/// The frequency under a pointer `x` points from the left of a scope `width` points wide
/// (taken as at least 1), before snapping; none without a frame.
std::optional<double> frequencyAt(double x, double width, const std::optional<SpectrumFrame> &frame,
                                  std::optional<std::int64_t> frequency);

/// Where a drag `translation` points long moves the tuning of a drag that started on
/// `startFrequency` with `startSpan` in view, before snapping: in centre mode the spectrum
/// moves with the pointer (the frequency goes the other way), in fixed mode the marker does.
double draggedFrequency(std::int64_t startFrequency, std::int64_t startSpan, double translation,
                        double width, bool isCentered);

/// A finished pinch: zoom in (true) above 1.15, out (false) below 0.87, nothing in between.
std::optional<bool> pinchZoom(double magnification);

} // namespace orvane::scope
