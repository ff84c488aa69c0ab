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

QImage Waterfall::image() const {
    if (ring_.isNull())
        return {};
    QImage picture(ring_.size(), QImage::Format_RGBX8888);
    if (picture.isNull())
        return {};
    // The ring from its newest line down, then the lines above it: two block copies, since a
    // 32-bit format has no padding at the end of a line.
    const std::size_t line = rowBytes();
    const auto newer = static_cast<std::size_t>(rows - newestRow_);
    std::memcpy(picture.bits(), ring_.constScanLine(newestRow_), newer * line);
    std::memcpy(picture.scanLine(static_cast<int>(newer)), ring_.constBits(),
                static_cast<std::size_t>(newestRow_) * line);
    return picture;
}

std::span<const std::uint8_t> Waterfall::row(std::int64_t age) const {
    if (ring_.isNull() || age < 0 || age >= rows)
        return {};
    const auto line = static_cast<int>((newestRow_ + age) % rows);
    return {ring_.constScanLine(line), rowBytes()};
}

void Waterfall::append(std::span<const float> points, std::int64_t lowerEdge,
                       std::int64_t upperEdge) {
    if (points.empty())
        return;
    const auto previousLowerEdge = lowerEdge_;
    const auto previousSpan = span_;
    const bool hadImage = !ring_.isNull();

    const auto n = static_cast<std::int64_t>(points.size());
    const std::int64_t span = upperEdge - lowerEdge;
    bool drawable = true;
    if (n != width_ || span != span_ || ring_.isNull()) {
        width_ = n;
        span_ = span;
        drawable = restart(lowerEdge);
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

    if (drawable) {
        // The oldest line becomes the newest: the ring's start moves up by one.
        newestRow_ = newestRow_ == 0 ? static_cast<int>(rows) - 1 : newestRow_ - 1;
        paintNewestRow(points);
        ++appends_;
    }

    if (hadImage || drawable)
        emit imageChanged();
    if (lowerEdge_ != previousLowerEdge)
        emit lowerEdgeChanged();
    if (span_ != previousSpan)
        emit spanChanged();
}

void Waterfall::reset() {
    const bool hadImage = !ring_.isNull();
    const bool hadLowerEdge = lowerEdge_.has_value();
    const bool hadSpan = span_ != 0;

    width_ = 0;
    ring_ = QImage();
    newestRow_ = 0;
    ++rewrites_;
    lowerEdge_.reset();
    span_ = 0;

    if (hadImage)
        emit imageChanged();
    if (hadLowerEdge)
        emit lowerEdgeChanged();
    if (hadSpan)
        emit spanChanged();
}

bool Waterfall::restart(std::int64_t lowerEdge) {
    alignedLowerEdge_ = static_cast<double>(lowerEdge);
    newestRow_ = 0;
    ++rewrites_;
    // The same size keeps its allocation: a span change in the same bin count is common.
    if (ring_.width() != width_ || ring_.height() != rows)
        ring_ = QImage(static_cast<int>(width_), static_cast<int>(rows), QImage::Format_RGBX8888);
    if (ring_.isNull())
        return false; // out of memory: no image rather than a stale one
    fillBlack(ring_.bits(), static_cast<std::size_t>(ring_.sizeInBytes()));
    return true;
}

void Waterfall::shift(std::int64_t pixels) {
    ++rewrites_;
    std::uint8_t *first = ring_.bits();
    const std::size_t all = static_cast<std::size_t>(ring_.sizeInBytes());
    if (std::abs(pixels) >= width_) {
        fillBlack(first, all);
        return;
    }
    // Every line moves the same way, so the ring's order does not matter here.
    const std::size_t line = rowBytes();
    const auto moved = static_cast<std::size_t>(std::abs(pixels) * bytesPerPixel);
    const std::size_t kept = line - moved;
    for (std::uint8_t *at = first; at != first + all; at += line) {
        if (pixels > 0) {
            // The edges moved up: content moves left and black comes in on the right.
            std::memmove(at, at + moved, kept);
            fillBlack(at + kept, moved);
        } else {
            std::memmove(at + moved, at, kept);
            fillBlack(at, moved);
        }
    }
}

void Waterfall::paintNewestRow(std::span<const float> points) {
    const WaterfallPalette &palette = WaterfallPalette::shared();
    std::uint8_t *pixel = ring_.scanLine(newestRow_);
    for (const float value : points) {
        const PaletteColor &colour = palette[WaterfallPalette::indexFor(value)];
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
        pixel[3] = 255;
        pixel += bytesPerPixel;
    }
}

} // namespace orvane
