/*
 * Paints the ruler in three layers: a cached pixmap with the black ground, border lines and fixed
 * ticks, then the amateur-band edges, then the labels with their own ticks. The setters store the
 * lower edge, span and display offset and ask for a repaint, and the two upper layers work out
 * their positions from these on each paint. The cached layer depends on size and pixel ratio
 * alone, so a moving scale does not rebuild it.
 */
#include "FrequencyRulerView.h"

#include "ScopeGeometry.h"
#include "ScopeStyle.h"
#include "protocol/AmateurBand.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane {

namespace {

const QColor edgeLineColour = scope::withOpacity(Qt::white, 0.25);
const QColor tickColour = scope::withOpacity(Qt::white, 0.60);
const QColor bandEdgeColour = scope::withOpacity(QColor(0xff, 0xa5, 0x00), 0.80); // "orange"
const QColor labelColour = scope::withOpacity(Qt::white, 0.85);
const QColor centreLabelColour = Qt::white;
constexpr double rulerLineWidth = 1.0;
constexpr double bandEdgeWidth = 1.5;
constexpr double tickLength = 5.0;
constexpr double labelTickLength = 3.0;
constexpr double labelSidePadding = 6.0;
constexpr double labelBottomPadding = 2.0;

} // namespace

FrequencyRulerView::FrequencyRulerView(QWidget *parent)
    : QWidget(parent) {
    // Qt then skips erasing the background, so each paint has to cover the whole widget; the
    // opaque pixmap from paintFrame() does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Frequency ruler with amateur-band edges"));
}

// An empty value means there is no frame to scale by; the band edges are then left out, while the
// ground is still drawn.
void FrequencyRulerView::setLowerEdge(std::optional<std::int64_t> lowerEdge) {
    if (lowerEdge == lowerEdge_)
        return;
    lowerEdge_ = lowerEdge;
    update();
}

void FrequencyRulerView::setSpan(std::optional<std::int64_t> span) {
    if (span == span_)
        return;
    span_ = span;
    update();
}

void FrequencyRulerView::setDisplayOffset(double offset) {
    if (offset == displayOffset_)
        return;
    displayOffset_ = offset;
    update();
}

void FrequencyRulerView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const double dpr = scope::devicePixelRatio(painter);
    // Has to come first, as its opaque pixmap would cover anything painted before it.
    paintFrame(painter, dpr);
    paintBandEdges(painter, dpr);
    paintLabels(painter, dpr);
}

void FrequencyRulerView::paintFrame(QPainter &painter, double dpr) {
    // Rounded up so that a fractional pixel ratio leaves no uncovered strip: 1041 points at 1.5
    // are 1561.5 pixels, so the pixmap is 1562 wide.
    const QSize deviceSize(static_cast<int>(std::ceil(width() * dpr)),
                           static_cast<int>(std::ceil(height() * dpr)));
    if (deviceSize.isEmpty())
        return; // nothing to draw on, and a pixmap of no size cannot be painted
    // The pixmap starts out null with size 0 by 0, so the first paint builds it too.
    if (frame_.size() != deviceSize || frame_.devicePixelRatio() != dpr) {
        frame_ = QPixmap(deviceSize);
        frame_.setDevicePixelRatio(dpr);
        frame_.fill(Qt::black);
        QPainter lines(&frame_);
        const double w = width();
        const double h = height();
        lines.fillRect(scope::horizontalLine(0.0, rulerLineWidth, w, h, dpr), edgeLineColour);
        // The bottom line is centred half a point above the edge, so it lies wholly inside.
        lines.fillRect(scope::horizontalLine(h - rulerLineWidth, rulerLineWidth, w, h, dpr),
                       edgeLineColour);
        const double tickHeight = std::min(tickLength, h);
        for (const double x : {0.0, w / 2.0, w})
            lines.fillRect(scope::verticalLine(x, rulerLineWidth, w, tickHeight, dpr), tickColour);
    }
    painter.drawPixmap(0, 0, frame_);
}

void FrequencyRulerView::paintBandEdges(QPainter &painter, double dpr) const {
    // The span is a divisor below, so zero or a negative value must not get past here.
    if (!lowerEdge_ || !span_ || *span_ < 1)
        return;
    const std::int64_t lower = scope::visibleLowerEdge(*lowerEdge_, *span_, displayOffset_);
    const std::int64_t upper = lower + *span_;
    const double w = width();
    const double span = static_cast<double>(*span_);
    for (const AmateurBand &band : allBands()) {
        for (const std::int64_t edge : {band.range.lower, band.range.upper}) {
            // An edge exactly on either limit is kept, landing at x = 0 or at the full width.
            if (edge < lower || edge > upper)
                continue;
            // With a width of 1040 and a span of 100000 Hz, an edge 25000 Hz above the lower limit
            // lands at x = 260.
            const double x = w * static_cast<double>(edge - lower) / span;
            // Centred on the edge's frequency, and kept inside the view at either end.
            painter.fillRect(
                scope::verticalLine(x - bandEdgeWidth / 2.0, bandEdgeWidth, w, height(), dpr),
                bandEdgeColour);
        }
    }
}

void FrequencyRulerView::paintLabels(QPainter &painter, double dpr) const {
    const QFont font = scope::monospacedCaptionFont();
    const QFontMetricsF metrics(font, this);
    // The label layout measures text through this callback, so the metrics must come from the same
    // font that is set on the painter below, or the spacing would not match the drawn text.
    const auto labels =
        scope::rulerLabels(lowerEdge_, span_, displayOffset_, width(), labelSidePadding,
                           [&](const QString &text) { return metrics.horizontalAdvance(text); });
    if (labels.empty())
        return;
    painter.setFont(font);
    // drawText() places text by its baseline, so the descent is taken off as well to keep
    // descenders above the bottom padding.
    const double baseline = height() - labelBottomPadding - metrics.descent();
    const double tickHeight = std::min(labelTickLength, static_cast<double>(height()));
    for (const auto &label : labels) {
        painter.fillRect(scope::verticalLine(label.x, rulerLineWidth, width(), tickHeight, dpr),
                         tickColour);
        painter.setPen(label.isCentre ? centreLabelColour : labelColour);
        // The text starts at label.left, whereas the tick stands at label.x, the position on the
        // scale.
        painter.drawText(QPointF(label.left, baseline), label.text);
    }
}

} // namespace orvane
