#include "WaterfallPicture.h"

#include "DirectCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane {

namespace {

/// `upper` and `lower` mixed with `weight` / 256 of `lower`, byte by byte, which the compiler
/// turns into wide vector arithmetic; built for AVX2 as well where the processor has it, since
/// this loop is most of a sweep's cost on a large view. The fourth byte stays 255 since both
/// inputs have it.
__attribute__((target_clones("avx2", "default"))) void
blendLines(uchar *out, const uchar *upper, const uchar *lower, std::size_t bytes, unsigned weight) {
    const unsigned keep = 256 - weight;
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uchar>((upper[i] * keep + lower[i] * weight) >> 8);
}

/// Each byte of `left` and `right` mixed with its own `weights` / 256 of `right`.
__attribute__((target_clones("avx2", "default"))) void blendBytes(uchar *out, const uchar *left,
                                                                  const uchar *right,
                                                                  const std::uint16_t *weights,
                                                                  std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uchar>((left[i] * (256 - weights[i]) + right[i] * weights[i]) >> 8);
}

} // namespace

std::vector<WaterfallPicture::Tap> WaterfallPicture::taps(int sourceLength, int targetLength) {
    // Sample centres line up with pixel centres, as Qt's smooth scaling has them, and samples
    // beyond either end repeat the end pixel instead of fading to black.
    std::vector<Tap> result(static_cast<std::size_t>(targetLength));
    const double step = static_cast<double>(sourceLength) / targetLength;
    const int last = sourceLength - 1;
    for (int i = 0; i < targetLength; ++i) {
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(last));
        Tap &tap = result[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(at);
        tap.second = std::min(tap.first + 1, last);
        tap.weight = static_cast<int>(std::lround((at - tap.first) * 256.0));
    }
    return result;
}

namespace {

/// `value` modulo `divisor`, never negative.
int wrapped(std::int64_t value, int divisor) {
    const auto rest = static_cast<int>(value % divisor);
    return rest < 0 ? rest + divisor : rest;
}

} // namespace

bool WaterfallPicture::paint(QPainter &painter, QPointF at, const Source &source, QSize deviceSize,
                             double dpr) {
    if (!source.ring || source.ring->isNull() || deviceSize.isEmpty())
        return false;
    const int ringLines = source.ring->height();
    if (source.newestRow < 0 || source.newestRow >= ringLines)
        return false;

    const Change change = updateRows(source, deviceSize.width());
    if (rows_.isNull())
        return false;
    if (change == Change::whole)
        pictureValid_ = false;

    if (picture_.size() != deviceSize) {
        picture_ = QImage(deviceSize, QImage::Format_RGB32);
        if (picture_.isNull())
            return false;
        pictureValid_ = false;
    }
    const double linesPerSweep = static_cast<double>(deviceSize.height()) / ringLines;
    if (linesPerSweep != linesPerSweep_ || static_cast<int>(lines_.size()) != deviceSize.height()) {
        linesPerSweep_ = linesPerSweep;
        isRing_ = linesPerSweep >= 1.0;
        lines_ = taps(ringLines, deviceSize.height());
        pictureValid_ = false;
    }
    newestRow_ = source.newestRow;
    const int height = picture_.height();
    if (isRing_) {
        const auto sweeps = static_cast<std::int64_t>(appends_);
        const std::int64_t top = topLine(appends_);
        const std::int64_t bottom = top - height + 1;
        if (!pictureValid_ || top - top_ >= height) {
            composeLines(bottom, top);
        } else if (change == Change::appended) {
            composeLines(std::max(bottom, std::min(provisionalFrom_, top_ + 1)), top);
            // The oldest sweep moved on: the lines that blended the one before it with it now
            // hold it alone.
            const double oldest = static_cast<double>(sweeps - ringLines);
            const auto clamped =
                static_cast<std::int64_t>(std::ceil((oldest + 0.5) * linesPerSweep_ - 0.5));
            composeLines(bottom, std::min(top, clamped));
        }
        // From here on up a line blends the newest sweep with one still to come; one line
        // more, so that rounding never leaves one behind.
        provisionalFrom_ = static_cast<std::int64_t>(
            std::floor((static_cast<double>(sweeps - 1) + 0.5) * linesPerSweep_ - 0.5));
        top_ = top;
    } else if (!pictureValid_ || change != Change::none) {
        composeAll();
    }
    pictureValid_ = true;
    picture_.setDevicePixelRatio(dpr);

    // The top line's place in the ring comes first; what lies above it in the ring is older
    // and goes below.
    const int first = isRing_ ? wrapped(-top_, height) : 0;
    // Drawn where the view lies in the painter's image when it can be, which saves Qt's copy
    // little, but lets a picture larger than the caches go around them.
    if (at.isNull()) {
        QImage canvas = scope::directCanvas(painter, deviceSize, dpr);
        if (!canvas.isNull()) {
            scope::copyLines(canvas, 0, picture_, first, height - first);
            scope::copyLines(canvas, height - first, picture_, 0, first);
            return true;
        }
    }
    const double width = picture_.width();
    painter.drawImage(at, picture_, QRectF(0.0, first, width, height - first));
    if (first > 0)
        painter.drawImage(QPointF(at.x(), at.y() + (height - first) / dpr), picture_,
                          QRectF(0.0, 0.0, width, first));
    return true;
}

