#include "RenderedView.h"

#include "ui/scope/FrequencyRulerView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using test::columnsWhere;
using test::renderView;

constexpr int viewWidth = 1000;
constexpr int viewHeight = 20;
const QSize viewSize(viewWidth, viewHeight);
// Below the ticks and above the labels.
constexpr int edgeRow = 6;

struct BandEdgeCase {
    std::string name;
    std::optional<std::int64_t> lowerEdge;
    std::optional<std::int64_t> span;
    double displayOffset;
    std::vector<int> edgeColumns; ///< the first device column of each 1.5-point line
    friend void PrintTo(const BandEdgeCase &c, std::ostream *os) { *os << c.name; }
};

class RulerBandEdges : public ::testing::TestWithParam<BandEdgeCase> {};

TEST_P(RulerBandEdges, OrangeLineAtEachBandEdgeInView) {
    const BandEdgeCase &c = GetParam();
    FrequencyRulerView view;
    view.setLowerEdge(c.lowerEdge);
    view.setSpan(c.span);
    view.setDisplayOffset(c.displayOffset);
    const QImage image = renderView(view, viewSize);

    const auto orange = columnsWhere(image, edgeRow, test::isOrangeish);
    std::vector<int> starts;
    for (std::size_t i = 0; i < orange.size(); ++i)
        if (i == 0 || orange[i] != orange[i - 1] + 1)
            starts.push_back(orange[i]);
    EXPECT_EQ(starts, c.edgeColumns);
    // 1.5 points round to two device pixels at this density.
    EXPECT_EQ(orange.size(), 2 * c.edgeColumns.size());
    // The line runs over the full height, over the top line and below the labels.
    for (const int x : c.edgeColumns) {
        EXPECT_TRUE(test::isOrangeish(image.pixelColor(x, 0))) << x;
        EXPECT_TRUE(test::isOrangeish(image.pixelColor(x, viewHeight - 2))) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RulerBandEdges,
    ::testing::Values(
        // 40 m begins at the left end; its upper edge, 7.3 MHz, is out of view.
        BandEdgeCase{"FortyMetresBottom", 7'000'000, 200'000, 0.0, {0}},
        BandEdgeCase{"FortyMetresTop", 7'200'000, 200'000, 0.0, {499}},
        BandEdgeCase{"WholeFortyMetres", 6'900'000, 500'000, 0.0, {199, 799}},
        BandEdgeCase{"AtRightEnd", 13'900'000, 100'000, 0.0, {998}},
        // Positioned against the visible lower edge: 14.25 MHz + half the span.
        BandEdgeCase{"FollowsTheOffset", 14'250'000, 100'000, 0.5, {499}},
        BandEdgeCase{"NoBandInView", 8'000'000, 1'000'000, 0.0, {}},
        BandEdgeCase{"ZeroSpan", 7'000'000, 0, 0.0, {}},
        BandEdgeCase{"EdgesUnknown", std::nullopt, std::nullopt, 0.0, {}},
        BandEdgeCase{"SpanUnknown", 7'000'000, std::nullopt, 0.0, {}}),
    [](const auto &info) { return info.param.name; });

TEST(FrequencyRulerView, LinesAlongBothEdgesAndThreeTicks) {
    FrequencyRulerView view;
    const QImage image = renderView(view, viewSize);

    const auto lit = [](QColor c) { return !test::isBlack(c); };
    EXPECT_EQ(columnsWhere(image, 0, lit).size(), std::size_t{viewWidth});
    EXPECT_EQ(columnsWhere(image, viewHeight - 1, lit).size(), std::size_t{viewWidth});
    const auto bright = [](QColor c) { return c.red() > 120; };
    EXPECT_EQ(columnsWhere(image, 2, bright), (std::vector<int>{0, 500, 999}));
    EXPECT_TRUE(columnsWhere(image, 5, bright).empty());
    // Without edges the labels are empty: nothing between the lines but the ticks.
    for (int y = 1; y < viewHeight - 1; ++y)
        for (int x = 1; x < viewWidth - 1; ++x) {
            if (x != 500) {
                ASSERT_TRUE(test::isBlack(image.pixelColor(x, y))) << x << "," << y;
            }
        }
}

TEST(FrequencyRulerView, LinesAndTicksFollowTheSize) {
    FrequencyRulerView view;
    renderView(view, viewSize);
    const QImage wider = renderView(view, QSize(1200, 30));
    const auto bright = [](QColor c) { return c.red() > 120; };
    EXPECT_EQ(columnsWhere(wider, 2, bright), (std::vector<int>{0, 600, 1199}));
    EXPECT_FALSE(test::isBlack(wider.pixelColor(1100, 29)));
    EXPECT_TRUE(test::isBlack(wider.pixelColor(1100, 19)));
}

TEST(FrequencyRulerView, LabelsAcrossTheWidthOnceEdgesAreKnown) {
    FrequencyRulerView view;
    // No band edge in view, so all that is lit between the lines is lettering and the tick.
    view.setLowerEdge(14'100'000);
    view.setSpan(100'000);
    const QImage image = renderView(view, viewSize);

    auto letteredIn = [&](int left, int right) {
        for (int y = 6; y < viewHeight - 2; ++y)
            for (int x = left; x < right; ++x)
                if (image.pixelColor(x, y).lightness() > 60)
                    return true;
        return false;
    };
    // As many as fit: lettering in every tenth of the width, the padding at the ends clear.
    for (int tenth = 0; tenth < 10; ++tenth)
        EXPECT_TRUE(letteredIn(tenth * 100, tenth * 100 + 100)) << tenth;
    EXPECT_TRUE(letteredIn(470, 530));
    EXPECT_FALSE(letteredIn(0, 6));
    EXPECT_FALSE(letteredIn(994, 1000));
}

} // namespace
} // namespace orvane
