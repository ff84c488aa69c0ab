#include "SpectrumView.h"

#include "DirectCanvas.h"
#include "ScopeGeometry.h"
#include "ScopeStyle.h"
#include "TraceRaster.h"
#include "protocol/RadioState.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace orvane {

namespace {

const QColor gridColour = scope::withOpacity(Qt::white, 0.12);
const QColor passbandColour = scope::withOpacity(Qt::white, 0.12);
const QColor traceColour = Qt::cyan;
// The area under the trace fades from the top of the view to its bottom.
const QColor fillTop = scope::withOpacity(Qt::cyan, 0.55);
const QColor fillBottom = scope::withOpacity(Qt::blue, 0.15);
const QColor peakColour = scope::withOpacity(Qt::yellow, 0.55);
const QColor markerColour = Qt::red;
// Split's transmit frequency, in the colour of the panel's SPLIT, dashed so it never reads as
// the tuned frequency.
const QColor transmitMarkerColour = QColor(0xff, 0x9f, 0x0a);
constexpr double transmitMarkerWidth = 1.5;
const QColor levelLabelColour = scope::withOpacity(Qt::white, 0.75);
const QColor outOfRangeColour = QColor(0xff, 0xa5, 0x00); // Qt's named "orange"
constexpr double lineWidth = 1.0;
constexpr double minimumPassbandWidth = 2.0;
constexpr double captionPadding = 6.0;

} // namespace

SpectrumView::SpectrumView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Spectrum scope"));
    // The ground is always black, so the secondary text must be light whatever the theme.
    QPalette shades = palette();
    shades.setColor(QPalette::PlaceholderText, scope::withOpacity(Qt::white, 0.55));
    setPalette(shades);
}

void SpectrumView::setFrame(std::optional<SpectrumFrame> frame) {
    if (frame == frame_)
        return;
    frame_ = std::move(frame);
    describe();
    update();
}

QString SpectrumView::description(const std::optional<SpectrumFrame> &frame,
                                  std::optional<std::int64_t> tunedFrequency) {
    if (!frame)
        return {};
    const auto span = frame->upperEdge - frame->lowerEdge;
    auto text = tr("Centre %1 MHz, %2 to %3 MHz, span %4 kHz.")
                    .arg(scope::megahertzText(frame->lowerEdge + span / 2))
                    .arg(scope::megahertzText(frame->lowerEdge))
                    .arg(scope::megahertzText(frame->upperEdge))
                    .arg(QLocale::c().toString(static_cast<double>(span) / 1000.0, 'g', 6));
    if (tunedFrequency) {
        RadioState tuned;
        tuned.frequency = tunedFrequency;
        text += QLatin1Char(' ') +
                tr("Tuned to %1 MHz.").arg(QString::fromStdString(frequencyText(tuned)));
    }
    return text;
}

void SpectrumView::describe() {
    auto text = description(frame_, tunedFrequency_);
    if (!text.isEmpty() && transmitFrequency_) {
        RadioState transmit;
        transmit.frequency = transmitFrequency_;
        text += QLatin1Char(' ') + tr("Split, transmitting on %1 MHz.")
                                       .arg(QString::fromStdString(frequencyText(transmit)));
    }
    if (text != accessibleDescription())
        setAccessibleDescription(text);
}

void SpectrumView::setTunedFrequency(std::optional<std::int64_t> frequency) {
    if (frequency == tunedFrequency_)
        return;
    tunedFrequency_ = frequency;
    describe();
    update();
}

void SpectrumView::setDisplayOffset(double offset) {
    if (offset == displayOffset_)
        return;
    displayOffset_ = offset;
    update();
}

void SpectrumView::setPassband(std::optional<FrequencyRange> passband) {
    if (passband == passband_)
        return;
    passband_ = passband;
    update();
}

