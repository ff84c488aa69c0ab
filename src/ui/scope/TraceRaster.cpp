#include "TraceRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvane::scope {

namespace {

/// The four channels of `pixel` times `alpha` / 255, rounded, as Qt's raster engine blends.
inline std::uint32_t byteMul(std::uint32_t pixel, std::uint32_t alpha) {
    std::uint32_t redBlue = (pixel & 0xff00ffU) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
    std::uint32_t alphaGreen = ((pixel >> 8) & 0xff00ffU) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
    return redBlue | alphaGreen;
}

/// One line of the fill: `colour` (premultiplied) over every pixel whose column's area starts
/// at or above `row`. The store is unconditional so that the loop becomes vector code; built
/// for AVX2 as well where the processor has it.
__attribute__((target_clones("avx2", "default"))) void blendLine(std::uint32_t *pixels,
                                                                 const int *firstRows, int count,
                                                                 int row, std::uint32_t colour,
                                                                 std::uint32_t keep) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t under = pixels[x];
        pixels[x] = firstRows[x] <= row ? colour + byteMul(under, keep) : under;
    }
}

/// The same over a ground line: every pixel becomes the ground's, blended with `colour` where
/// its column's area starts at or above `row`.
__attribute__((target_clones("avx2", "default"))) void
blendLineOver(std::uint32_t *pixels, const std::uint32_t *ground, const int *firstRows, int count,
              int row, std::uint32_t colour, std::uint32_t keep) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t under = ground[x];
        pixels[x] = firstRows[x] <= row ? colour + byteMul(under, keep) : under;
    }
}

/// The ground's pixels of lines `from` ... `to` (exclusive), columns `left` ... `right`
/// (exclusive), onto the target's.
template <typename GroundLine>
void copyGround(QImage &target, GroundLine groundLine, int from, int to, int left, int right) {
    if (left >= right)
        return;
    const auto bytes = static_cast<std::size_t>(right - left) * 4;
    for (int y = from; y < to; ++y)
        std::memcpy(reinterpret_cast<std::uint32_t *>(target.scanLine(y)) + left,
                    groundLine(y) + left, bytes);
}

/// A value as drawn: one that is not a number lies on the floor, and one far outside the view
/// is brought near it so that the arithmetic stays finite.
inline double level(float value) {
    return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -1.0, 2.0);
}

/// `colour` as a premultiplied 0xAARRGGBB word.
std::uint32_t premultipliedWord(QColor colour) {
    const QColor rgb = colour.toRgb();
    const double alpha = rgb.alphaF();
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255.0)); };
    return (channel(alpha) << 24) | (channel(rgb.redF() * alpha) << 16) |
           (channel(rgb.greenF() * alpha) << 8) | channel(rgb.blueF() * alpha);
}

/// `v` held within 0...1, written so that it compiles to two instructions without branches.
inline float unit(float v) {
    const float low = v > 0.0F ? v : 0.0F;
    return low < 1.0F ? low : 1.0F;
}

struct Point {
    double x;
    double y;
};

/// One segment's reach into one column: the column centre's distance across from the
/// segment's start, the segment's steps, its inverse length squared, the reach and the first
/// row's distance down from the start.
struct ColumnReach {
    float across;
    float stepX;
    float stepY;
    float scale;
    float radius;
    float firstDown;
};

/// The coverage of `count` cells down a column, each raised to what the segment gives it. In
/// single precision; a pixel out of reach gets coverage 0, which the maximum leaves as it was.
inline void coverColumnPlain(std::uint8_t *cells, int count, const ColumnReach &c, int k = 0) {
    for (; k < count; ++k) {
        const float down = c.firstDown + static_cast<float>(k);
        const float t = unit((c.across * c.stepX + down * c.stepY) * c.scale);
        const float ex = c.across - t * c.stepX;
        const float ey = down - t * c.stepY;
        const float cover = unit(c.radius - std::sqrt(ex * ex + ey * ey));
        const int value = static_cast<int>(cover * 255.0F + 0.5F);
        const int held = cells[k];
        cells[k] = static_cast<std::uint8_t>(held > value ? held : value);
    }
}

