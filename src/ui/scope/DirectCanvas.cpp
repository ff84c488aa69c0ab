#include "DirectCanvas.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::scope {

namespace {

/// Beyond this many bytes a copy no longer fits beside the rest of a paint in the caches of the
/// processors this runs on; below it the lines written are still there when the screen is fed.
constexpr std::size_t streamedCopyBytes = std::size_t{8} << 20;

void copyLine(uchar *out, const uchar *in, std::size_t bytes, bool streamed) {
#if defined(__SSE2__)
    if (streamed && (reinterpret_cast<std::uintptr_t>(out) & 15U) == 0) {
        std::size_t i = 0;
        for (; i + 16 <= bytes; i += 16)
            _mm_stream_si128(reinterpret_cast<__m128i *>(out + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i)));
        std::memcpy(out + i, in + i, bytes - i);
        return;
    }
#endif
    (void)streamed;
    std::memcpy(out, in, bytes);
}

} // namespace

QImage directCanvas(QPainter &painter, QSize deviceSize, double dpr) {
    QPaintEngine *engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.hasClipping())
        return {};
    QPaintDevice *device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return {};
    auto *image = static_cast<QImage *>(device);
    if ((image->format() != QImage::Format_ARGB32_Premultiplied &&
         image->format() != QImage::Format_RGB32) ||
        !image->isDetached() || image->devicePixelRatio() != dpr)
        return {};
    // Only a plain scale by the pixel ratio and a move by whole device pixels.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != dpr ||
        transform.m22() != dpr || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return {};
    const QRect area(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()),
                     deviceSize.width(), deviceSize.height());
    if (!image->rect().contains(area))
        return {};
    // The whole view must be this paint's to draw: pixels outside the clip belong to others.
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !(QRegion(area) - clip).isEmpty())
        return {};
    uchar *first = image->bits() + static_cast<std::ptrdiff_t>(area.y()) * image->bytesPerLine() +
                   static_cast<std::ptrdiff_t>(area.x()) * 4;
    QImage view(first, area.width(), area.height(), image->bytesPerLine(), image->format());
    view.setDevicePixelRatio(dpr);
    return view;
}

void copyLines(QImage &target, int at, const QImage &source, int first, int count) {
    const auto bytes = static_cast<std::size_t>(source.width()) * 4;
    const bool streamed = bytes * static_cast<std::size_t>(source.height()) >= streamedCopyBytes;
    for (int k = 0; k < count; ++k)
        copyLine(target.scanLine(at + k), source.constScanLine(first + k), bytes, streamed);
#if defined(__SSE2__)
    if (streamed)
        _mm_sfence();
#endif
}

} // namespace orvane::scope