void SpectrumView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const double dpr = scope::devicePixelRatio(painter);
    if (!updateGrid(dpr))
        return; // nothing to draw on

    // The ground, the passband and the trace are composed in the view's device pixels, where
    // the area under the trace is filled and its lines stroked by walking the pixels; the marker
    // and the captions go on top. Where the painter draws on an image that this paint covers
    // whole, as the window's backing store is on every sweep, they are composed there in place;
    // otherwise in an image of the view's own, copied over.
    if (!frame_ || frame_->points.size() < 2) {
        painter.drawImage(QPointF(0.0, 0.0), grid_);
        paintCaption(painter);
        return;
    }
    QImage inPlace = scope::directCanvas(painter, grid_.size(), dpr);
    if (inPlace.isNull() && canvas_.size() != grid_.size())
        canvas_ = QImage(grid_.size(), grid_.format());
    QImage &canvas = inPlace.isNull() ? canvas_ : inPlace;
    if (canvas.isNull()) {
        painter.drawImage(QPointF(0.0, 0.0), grid_);
        paintCaption(painter);
        return;
    }
    canvas.setDevicePixelRatio(dpr);

    const auto span = frame_->upperEdge - frame_->lowerEdge;
    const auto visibleLower = scope::visibleLowerEdge(frame_->lowerEdge, span, displayOffset_);
    updateGround(span > 0 && passband_ ? passbandColumns(static_cast<double>(visibleLower),
                                                         static_cast<double>(span), dpr)
                                       : std::pair{0, 0});
    // The ground is copied in the same walk over the pixels that fills under the trace.
    paintTrace(canvas);
    if (inPlace.isNull()) {
        // The canvas is opaque: copied, not blended over what lies beneath.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0.0, 0.0), canvas_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    if (span > 0) {
        paintTransmitMarker(painter, static_cast<double>(visibleLower), static_cast<double>(span));
        paintMarker(painter, static_cast<double>(visibleLower), static_cast<double>(span), dpr);
    }
    paintLevelScale(painter);
    paintCaption(painter);
}

void SpectrumView::paintLevelScale(QPainter &painter) const {
    // At the right edge, above each line: the scope bar floats at the top left, and the out of
    // range caption sits above the first line.
    const QFont font = scope::monospacedCaptionFont();
    const QFontMetricsF metrics(font, this);
    const double textHeight = metrics.height() + 2.0;
    painter.setFont(font);
    painter.setPen(levelLabelColour);
    for (const auto &label : scope::levelLabels(height(), textHeight)) {
        const double x = width() - captionPadding - metrics.horizontalAdvance(label.text);
        painter.drawText(QPointF(x, label.y - 2.0 - metrics.descent()), label.text);
    }
}

bool SpectrumView::updateGrid(double dpr) {
    const QSize deviceSize(static_cast<int>(std::ceil(width() * dpr)),
                           static_cast<int>(std::ceil(height() * dpr)));
    if (deviceSize.isEmpty())
        return false;
    if (grid_.size() == deviceSize && grid_.devicePixelRatio() == dpr)
        return true;
    grid_ = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    if (grid_.isNull())
        return false;
    grid_.setDevicePixelRatio(dpr);
    grid_.fill(Qt::black);
    QPainter lines(&grid_);
    const double w = width();
    const double h = height();
    for (int k = 1; k <= 9; ++k)
        lines.fillRect(scope::verticalLine(w * k / 10.0, lineWidth, w, h, dpr), gridColour);
    for (int k = 1; k <= 3; ++k)
        lines.fillRect(scope::horizontalLine(h * k / 4.0, lineWidth, w, h, dpr), gridColour);
    return true;
}

std::pair<int, int> SpectrumView::passbandColumns(double visibleLower, double span,
                                                  double dpr) const {
    const double w = width();
    const double x1 =
        std::max(0.0, w * (static_cast<double>(passband_->lower) - visibleLower) / span);
    const double x2 =
        std::min(w, w * (static_cast<double>(passband_->upper) - visibleLower) / span);
    if (!(x1 < x2))
        return {0, 0};
    // Whole device pixels, so that the edges are as sharp as the grid.
    const double left = std::floor(x1 * dpr + 1e-6);
    const double right =
        std::max(std::round(x2 * dpr), left + std::round(minimumPassbandWidth * dpr));
    const double limit = grid_.width();
    return {static_cast<int>(std::clamp(left, 0.0, limit)),
            static_cast<int>(std::clamp(right, 0.0, limit))};
}