#if defined(__x86_64__)
/// `v` held within 0...1 as `unit` holds it: a value that is not a number becomes 0.
__attribute__((target("avx2"))) inline __m256 unitWide(__m256 v) {
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0F));
}

/// The same eight rows at a time, in the same operations in the same order, so that every cell
/// comes out as the plain loop makes it; the compiler does not vectorize that loop by itself,
/// since its square root may set errno.
///
/// Where the column has `room` cells from here, the last rows short of eight are taken as eight
/// too: the rows past `count` lie beyond the segment's reach, so they get coverage 0 and keep
/// what they hold.
__attribute__((target("avx2"))) void coverColumnWide(std::uint8_t *cells, int count, int room,
                                                     const ColumnReach &c) {
    const __m256 across = _mm256_set1_ps(c.across);
    const __m256 stepX = _mm256_set1_ps(c.stepX);
    const __m256 stepY = _mm256_set1_ps(c.stepY);
    const __m256 scale = _mm256_set1_ps(c.scale);
    const __m256 radius = _mm256_set1_ps(c.radius);
    const __m256 firstDown = _mm256_set1_ps(c.firstDown);
    const __m256 full = _mm256_set1_ps(255.0F);
    const __m256 half = _mm256_set1_ps(0.5F);
    const __m256 lanes = _mm256_setr_ps(0.0F, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 7.0F);
    const __m256 acrossX = _mm256_mul_ps(across, stepX);
    const int wide = room >= (count + 7) / 8 * 8 ? count : count / 8 * 8;
    int k = 0;
    for (; k < wide; k += 8) {
        const __m256 down =
            _mm256_add_ps(firstDown, _mm256_add_ps(_mm256_set1_ps(static_cast<float>(k)), lanes));
        const __m256 t =
            unitWide(_mm256_mul_ps(_mm256_add_ps(acrossX, _mm256_mul_ps(down, stepY)), scale));
        const __m256 ex = _mm256_sub_ps(across, _mm256_mul_ps(t, stepX));
        const __m256 ey = _mm256_sub_ps(down, _mm256_mul_ps(t, stepY));
        const __m256 distance =
            _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_mul_ps(ey, ey)));
        const __m256 cover = unitWide(_mm256_sub_ps(radius, distance));
        const __m256i value = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(cover, full), half));
        const __m256i before =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cells + k)));
        const __m256i most = _mm256_max_epi32(before, value);
        const __m128i words =
            _mm_packus_epi32(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(cells + k), _mm_packus_epi16(words, words));
    }
    coverColumnPlain(cells, count, c, k);
}
#endif

/// Whether the processor runs the eight-row column loop.
bool wideColumns() {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

} // namespace

