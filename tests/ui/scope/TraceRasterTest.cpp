#include "ui/scope/TraceRaster.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvane {
namespace {

const QSizeF traceViewSize(400, 120);
const QColor top(0, 255, 255, 140);
const QColor bottom(0, 0, 255, 38);

/// A trace with slopes of every steepness, steps and values off the scale at both ends.
std::vector<float> awkwardTrace() {
    std::vector<float> values;
    for (int i = 0; i < 97; ++i)
        values.push_back(static_cast<float>(0.45 + 0.4 * std::sin(i * 0.37) * std::cos(i * 0.05)));
    values[10] = 1.3F;
    values[11] = -0.2F;
    values[40] = 0.95F;
    return values;
}

QImage ground(double dpr) {
    QImage image((traceViewSize * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Stripes, so that blending over something other than black is compared too.
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int x = 0; x < 400; x += 40)
        painter.fillRect(QRectF(x, 0, 1, traceViewSize.height()), QColor(255, 255, 255, 31));
    return image;
}

/// What QPainter draws for the same area: the polygon under the trace, closed along the bottom,
/// filled without antialiasing with the linear gradient.
QImage painted(const std::vector<float> &values, double shift, double dpr) {
    QImage image = ground(dpr);
    QPainter painter(&image);
    const double w = traceViewSize.width();
    const double h = traceViewSize.height();
    QPolygonF area;
    area.append({0.0, h});
    for (std::size_t i = 0; i < values.size(); ++i)
        area.append({w * static_cast<double>(i) / static_cast<double>(values.size() - 1),
                     h * (1.0 - values[i])});
    area.append({w, h});
    QLinearGradient gradient(0.0, 0.0, 0.0, h);
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    painter.setClipRect(QRectF(QPointF(), traceViewSize));
    painter.translate(-shift, 0.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPolygon(area);
    return image;
}

struct FillCase {
    std::string name;
    double shift;
    double dpr;
    friend void PrintTo(const FillCase &c, std::ostream *os) { *os << c.name; }
};

class TraceFill : public ::testing::TestWithParam<FillCase> {};

// The area is filled by walking pixels instead of by QPainter; it must look the same: the same
// pixels (but for a few on the slanted edge, where the two round differently) in the same
// colours (within the rounding of Qt's gradient table).
TEST_P(TraceFill, MatchesQPaintersPolygonFillWithTheGradient) {
    const FillCase &c = GetParam();
    const std::vector<float> values = awkwardTrace();
    QImage filled = ground(c.dpr);
    scope::fillUnderTrace(filled, traceViewSize, values, c.shift, top, bottom);
    const QImage expected = painted(values, c.shift, c.dpr);

    int differing = 0;
    for (int y = 0; y < filled.height(); ++y)
        for (int x = 0; x < filled.width(); ++x) {
            const QRgb a = filled.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            if (difference > 3)
                ++differing;
        }
    // About one pixel in a hundred columns' edges.
    EXPECT_LE(differing, filled.width() / 20) << "pixels that differ";

    // Filled over a ground given apart, onto whatever the target held: the same picture, every
    // pixel of it the ground's or the fill over the ground's.
    const QImage apart = ground(c.dpr);
    QImage over(apart.size(), apart.format());
    over.setDevicePixelRatio(c.dpr);
    over.fill(Qt::magenta);
    scope::fillUnderTrace(over, traceViewSize, values, c.shift, top, bottom, &apart);
    EXPECT_EQ(over, filled) << "over a ground given apart";

    // The same ground held as its one distinct line, since its stripes run top to bottom, with
    // every row mapped to it.
    const QImage line = apart.copy(0, 0, apart.width(), 1);
    const std::vector<int> rows(static_cast<std::size_t>(apart.height()), 0);
    over.fill(Qt::magenta);
    scope::fillUnderTrace(over, traceViewSize, values, c.shift, top, bottom, &line, rows);
    EXPECT_EQ(over, filled) << "over a ground held as its distinct lines";
}

TEST(TraceFill, NothingToFillLeavesTheGroundGivenApart) {
    const QImage apart = ground(2.0);
    for (const std::vector<float> &values : {std::vector<float>{0.5F}, awkwardTrace()}) {
        QImage over(apart.size(), apart.format());
        over.setDevicePixelRatio(2.0);
        over.fill(Qt::magenta);
        // One value, or the whole trace moved out of view.
        scope::fillUnderTrace(over, traceViewSize, values, values.size() > 1 ? 1000.0 : 0.0, top,
                              bottom, &apart);
        EXPECT_EQ(over, apart) << values.size() << " values";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceFill,
                         ::testing::Values(FillCase{"InPlace", 0.0, 1.0},
                                           FillCase{"MovedLeft", 100.0, 1.0},
                                           FillCase{"MovedRight", -57.3, 1.0},
                                           FillCase{"InPlaceDoubleDensity", 0.0, 2.0},
                                           FillCase{"MovedLeftDoubleDensity", 133.7, 2.0}),
                         [](const auto &info) { return info.param.name; });

TEST(TraceStroke, LeavesItsScratchSpaceClearAndDrawsNothingOutsideTheImage) {
    QImage image = ground(2.0);
    const QImage before = image;
    std::vector<std::uint8_t> coverage;
    const std::vector<float> values = awkwardTrace();
    // Moved entirely out of the view: nothing is drawn.
    scope::strokeTrace(image, traceViewSize, values, 500.0, 1.0, Qt::cyan, coverage);
    EXPECT_EQ(image, before);
    scope::strokeTrace(image, traceViewSize, values, 37.5, 1.0, Qt::cyan, coverage);
    EXPECT_NE(image, before);
    for (const std::uint8_t cell : coverage)
        ASSERT_EQ(cell, 0);
}

struct StrokeCase {
    std::string name;
    std::vector<float> values;
    double shift;
    double dpr;
    friend void PrintTo(const StrokeCase &c, std::ostream *os) { *os << c.name; }
};

class TraceStrokeCoverage : public ::testing::TestWithParam<StrokeCase> {};

// Every pixel's coverage is the line's half width plus half a pixel, less the pixel centre's
// distance from the nearest segment, held within 0...1: what a stroke one point wide with round
// joins covers. Worked out here in double precision for each pixel and each segment, so a
// column walk that drops rows, misplaces them or mixes up cells shows. Columns long and short,
// so that both the rows taken several at a time and the rest are met.
TEST_P(TraceStrokeCoverage, IsTheHalfWidthLessTheDistanceFromTheNearestSegment) {
    const StrokeCase &c = GetParam();
    const QSizeF view(60, 40);
    QImage image((view * c.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.dpr);
    image.fill(Qt::black);
    std::vector<std::uint8_t> coverage;
    scope::strokeTrace(image, view, c.values, c.shift, 1.0, Qt::white, coverage);

    const double reach = c.dpr / 2.0 + 0.5;
    const double last = static_cast<double>(c.values.size() - 1);
    auto point = [&](std::size_t i) {
        return QPointF((view.width() * static_cast<double>(i) / last - c.shift) * c.dpr,
                       view.height() * (1.0 - c.values[i]) * c.dpr);
    };
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            double nearest = 1e9;
            for (std::size_t i = 1; i < c.values.size(); ++i) {
                const QPointF a = point(i - 1);
                const QPointF d = point(i) - a;
                const double length = QPointF::dotProduct(d, d);
                const double t =
                    length > 0.0 ? std::clamp(QPointF::dotProduct(centre - a, d) / length, 0.0, 1.0)
                                 : 0.0;
                const QPointF off = centre - a - t * d;
                nearest = std::min(nearest, std::hypot(off.x(), off.y()));
            }
            const int expected =
                static_cast<int>(std::lround(std::clamp(reach - nearest, 0.0, 1.0) * 255.0));
            const int red = qRed(image.pixel(x, y));
            ASSERT_NEAR(red, expected, 1) << x << "," << y;
            drawn += red > 0 ? 1 : 0;
        }
    EXPECT_GT(drawn, image.width()) << "pixels drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceStrokeCoverage,
    ::testing::Values(
        StrokeCase{"Level", {0.5F, 0.5F, 0.5F}, 0.0, 1.0},
        StrokeCase{"SteepTeeth", {0.05F, 0.95F, 0.1F, 0.9F, 0.5F}, 0.0, 1.0},
        StrokeCase{"SteepTeethDoubleDensity", {0.05F, 0.95F, 0.1F, 0.9F, 0.5F}, 0.0, 2.0},
        StrokeCase{
            "GentleMovedLeftDoubleDensity", {0.3F, 0.35F, 0.4F, 0.38F, 0.2F, 0.25F}, 7.3, 2.0},
        StrokeCase{"OffTheTopAndBottom", {1.2F, -0.3F, 0.6F}, -3.0, 1.0}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvane
