#include "WaterfallView.h"

#include "ScopeStyle.h"

#include <QPainter>

#include <cmath>

namespace orvane {

WaterfallView::WaterfallView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Waterfall"));
}

void WaterfallView::setSource(const Waterfall *waterfall) {
    if (waterfall == source_ && image_.isNull())
        return;
    disconnect(sourceChanged_);
    source_ = waterfall;
    image_ = QImage();
    imageRing_ = QImage();
    if (waterfall) {
        // Only the rows change between sweeps; the edges reach the view through the ring.
        sourceChanged_ =
            connect(waterfall, &Waterfall::imageChanged, this, qOverload<>(&WaterfallView::update));
    }
    picture_.invalidate();
    update();
}

void WaterfallView::setImage(const QImage &image) {
    // Same data means the same picture; comparing the keys first keeps this O(1) for the
    // common case of a new sweep's image.
    const bool same = image.cacheKey() == image_.cacheKey() || (image.isNull() && image_.isNull());
    if (same && !source_)
        return;
    disconnect(sourceChanged_);
    source_ = nullptr;
    image_ = image;
    imageRing_ = image.convertToFormat(QImage::Format_RGBX8888);
    ++imagesSet_;
    picture_.invalidate();
    update();
}

void WaterfallView::setDisplayOffset(double offset) {
    if (offset == displayOffset_)
        return;
    displayOffset_ = offset;
    update();
}

WaterfallPicture::Source WaterfallView::pictureSource() const {
    if (source_)
        return {&source_->ring(), source_->newestRow(), source_->appends(), source_->rewrites()};
    // A handed-in image is a ring that starts at its top line and is new whenever set.
    return {&imageRing_, 0, 0, imagesSet_};
}

void WaterfallView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF bounds = rect();
    const double dpr = scope::devicePixelRatio(painter);
    const QSize deviceSize(static_cast<int>(std::ceil(width() * dpr)),
                           static_cast<int>(std::ceil(height() * dpr)));
    // The picture is moved in whole device pixels, which keeps the draw a plain copy; half a
    // device pixel against the trace's exact shift does not show.
    const double shift = std::round(displayOffset_ * deviceSize.width());
    if (!std::isfinite(shift) || std::abs(shift) >= deviceSize.width()) {
        painter.fillRect(bounds, Qt::black);
        return;
    }
    const double left = -shift / dpr;
    // A moved picture reaches past the view; one in place draws exactly over it.
    if (shift != 0.0)
        painter.setClipRect(bounds);
    // The picture is opaque: copied, not blended over what lies beneath.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!picture_.paint(painter, QPointF(left, 0.0), pictureSource(), deviceSize, dpr)) {
        painter.fillRect(bounds, Qt::black);
        return;
    }
    // Black only where the moved picture leaves the view uncovered.
    if (shift > 0)
        painter.fillRect(QRectF(left + width(), 0.0, -left, height()), Qt::black);
    else if (shift < 0)
        painter.fillRect(QRectF(0.0, 0.0, left, height()), Qt::black);
}

} // namespace orvane
