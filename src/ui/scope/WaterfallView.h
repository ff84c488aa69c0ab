#pragma once

#include "WaterfallPicture.h"
#include "spectrum/Waterfall.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace orvane {

/// The waterfall stretched over the whole view, on black, newest sweep on top, moved left by
/// the display offset so that it follows the trace while tuning.
///
/// It shows either a `Waterfall` that it follows by itself (`setSource`: it repaints on the
/// waterfall's changes and reads its ring in place, scaling one new row per sweep) or a plain
/// image handed in (`setImage`). The owner passes the display offset in; each setter repaints
/// only when the value changed. The view handles no input.
class WaterfallView : public QWidget {
    Q_OBJECT

public:
    explicit WaterfallView(QWidget *parent = nullptr);

    const Waterfall *source() const { return source_; }
    /// The waterfall to show and follow; null shows plain black. Replaces any image given with
    /// `setImage`. The waterfall may be destroyed first: the view then shows black.
    void setSource(const Waterfall *waterfall);

    const QImage &image() const { return image_; }
    /// An image to show instead of a followed waterfall, newest row on top; a null image shows
    /// plain black. Replaces any source. Each new image is scaled whole, so a view that draws
    /// every sweep follows the waterfall with `setSource` instead.
    void setImage(const QImage &image);

    double displayOffset() const { return displayOffset_; }
    /// How far the image is moved left, as a fraction of the view's width.
    void setDisplayOffset(double offset);

    QSize sizeHint() const override { return {1040, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WaterfallPicture::Source pictureSource() const;

    QPointer<const Waterfall> source_;
    QMetaObject::Connection sourceChanged_;
    QImage image_;
    /// `image_` as the picture reads it, in Format_RGBX8888.
    QImage imageRing_;
    std::uint64_t imagesSet_ = 0;
    double displayOffset_ = 0.0;
    WaterfallPicture picture_;
};

} // namespace orvane