void strokeTrace(QImage &target, QSizeF size, std::span<const float> values, double shift,
                 double lineWidth, QColor colour, std::vector<std::uint8_t> &coverage) {
    const double dpr = target.devicePixelRatio();
    const double w = size.width();
    const double h = size.height();
    if (values.size() < 2 || target.isNull() || !(w > 0.0) || !(h > 0.0) || !(dpr > 0.0) ||
        !std::isfinite(shift) || !(lineWidth > 0.0))
        return;
    const int deviceWidth = target.width();
    const int deviceHeight = std::min(target.height(), static_cast<int>(std::ceil(h * dpr)));
    coverage.resize(static_cast<std::size_t>(deviceWidth) * static_cast<std::size_t>(deviceHeight));

    // Beyond `reach` from the line's middle a pixel is not touched; within it its coverage
    // grows by one per device pixel nearer, full from half a pixel inside the line's edge.
    const double reach = lineWidth * dpr / 2.0 + 0.5;
    const double last = static_cast<double>(values.size() - 1);
    auto point = [&](std::size_t i) {
        return Point{(w * static_cast<double>(i) / last - shift) * dpr,
                     h * (1.0 - level(values[i])) * dpr};
    };
    std::vector<int> firstRow(static_cast<std::size_t>(deviceWidth), deviceHeight);
    std::vector<int> lastRow(static_cast<std::size_t>(deviceWidth), -1);

    // Column by column, as the pixels are visited.
    const auto stride = static_cast<std::size_t>(deviceHeight);
    [[maybe_unused]] const bool wide = wideColumns();
    Point a = point(0);
    for (std::size_t i = 1; i < values.size(); ++i) {
        const Point b = point(i);
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        const double inverse = lengthSquared > 0.0 ? 1.0 / lengthSquared : 0.0;
        // The segment's height where the vertical through `x` meets it, held at its ends.
        auto heightAt = [&](double x) {
            if (!(dx > 0.0))
                return a.y;
            return a.y + std::clamp((x - a.x) / dx, 0.0, 1.0) * dy;
        };
        const double left = std::max(std::floor(a.x - reach), 0.0);
        const double right = std::min(std::ceil(b.x + reach), static_cast<double>(deviceWidth));
        for (double column = left; column < right; ++column) {
            // The rows this segment can reach in this column: its heights across the column's
            // reach, widened by the reach.
            const double centre = column + 0.5;
            const double y1 = heightAt(centre - reach);
            const double y2 = heightAt(centre + reach);
            const double top = std::max(std::floor(std::min(y1, y2) - reach), 0.0);
            const double bottom =
                std::min(std::ceil(std::max(y1, y2) + reach), static_cast<double>(deviceHeight));
            if (!(top < bottom))
                continue;
            const auto x = static_cast<std::size_t>(column);
            std::uint8_t *cells = coverage.data() + x * stride;
            const int from = static_cast<int>(top);
            const int to = static_cast<int>(bottom);
            const ColumnReach reachHere{static_cast<float>(centre - a.x),
                                        static_cast<float>(dx),
                                        static_cast<float>(dy),
                                        static_cast<float>(inverse),
                                        static_cast<float>(reach),
                                        static_cast<float>(from) + 0.5F - static_cast<float>(a.y)};
#if defined(__x86_64__)
            if (wide) {
                coverColumnWide(cells + from, to - from, static_cast<int>(stride) - from,
                                reachHere);
            } else
#endif
            {
                coverColumnPlain(cells + from, to - from, reachHere);
            }
            const int firstReached = from;
            const int reached = to - 1;
            firstRow[x] = std::min(firstRow[x], firstReached);
            lastRow[x] = std::max(lastRow[x], reached);
        }
        a = b;
    }

    const std::uint32_t source = premultipliedWord(colour);
    auto *pixels = reinterpret_cast<std::uint32_t *>(target.bits());
    const auto pixelStride = static_cast<std::size_t>(target.bytesPerLine()) / 4;
    for (std::size_t x = 0; x < static_cast<std::size_t>(deviceWidth); ++x) {
        for (int y = firstRow[x]; y <= lastRow[x]; ++y) {
            std::uint8_t &cell = coverage[x * stride + static_cast<std::size_t>(y)];
            if (cell == 0)
                continue;
            std::uint32_t &pixel = pixels[static_cast<std::size_t>(y) * pixelStride + x];
            const std::uint32_t ink = byteMul(source, cell);
            pixel = ink + byteMul(pixel, 255 - (ink >> 24));
            cell = 0;
        }
    }
}

