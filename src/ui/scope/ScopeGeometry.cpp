/*
 * Pure arithmetic behind the scope's drawing: it turns frequencies and view sizes into line
 * rectangles, label texts and label positions. No function keeps state, and text widths come from
 * the caller's `measure`, so results depend on the arguments alone. Both line functions check
 * their view and then leave the pixel work to one helper. The ruler first finds its shifted lower
 * edge, labels the centre, picks a step, then adds the step labels that fit around the centre.
 */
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
    // Even the thinnest line gets one pixel. Callers must ensure `deviceLimit` is at least 1, or
    // the clamp's bounds would cross. At DPR 2, start 10.3 and length 1 give pixels 20 and 21,
    // returned as {10, 1}.
    const double deviceLength = std::clamp(std::round(length * dpr), 1.0, deviceLimit);
    double first = std::floor(start * dpr + 1e-6);
    first = std::clamp(first, 0.0, deviceLimit - deviceLength);
    return {first / dpr, deviceLength / dpr};
}

} // namespace

std::int64_t visibleLowerEdge(std::int64_t lowerEdge, std::int64_t span, double displayOffset) {
    const double shift = std::trunc(displayOffset * static_cast<double>(span));
    // Converting an infinity or NaN to an integer is undefined, so such an offset counts as no
    // shift.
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
    // The sign is written apart from the digits, since -500 kHz has zero whole megahertz and would
    // lose it: "-0.500". It is taken after rounding, so -400 Hz reads "0.000".
    const std::int64_t magnitude = std::abs(kilohertz);
    return QStringLiteral("%1%2.%3")
        .arg(kilohertz < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

QString rulerFrequencyText(std::int64_t frequency, bool hertz) {
    if (!hertz)
        return megahertzText(frequency);
    const std::int64_t magnitude = frequency < 0 ? -frequency : frequency;
    return QStringLiteral("%1%2.%3.%4")
        .arg(frequency < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1'000'000)
        .arg(magnitude / 1000 % 1000, 3, 10, QLatin1Char('0'))
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

std::vector<RulerLabel> rulerLabels(std::optional<std::int64_t> lowerEdge,
                                    std::optional<std::int64_t> span, double displayOffset,
                                    double width, double padding,
                                    const std::function<double(const QString &)> &measure) {
    if (!lowerEdge || !span || *span <= 0 || !(width > 2.0 * padding))
        return {};
    const std::int64_t lower = visibleLowerEdge(*lowerEdge, *span, displayOffset);
    const auto hertzSpan = static_cast<double>(*span);
    auto place = [&](std::int64_t frequency) {
        return width * static_cast<double>(frequency - lower) / hertzSpan;
    };
    // Centred on its frequency; the centre's is kept inside the view in a view too narrow for
    // it, the others are left out where they would not be read whole.
    auto label = [&](std::int64_t frequency, const QString &text, bool centre) {
        const double x = place(frequency);
        const double textWidth = measure(text);
        // The inner `std::max` keeps the upper bound from falling below `padding` when the text is
        // wider than the view; the text then starts at `padding`.
        const double left = std::clamp(x - textWidth / 2.0, padding,
                                       std::max(padding, width - padding - textWidth));
        return RulerLabel{x, left, text, centre};
    };
    auto inside = [&](const RulerLabel &l) {
        const double textWidth = measure(l.text);
        return l.x - textWidth / 2.0 >= padding && l.x + textWidth / 2.0 <= width - padding;
    };

    const std::int64_t centreFrequency = lower + *span / 2;
    std::vector<RulerLabel> labels{label(
        centreFrequency, rulerFrequencyText(centreFrequency, centreFrequency % 1000 != 0), true)};
    // An em's worth of room between two labels, as between words set apart.
    const double room = measure(QStringLiteral("M"));

    // The finest step whose labels leave that room between them.
    std::int64_t step = 0;
    bool hertz = false;
    // The `break` leaves only the factor loop; the `step == 0` test ends the outer one. With 1000
    // points for 100 000 Hz, texts 50 wide and room 10, a step of 5000 gives 50 points, too few,
    // and 10 000 gives 100.
    for (std::int64_t decade = 10; decade <= 1'000'000'000 && step == 0; decade *= 10)
        for (const std::int64_t factor : {1, 2, 5}) {
            const std::int64_t candidate = decade * factor;
            const bool withHertz = candidate < 1000;
            const double widest = measure(rulerFrequencyText(lower + *span, withHertz));
            if (width * static_cast<double>(candidate) / hertzSpan >= widest + room) {
                step = candidate;
                hertz = withHertz;
                break;
            }
        }
    if (step == 0)
        return labels;

    // A copy, because `push_back` may reallocate the vector and leave a reference dangling.
    const RulerLabel centre = labels.front();
    const double centreRight = centre.left + measure(centre.text);
    // The first whole step at or above the lower edge.
    std::int64_t frequency = lower - ((lower % step) + step) % step;
    // The double remainder rounds down below zero too: -300 with step 1000 gives -1000, raised
    // here to 0.
    if (frequency < lower)
        frequency += step;
    for (; frequency <= lower + *span; frequency += step) {
        if (frequency == centreFrequency)
            continue;
        RulerLabel next = label(frequency, rulerFrequencyText(frequency, hertz), false);
        if (!inside(next))
            continue;
        const double right = next.left + measure(next.text);
        // Clear of the centre's text and of the label before it.
        if (right + room / 2.0 > centre.left && next.left - room / 2.0 < centreRight)
            continue;
        // The first entry is the centre, already tested above. Comparing with it here would drop
        // every label to its left.
        if (labels.size() > 1) {
            const RulerLabel &before = labels.back();
            if (before.left + measure(before.text) + room / 2.0 > next.left)
                continue;
        }
        labels.push_back(std::move(next));
    }
    // The centre went in first, so it is moved to its place among the steps only now.
    std::sort(labels.begin(), labels.end(),
              [](const RulerLabel &a, const RulerLabel &b) { return a.x < b.x; });
    return labels;
}

std::vector<LevelLabel> levelLabels(double height, double textHeight) {
    if (!(height > 0.0) || !(textHeight > 0.0))
        return {};
    auto at = [&](int quarter) {
        return LevelLabel{height * quarter / 4.0,
                          QStringLiteral("\u2212%1 dB").arg(scopeRangeDecibels * quarter / 4)};
    };
    // With text 14 high, a height of 56 gets all three labels, 30 only "−50 dB" at 15, and 27
    // none.
    if (height / 4.0 >= textHeight)
        return {at(1), at(2), at(3)};
    if (height / 2.0 >= textHeight)
        return {at(2)};
    return {};
}

} // namespace orvane::scope
