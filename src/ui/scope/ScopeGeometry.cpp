#include "ScopeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane::scope {

namespace {

/// `length` points from `start` in whole device pixels, inside [0, limit]: the pixel that holds
/// `start` comes first, as with Qt's own aliased lines. The slack keeps a product such as
/// 0.1 x 1000 = 99.99999 in the pixel it names.
std::pair<double, double> snapped(double start, double length, double limit, double dpr) {
    const double deviceLimit = std::floor(limit * dpr);
    const double deviceLength = std::clamp(std::round(length * dpr), 1.0, deviceLimit);
    double first = std::floor(start * dpr + 1e-6);
    first = std::clamp(first, 0.0, deviceLimit - deviceLength);
    return {first / dpr, deviceLength / dpr};
}

} // namespace

std::int64_t visibleLowerEdge(std::int64_t lowerEdge, std::int64_t span, double displayOffset) {
    const double shift = std::trunc(displayOffset * static_cast<double>(span));
    if (!std::isfinite(shift))
        return lowerEdge;
    return lowerEdge + static_cast<std::int64_t>(shift);
}

QRectF verticalLine(double x, double lineWidth, double viewWidth, double viewHeight, double dpr) {
    if (!std::isfinite(x) || viewWidth * dpr < 1.0 || viewHeight <= 0.0 || dpr <= 0.0)
        return {};
    const auto [left, width] = snapped(x, lineWidth, viewWidth, dpr);
    return {left, 0.0, width, viewHeight};
}

QRectF horizontalLine(double y, double lineWidth, double length, double viewHeight, double dpr) {
    if (!std::isfinite(y) || viewHeight * dpr < 1.0 || length <= 0.0 || dpr <= 0.0)
        return {};
    const auto [top, height] = snapped(y, lineWidth, viewHeight, dpr);
    return {0.0, top, length, height};
}

QString megahertzText(std::int64_t hertz) {
    const std::int64_t kilohertz = std::llround(static_cast<double>(hertz) / 1000.0);
    const std::int64_t magnitude = std::abs(kilohertz);
    return QStringLiteral("%1%2.%3")
        .arg(kilohertz < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

std::array<QString, 3> rulerLabelTexts(std::optional<std::int64_t> lowerEdge,
                                       std::optional<std::int64_t> span, double displayOffset) {
    if (!lowerEdge || !span)
        return {};
    const std::int64_t lower = visibleLowerEdge(*lowerEdge, *span, displayOffset);
    return {megahertzText(lower), megahertzText(lower + *span / 2), megahertzText(lower + *span)};
}

} // namespace orvane::scope