void fillUnderTrace(QImage &target, QSizeF size, std::span<const float> values, double shift,
                    QColor top, QColor bottom, const QImage *ground,
                    std::span<const int> groundRows) {
    const int allLines = target.height();
    const int allColumns = target.width();
    if (ground != nullptr) {
        const bool fits =
            ground->width() == target.width() && ground->format() == target.format() &&
            (groundRows.empty()
                 ? ground->height() == allLines
                 : groundRows.size() == static_cast<std::size_t>(allLines) &&
                       std::all_of(groundRows.begin(), groundRows.end(),
                                   [&](int row) { return row >= 0 && row < ground->height(); }));
        if (!fits)
            ground = nullptr;
    }
    auto groundLine = [&](int y) {
        return reinterpret_cast<const std::uint32_t *>(ground->constScanLine(
            groundRows.empty() ? y : groundRows[static_cast<std::size_t>(y)]));
    };
    // Whatever is left unfilled is the ground's, when there is one.
    auto groundOnly = [&](int from, int to, int left, int right) {
        if (ground != nullptr)
            copyGround(target, groundLine, from, to, left, right);
    };
    const double dpr = target.devicePixelRatio();
    const double w = size.width();
    const double h = size.height();
    if (values.size() < 2 || target.isNull() || !(w > 0.0) || !(h > 0.0) || !(dpr > 0.0) ||
        !std::isfinite(shift)) {
        groundOnly(0, allLines, 0, allColumns);
        return;
    }
    const int deviceWidth = target.width();
    const int deviceHeight = std::min(target.height(), static_cast<int>(std::ceil(h * dpr)));

    // The columns whose centre lies within the moved trace, and the first row filled in each:
    // the first whose centre is below the trace.
    const double last = static_cast<double>(values.size() - 1);
    auto value = [&](std::size_t i) { return level(values[i]); };
    // Clamped as doubles, since a far shift does not fit an int.
    const double columns = deviceWidth;
    const auto firstColumn =
        static_cast<int>(std::clamp(std::ceil(-shift * dpr - 0.5), 0.0, columns));
    const auto endColumn =
        static_cast<int>(std::clamp(std::floor((w - shift) * dpr - 0.5) + 1.0, 0.0, columns));
    if (firstColumn >= endColumn) {
        groundOnly(0, allLines, 0, allColumns);
        return;
    }
    std::vector<int> firstRows(static_cast<std::size_t>(endColumn - firstColumn));
    int highest = deviceHeight;
    for (int x = firstColumn; x < endColumn; ++x) {
        const double along = std::clamp(((x + 0.5) / dpr + shift) / w * last, 0.0, last);
        const auto i = std::min(static_cast<std::size_t>(along), values.size() - 2);
        const double f = along - static_cast<double>(i);
        const double level = value(i) + (value(i + 1) - value(i)) * f;
        const double edge = h * (1.0 - level) * dpr;
        const double first = std::clamp(std::floor(edge - 0.5) + 1.0, 0.0, double(deviceHeight));
        const int row = static_cast<int>(first);
        firstRows[static_cast<std::size_t>(x - firstColumn)] = row;
        highest = std::min(highest, row);
    }

    // The gradient as Qt draws it: premultiplied colours mixed linearly, sampled at the centre
    // of each device row.
    groundOnly(0, highest, 0, allColumns);
    groundOnly(deviceHeight, allLines, 0, allColumns);
    groundOnly(highest, deviceHeight, 0, firstColumn);
    groundOnly(highest, deviceHeight, endColumn, allColumns);
    uchar *bits = target.bits();
    const auto bytesPerLine = static_cast<std::size_t>(target.bytesPerLine());
    const QColor from = top.toRgb();
    const QColor to = bottom.toRgb();
    for (int y = highest; y < deviceHeight; ++y) {
        const double t = (y + 0.5) / (h * dpr);
        auto channel = [&](double a, double b) {
            return static_cast<std::uint32_t>(std::lround((a + (b - a) * t) * 255.0));
        };
        const double fromAlpha = from.alphaF();
        const double toAlpha = to.alphaF();
        const std::uint32_t alpha = channel(fromAlpha, toAlpha);
        const std::uint32_t colour =
            (alpha << 24) | (channel(from.redF() * fromAlpha, to.redF() * toAlpha) << 16) |
            (channel(from.greenF() * fromAlpha, to.greenF() * toAlpha) << 8) |
            channel(from.blueF() * fromAlpha, to.blueF() * toAlpha);
        auto *line =
            reinterpret_cast<std::uint32_t *>(bits + static_cast<std::size_t>(y) * bytesPerLine) +
            firstColumn;
        if (ground != nullptr)
            blendLineOver(line, groundLine(y) + firstColumn, firstRows.data(),
                          endColumn - firstColumn, y, colour, 255 - alpha);
        else
            blendLine(line, firstRows.data(), endColumn - firstColumn, y, colour, 255 - alpha);
    }
}

void blendRect(QImage &target, QRect deviceRect, QColor colour) {
    const QRect area = deviceRect.intersected(target.rect());
    if (area.isEmpty())
        return;
    const std::uint32_t ink = premultipliedWord(colour);
    const std::uint32_t keep = 255 - (ink >> 24);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *pixel = reinterpret_cast<std::uint32_t *>(target.scanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x, ++pixel)
            *pixel = ink + byteMul(*pixel, keep);
    }
}

} // namespace orvane::scope
