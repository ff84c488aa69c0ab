#include "ui/scope/ScopeGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

struct LabelCase {
    std::string name;
    std::optional<std::int64_t> lowerEdge;
    std::optional<std::int64_t> span;
    double displayOffset;
    std::array<const char *, 3> texts;
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }
};

class RulerLabelTexts : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RulerLabelTexts, LowerMiddleAndUpperInMegahertz) {
    const LabelCase &c = GetParam();
    const auto texts = scope::rulerLabelTexts(c.lowerEdge, c.span, c.displayOffset);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].toStdString(), c.texts[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RulerLabelTexts,
    ::testing::Values(
        LabelCase{"FortyMetres", 7'000'000, 200'000, 0.0, {"7.000", "7.100", "7.200"}},
        LabelCase{"TwentyMetres", 14'125'000, 100'000, 0.0, {"14.125", "14.175", "14.225"}},
        LabelCase{"Seventy", 430'000'000, 1'000'000, 0.0, {"430.000", "430.500", "431.000"}},
        LabelCase{"LongWave", 135'700, 2'100, 0.0, {"0.136", "0.137", "0.138"}},
        // The middle is lower + span / 2 in whole hertz: 50 000 of 100 001.
        LabelCase{"OddSpan", 14'000'000, 100'001, 0.0, {"14.000", "14.050", "14.100"}},
        LabelCase{"HalfKilohertzRoundsUp", 7'000'500, 1'000, 0.0, {"7.001", "7.001", "7.002"}},
        LabelCase{"BelowHalfRoundsDown", 7'000'499, 1'000, 0.0, {"7.000", "7.001", "7.001"}},
        LabelCase{"QuarterOffset", 14'000'000, 100'000, 0.25, {"14.025", "14.075", "14.125"}},
        // The visible edge takes the integer part of the shift: 0.333 x 1000 Hz = 333 Hz.
        LabelCase{"OffsetInWholeHertz", 14'000'000, 1'000, 0.3335, {"14.000", "14.001", "14.001"}},
        LabelCase{"NegativeOffset", 14'000'000, 100'000, -0.5, {"13.950", "14.000", "14.050"}},
        LabelCase{"LowerEdgeUnknown", std::nullopt, 100'000, 0.0, {"", "", ""}},
        LabelCase{"SpanUnknown", 14'000'000, std::nullopt, 0.0, {"", "", ""}}),
    [](const auto &info) { return info.param.name; });

TEST(ScopeGeometry, VisibleLowerEdgeTakesTheIntegerPartOfTheShift) {
    EXPECT_EQ(scope::visibleLowerEdge(14'000'000, 200'000, 0.25), 14'050'000);
    EXPECT_EQ(scope::visibleLowerEdge(14'000'000, 3, 0.5), 14'000'001);
    EXPECT_EQ(scope::visibleLowerEdge(14'000'000, 3, -0.5), 13'999'999);
    EXPECT_EQ(scope::visibleLowerEdge(14'000'000, 0, 0.5), 14'000'000);
}

struct LineCase {
    std::string name;
    double x;
    double lineWidth;
    double viewWidth;
    double dpr;
    double left;  ///< points
    double width; ///< points
    friend void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }
};

class VerticalLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(VerticalLine, SnapsToWholeDevicePixelsInsideTheView) {
    const LineCase &c = GetParam();
    const QRectF line = scope::verticalLine(c.x, c.lineWidth, c.viewWidth, 10.0, c.dpr);
    EXPECT_DOUBLE_EQ(line.left(), c.left);
    EXPECT_DOUBLE_EQ(line.width(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalLine,
    ::testing::Values(LineCase{"Whole", 100.0, 1.0, 1000.0, 1.0, 100.0, 1.0},
                      LineCase{"FractionTakesItsPixel", 100.7, 1.0, 1000.0, 1.0, 100.0, 1.0},
                      LineCase{"ProductJustBelow", 99.9999999, 1.0, 1000.0, 1.0, 100.0, 1.0},
                      LineCase{"DoubleDensity", 100.25, 1.0, 1000.0, 2.0, 100.0, 1.0},
                      LineCase{"WideRounds", 10.0, 1.5, 1000.0, 1.0, 10.0, 2.0},
                      LineCase{"WideAtDoubleDensity", 10.0, 1.5, 1000.0, 2.0, 10.0, 1.5},
                      LineCase{"RightEdgeStaysInside", 1000.0, 1.0, 1000.0, 1.0, 999.0, 1.0},
                      LineCase{"LeftOfViewStaysInside", -3.0, 1.5, 1000.0, 1.0, 0.0, 2.0},
                      LineCase{"NarrowerThanTheLine", 0.0, 4.0, 2.0, 1.0, 0.0, 2.0}),
    [](const auto &info) { return info.param.name; });

TEST(ScopeGeometry, NoLineInAViewWithoutSizeOrAtAnUndefinedPlace) {
    EXPECT_TRUE(scope::verticalLine(0.0, 1.0, 0.0, 10.0, 1.0).isEmpty());
    EXPECT_TRUE(scope::verticalLine(5.0, 1.0, 10.0, 0.0, 1.0).isEmpty());
    EXPECT_TRUE(scope::verticalLine(std::nan(""), 1.0, 10.0, 10.0, 1.0).isEmpty());
    EXPECT_TRUE(scope::horizontalLine(5.0, 1.0, 10.0, 0.0, 1.0).isEmpty());
}

} // namespace
} // namespace orvane
