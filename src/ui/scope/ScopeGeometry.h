#pragma once

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvane {

/// Where the scope views put things. Positions are in device-independent pixels; the
/// device-aligned rectangles are snapped to whole device pixels so that a 1-point line is one
/// sharp column at DPR 1 and two at DPR 2, never a blurred pair.
namespace scope {

/// The frequency (Hz) at the left edge of a view whose content is moved left by
/// `displayOffset` x `span`: the lower edge plus the integer part of that product.
std::int64_t visibleLowerEdge(std::int64_t lowerEdge, std::int64_t span, double displayOffset);

/// A vertical line `lineWidth` points wide starting at `x`, snapped to device pixels and kept
/// inside [0, viewWidth] so that a line at either edge stays visible. Empty when the view has
/// no width.
QRectF verticalLine(double x, double lineWidth, double viewWidth, double viewHeight, double dpr);

/// The horizontal counterpart of `verticalLine`, `length` points long from x = 0.
QRectF horizontalLine(double y, double lineWidth, double length, double viewHeight, double dpr);

/// A frequency in Hz as megahertz with exactly three decimals, rounded to the nearest kHz
/// (halves away from zero): 14 175 000 gives "14.175".
QString megahertzText(std::int64_t hertz);

/// The ruler's three labels: the visible lower edge, the middle (lower + span / 2 in integer
/// division) and the upper edge. All three are empty unless both edges are known.
std::array<QString, 3> rulerLabelTexts(std::optional<std::int64_t> lowerEdge,
                                       std::optional<std::int64_t> span, double displayOffset);

} // namespace scope
} // namespace orvane