std::int64_t WaterfallPicture::topLine(std::uint64_t appends) const {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(appends) * linesPerSweep_)) - 1;
}

WaterfallPicture::Change WaterfallPicture::updateRows(const Source &source, int deviceWidth) {
    const QImage &ring = *source.ring;
    const int lines = ring.height();
    const bool sameShape =
        rows_.width() == deviceWidth && rows_.height() == lines && sourceWidth_ == ring.width();
    const std::uint64_t appended = source.appends - appends_;
    const bool whole = !rowsValid_ || !sameShape || source.rewrites != rewrites_ ||
                       source.appends < appends_ || appended >= static_cast<std::uint64_t>(lines);
    appends_ = source.appends;
    rewrites_ = source.rewrites;
    if (!whole && appended == 0)
        return Change::none;

    if (whole) {
        if (!sameShape) {
            rows_ = QImage(deviceWidth, lines, QImage::Format_RGB32);
            sourceWidth_ = ring.width();
            columns_ = taps(sourceWidth_, deviceWidth);
            lefts_.resize(columns_.size());
            rights_.resize(columns_.size());
            byteWeights_.resize(columns_.size() * 4);
            for (std::size_t x = 0; x < columns_.size(); ++x)
                std::fill_n(byteWeights_.begin() + static_cast<std::ptrdiff_t>(x * 4), 4,
                            static_cast<std::uint16_t>(columns_[x].weight));
            sourceLine_.resize(static_cast<std::size_t>(sourceWidth_));
        }
        rowsValid_ = !rows_.isNull();
        if (!rowsValid_)
            return Change::whole;
        for (int line = 0; line < lines; ++line)
            scaleLine(ring, line);
        return Change::whole;
    }
    // The sweeps since the last look are the newest ones, from the ring's start downwards.
    for (std::uint64_t k = 0; k < appended; ++k)
        scaleLine(ring,
                  static_cast<int>((source.newestRow + k) % static_cast<std::uint64_t>(lines)));
    return Change::appended;
}

void WaterfallPicture::scaleLine(const QImage &ring, int line) {
    const uchar *in = ring.constScanLine(line);
    for (std::uint32_t &word : sourceLine_) {
        word = 0xff000000U | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        in += 4;
    }
    // The two samples of every target pixel side by side first, so that the blend itself is one
    // pass over bytes with a weight for each, which runs as vector code.
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        lefts_[x] = sourceLine_[static_cast<std::size_t>(columns_[x].first)];
        rights_[x] = sourceLine_[static_cast<std::size_t>(columns_[x].second)];
    }
    blendBytes(rows_.scanLine(line), reinterpret_cast<const uchar *>(lefts_.data()),
               reinterpret_cast<const uchar *>(rights_.data()), byteWeights_.data(),
               byteWeights_.size());
}

void WaterfallPicture::composeLines(std::int64_t from, std::int64_t to) {
    const int lines = rows_.height();
    const int height = picture_.height();
    const auto bytes = static_cast<std::size_t>(rows_.width()) * 4;
    const auto newest = static_cast<std::int64_t>(appends_) - 1;
    const auto oldest = static_cast<double>(newest - lines + 1);
    auto ringLine = [&](std::int64_t sweep) {
        return rows_.constScanLine(wrapped(newestRow_ + (newest - sweep), lines));
    };
    for (std::int64_t place = from; place <= to; ++place) {
        // The sweep under the line's centre, held within the history; samples beyond either
        // end repeat the end sweep, as across the width.
        const double at = std::clamp((static_cast<double>(place) + 0.5) / linesPerSweep_ - 0.5,
                                     oldest, static_cast<double>(newest));
        const auto older = static_cast<std::int64_t>(std::floor(at));
        const std::int64_t newer = std::min(older + 1, newest);
        const auto weight =
            static_cast<unsigned>(std::lround((at - static_cast<double>(older)) * 256.0));
        uchar *out = picture_.scanLine(wrapped(-place, height));
        if (weight == 0 || newer == older)
            std::memcpy(out, ringLine(older), bytes);
        else
            blendLines(out, ringLine(older), ringLine(newer), bytes, weight);
    }
}

void WaterfallPicture::composeAll() {
    const int lines = rows_.height();
    const auto bytes = static_cast<std::size_t>(rows_.width()) * 4;
    auto ringLine = [&](int displayRow) {
        return rows_.constScanLine((newestRow_ + displayRow) % lines);
    };
    for (int y = 0; y < picture_.height(); ++y) {
        const Tap &tap = lines_[static_cast<std::size_t>(y)];
        uchar *out = picture_.scanLine(y);
        const uchar *upper = ringLine(tap.first);
        if (tap.weight == 0) {
            std::memcpy(out, upper, bytes);
            continue;
        }
        blendLines(out, upper, ringLine(tap.second), bytes, static_cast<unsigned>(tap.weight));
    }
}

} // namespace orvane
