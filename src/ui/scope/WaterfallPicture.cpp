#include "WaterfallPicture.h"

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

const QImage &WaterfallPicture::picture(const Source &source, QSize deviceSize, double dpr) {
    static const QImage nothing;
    if (!source.ring || source.ring->isNull() || deviceSize.isEmpty())
        return nothing;
    const int ringLines = source.ring->height();
    if (source.newestRow < 0 || source.newestRow >= ringLines)
        return nothing;

    if (updateRows(source, deviceSize.width()))
        pictureValid_ = false;
    if (rows_.isNull())
        return nothing;

    if (picture_.size() != deviceSize) {
        picture_ = QImage(deviceSize, QImage::Format_RGB32);
        if (picture_.isNull())
            return nothing;
        pictureValid_ = false;
    }
    if (static_cast<int>(lines_.size()) != deviceSize.height() || linesSource_ != ringLines) {
        lines_ = taps(ringLines, deviceSize.height());
        linesSource_ = ringLines;
        pictureValid_ = false;
    }
    if (!pictureValid_) {
        compose(source.newestRow);
        pictureValid_ = true;
    }
    picture_.setDevicePixelRatio(dpr);
    return picture_;
}

bool WaterfallPicture::updateRows(const Source &source, int deviceWidth) {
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
        return false;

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
            return true;
        for (int line = 0; line < lines; ++line)
            scaleLine(ring, line);
        return true;
    }
    // The sweeps since the last look are the newest ones, from the ring's start downwards.
    for (std::uint64_t k = 0; k < appended; ++k)
        scaleLine(ring,
                  static_cast<int>((source.newestRow + k) % static_cast<std::uint64_t>(lines)));
    return true;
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

void WaterfallPicture::compose(int newestRow) {
    const int lines = rows_.height();
    const auto bytes = static_cast<std::size_t>(rows_.width()) * 4;
    auto ringLine = [&](int displayRow) {
        return rows_.constScanLine((newestRow + displayRow) % lines);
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
