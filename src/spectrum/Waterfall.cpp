#include "Waterfall.h"

#include "WaterfallPalette.h"

#include <cmath>
#include <cstring>

namespace orvane {

namespace {

/// Black as Format_RGBX8888 wants it: Qt requires the unused fourth byte to be 255.
void fillBlack(std::uint8_t *first, std::size_t bytes) {
    std::memset(first, 0, bytes);
    for (std::size_t i = Waterfall::bytesPerPixel - 1; i < bytes; i += Waterfall::bytesPerPixel)
        first[i] = 255;
}

} // namespace

Waterfall::Waterfall(QObject *parent)
    : QObject(parent) {}

void Waterfall::append(std::span<const float> points, std::int64_t lowerEdge,
                       std::int64_t upperEdge) {
    if (points.empty())
        return;
    const auto previousLowerEdge = lowerEdge_;
    const auto previousSpan = span_;
    const bool hadImage = !image_.isNull();

    const auto n = static_cast<std::int64_t>(points.size());
    const std::int64_t span = upperEdge - lowerEdge;
    if (n != width_ || span != span_) {
        width_ = n;
        span_ = span;
        restart(lowerEdge);
    } else if (width_ >= 2 && span_ > 0) {
        // Re-align in whole pixels against the exact left-column frequency, so that moves
        // smaller than a pixel add up instead of being lost one by one.
        const double pixelWidth = static_cast<double>(span_) / static_cast<double>(width_ - 1);
        const double moved =
            std::round((static_cast<double>(lowerEdge) - alignedLowerEdge_) / pixelWidth);
        if (moved != 0.0) {
            shift(std::abs(moved) >= static_cast<double>(width_)
                      ? width_
                      : static_cast<std::int64_t>(moved));
            alignedLowerEdge_ += moved * pixelWidth;
        }
    }
    lowerEdge_ = static_cast<qint64>(std::llround(alignedLowerEdge_));

    scroll();
    paintTopRow(points);
    render();

    if (hadImage || !image_.isNull())
        emit imageChanged();
    if (lowerEdge_ != previousLowerEdge)
        emit lowerEdgeChanged();
    if (span_ != previousSpan)
        emit spanChanged();
}

void Waterfall::reset() {
    const bool hadImage = !image_.isNull();
    const bool hadLowerEdge = lowerEdge_.has_value();
    const bool hadSpan = span_ != 0;

    // clear() keeps the allocation for the next sweep of the same size.
    pixels_.clear();
    width_ = 0;
    image_ = QImage();
    lowerEdge_.reset();
    span_ = 0;

    if (hadImage)
        emit imageChanged();
    if (hadLowerEdge)
        emit lowerEdgeChanged();
    if (hadSpan)
        emit spanChanged();
}

void Waterfall::restart(std::int64_t lowerEdge) {
    pixels_.resize(rowBytes() * static_cast<std::size_t>(rows));
    fillBlack(pixels_.data(), pixels_.size());
    alignedLowerEdge_ = static_cast<double>(lowerEdge);
}

void Waterfall::shift(std::int64_t pixels) {
    if (std::abs(pixels) >= width_) {
        fillBlack(pixels_.data(), pixels_.size());
        return;
    }
    const std::size_t row = rowBytes();
    const auto moved = static_cast<std::size_t>(std::abs(pixels) * bytesPerPixel);
    const std::size_t kept = row - moved;
    for (std::uint8_t *line = pixels_.data(); line != pixels_.data() + pixels_.size();
         line += row) {
        if (pixels > 0) {
            // The edges moved up: content moves left and black comes in on the right.
            std::memmove(line, line + moved, kept);
            fillBlack(line + kept, moved);
        } else {
            std::memmove(line + moved, line, kept);
            fillBlack(line, moved);
        }
    }
}

void Waterfall::scroll() {
    // One block move: row r becomes row r + 1 and the oldest row falls off the bottom.
    const std::size_t row = rowBytes();
    std::memmove(pixels_.data() + row, pixels_.data(), pixels_.size() - row);
}

void Waterfall::paintTopRow(std::span<const float> points) {
    const WaterfallPalette &palette = WaterfallPalette::shared();
    std::uint8_t *pixel = pixels_.data();
    for (const float value : points) {
        const PaletteColor &colour = palette[WaterfallPalette::indexFor(value)];
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
        pixel[3] = 255;
        pixel += bytesPerPixel;
    }
}

void Waterfall::render() {
    // The image must own a copy: views keep it while the buffer changes under the next sweep.
    // An image nobody else holds is overwritten in place, which saves a large allocation per
    // sweep; one a view still holds is left alone and a new one is made.
    const bool reusable = image_.isDetached() && image_.width() == width_ &&
                          image_.height() == rows && image_.format() == QImage::Format_RGBX8888;
    if (!reusable)
        image_ = QImage(static_cast<int>(width_), static_cast<int>(rows), QImage::Format_RGBX8888);
    if (image_.isNull())
        return; // allocation failed: no image rather than a stale one
    // A 32-bit format has no row padding, so the whole buffer is one copy.
    std::memcpy(image_.bits(), pixels_.data(), pixels_.size());
}

} // namespace orvane