void SpectrumView::updateGridLines() {
    if (gridLinesKey_ == grid_.cacheKey())
        return;
    gridLinesKey_ = grid_.cacheKey();
    const auto bytes = static_cast<std::size_t>(grid_.width()) * 4;
    std::vector<int> distinct;
    gridRows_.assign(static_cast<std::size_t>(grid_.height()), 0);
    for (int y = 0; y < grid_.height(); ++y) {
        const auto same = std::find_if(distinct.begin(), distinct.end(), [&](int row) {
            return std::memcmp(grid_.constScanLine(row), grid_.constScanLine(y), bytes) == 0;
        });
        gridRows_[static_cast<std::size_t>(y)] = static_cast<int>(same - distinct.begin());
        if (same == distinct.end())
            distinct.push_back(y);
    }
    gridLines_ = QImage(grid_.width(), static_cast<int>(distinct.size()), grid_.format());
    if (gridLines_.isNull()) {
        gridRows_.clear();
        return;
    }
    for (std::size_t k = 0; k < distinct.size(); ++k)
        std::memcpy(gridLines_.scanLine(static_cast<int>(k)), grid_.constScanLine(distinct[k]),
                    bytes);
}

void SpectrumView::updateGround(std::pair<int, int> passband) {
    if (ground_.width() == grid_.width() && groundGrid_ == grid_.cacheKey() &&
        groundPassband_ == passband)
        return;
    groundGrid_ = grid_.cacheKey();
    groundPassband_ = passband;
    const auto [first, end] = passband;
    // The passband runs from top to bottom, so the rows alike in the grid stay alike under it:
    // it is blended over the grid's distinct lines alone, which keeps moving it while tuning
    // as cheap at any density.
    updateGridLines();
    if (!gridLines_.isNull()) {
        ground_ = gridLines_.copy();
        groundRows_ = gridRows_;
    } else {
        ground_ = grid_.copy();
        groundRows_.clear();
    }
    if (first < end)
        scope::blendRect(ground_, QRect(first, 0, end - first, ground_.height()), passbandColour);
}

void SpectrumView::paintTrace(QImage &canvas) {
    const double shift = displayOffset_ * width();
    scope::fillUnderTrace(canvas, size(), frame_->points, shift, fillTop, fillBottom, &ground_,
                          groundRows_);
    scope::strokeTrace(canvas, size(), frame_->points, shift, lineWidth, traceColour, coverage_);
    if (frame_->peaks && frame_->peaks->size() == frame_->points.size())
        scope::strokeTrace(canvas, size(), *frame_->peaks, shift, lineWidth, peakColour, coverage_);
}

void SpectrumView::paintMarker(QPainter &painter, double visibleLower, double span,
                               double dpr) const {
    if (!tunedFrequency_)
        return;
    const double offset = (static_cast<double>(*tunedFrequency_) - visibleLower) / span;
    if (offset < 0.0 || offset > 1.0)
        return;
    const double w = width();
    painter.fillRect(scope::verticalLine(w * offset, lineWidth, w, height(), dpr), markerColour);
}

void SpectrumView::paintCaption(QPainter &painter) const {
    if (!frame_) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, tr("No spectrum data"));
    } else if (frame_->isOutOfRange) {
        QFont caption = scope::captionFont();
        caption.setBold(true);
        painter.setFont(caption);
        painter.setPen(outOfRangeColour);
        const QRectF inside = QRectF(rect()).adjusted(captionPadding, captionPadding,
                                                      -captionPadding, -captionPadding);
        painter.drawText(inside, Qt::AlignTop | Qt::AlignTrailing, tr("Out of range"));
    }
}

void SpectrumView::setTransmitFrequency(std::optional<std::int64_t> frequency) {
    if (frequency == transmitFrequency_)
        return;
    transmitFrequency_ = frequency;
    describe();
    update();
}

void SpectrumView::paintTransmitMarker(QPainter &painter, double visibleLower, double span) const {
    if (!transmitFrequency_)
        return;
    const double offset = (static_cast<double>(*transmitFrequency_) - visibleLower) / span;
    if (offset < 0.0 || offset > 1.0)
        return;
    const double x = width() * offset;
    QPen pen(transmitMarkerColour, transmitMarkerWidth, Qt::DashLine);
    painter.save();
    painter.setPen(pen);
    painter.drawLine(QPointF(x, 0.0), QPointF(x, height()));
    painter.setFont(scope::captionFont());
    painter.drawText(QPointF(x + 3.0, captionPadding + painter.fontMetrics().ascent()), tr("TX"));
    painter.restore();
}

} // namespace orvane
