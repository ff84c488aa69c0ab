#pragma once

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

/// A frequency in Hz as the ruler writes it: megahertz, a dot, the kilohertz in three digits,
/// and with `hertz` a dot and the hertz in three more, as the frequency display groups them:
/// 14 074 600 gives "14.074.600", or "14.075" without hertz (rounded to the nearest kHz).
QString rulerFrequencyText(std::int64_t frequency, bool hertz);

struct RulerLabel {
    double x = 0;    ///< the frequency's place, points from the view's left edge
    double left = 0; ///< where the text starts, kept inside the view
    QString text;
    bool isCentre = false;

    bool operator==(const RulerLabel &) const = default;
};

/// The ruler's labels for a view `width` points wide whose texts measure `measure` points: the
/// visible centre (lower + span / 2 in integer division) written exactly, and as many
/// frequencies at whole steps of 1, 2 or 5 times a power of ten as fit with room between them,
/// each with the digits its step needs (hertz once the step is below a kilohertz). A step label
/// that would touch the centre's is left out; texts are kept `padding` points inside the view.
/// Empty unless both edges are known and the span is positive.
std::vector<RulerLabel> rulerLabels(std::optional<std::int64_t> lowerEdge,
                                    std::optional<std::int64_t> span, double displayOffset,
                                    double width, double padding,
                                    const std::function<double(const QString &)> &measure);

/// How far below the scope's full scale its floor lies: the radio's 160 amplitude steps.
inline constexpr int scopeRangeDecibels = 100;

struct LevelLabel {
    double y = 0; ///< the grid line's height, points from the view's top
    QString text;

    bool operator==(const LevelLabel &) const = default;
};

/// The level scale beside the spectrum's horizontal grid lines (the quarters of its height):
/// decibels below full scale, "−25 dB" and so on. Each label sits above its line and needs
/// `textHeight` points of its own; where the quarters are closer than that, only every other
/// one is labelled, and none where even the middle has no room.
std::vector<LevelLabel> levelLabels(double height, double textHeight);

} // namespace scope
} // namespace orvane
