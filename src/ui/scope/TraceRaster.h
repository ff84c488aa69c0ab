#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::scope {

/// Fills the area between a trace and the bottom edge of a view of `size` points drawn in
/// `target` with a vertical gradient, `top` at y = 0 fading to `bottom` at y = height, blended
/// over what `target` shows.
///
/// The trace is the polyline of `values` across the view's width (value 0 at the bottom, 1 at
/// the top; a value that is not a number counts as 0), moved left by `shift` points. A device pixel
/// is filled when its centre lies inside that area, as an aliased polygon fill has it, so the
/// result matches a QPainter polygon fill with a QLinearGradient brush; it walks the pixels itself
/// because that fill was most of a repaint's cost.
///
/// `target` is Format_ARGB32_Premultiplied or Format_RGB32 with its device pixel ratio set;
/// fewer than two values fill nothing.
///
/// With a `ground` of the target's size and format, every pixel of the target is first what the
/// ground holds there, in the same pass as the fill: a copy of the ground and a fill over it
/// for the cost of one walk over the pixels. With `groundRows` (one entry per target line) the
/// target's line y is the ground's line `groundRows[y]` instead: a ground of a few distinct lines,
/// such as a grid, is then held once each and read from the cache rather than from memory.
void fillUnderTrace(QImage &target, QSizeF size, std::span<const float> values, double shift,
                    QColor top, QColor bottom, const QImage *ground = nullptr,
                    std::span<const int> groundRows = {});

/// Strokes the same polyline of `values` (moved left by `shift` points) `lineWidth` points
/// wide in `colour`, antialiased, into `target`. Coverage falls off with a pixel centre's
/// distance from the line, and where segments meet the larger coverage counts once, so joins
/// are round and never drawn twice. Qt's stroker takes most of a repaint for a line wider than
/// one device pixel (a point at double density); this walks only the pixels near each segment.
///
/// `coverage` is scratch space the caller keeps between calls to save an allocation; it is left
/// all zero.
void strokeTrace(QImage &target, QSizeF size, std::span<const float> values, double shift,
                 double lineWidth, QColor colour, std::vector<std::uint8_t> &coverage);

/// `colour` blended over the pixels of `deviceRect` (device pixels, cut to the target), as
/// QPainter::fillRect does it but without handing so small a fill to Qt's thread pool, whose
/// hand-over costs more than the fill.
void blendRect(QImage &target, QRect deviceRect, QColor colour);

} // namespace orvane::scope
