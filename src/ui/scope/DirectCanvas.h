#pragma once

#include <QImage>
#include <QSize>

class QPainter;

namespace orvane::scope {

/// The part of the image `painter` draws on that a view of `deviceSize` device pixels covers,
/// as an image over the same memory, so that the view can compose there in place instead of in
/// a picture of its own copied over; null where the painter draws elsewhere (a pixmap, a
/// printer), through more than a scale by `dpr` and a move by whole device pixels, or where this
/// paint does not cover the view whole.
QImage directCanvas(QPainter &painter, QSize deviceSize, double dpr);

/// Lines `first` ... `first + count` (exclusive) of `source` onto `target` from its line `at`,
/// both 32 bits a pixel and as wide. A picture larger than the processor's caches is written
/// around them: the lines written are the screen's, read again only after the paint, and
/// storing them through the cache would first read every line in and evict what the paint
/// still needs.
void copyLines(QImage &target, int at, const QImage &source, int first, int count);

} // namespace orvane::scope
