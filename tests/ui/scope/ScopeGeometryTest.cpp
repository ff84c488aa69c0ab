#include "ui/scope/ScopeGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct LabelCase {
    std::string name;
    std::optional<std::int64_t> lowerEdge;
    std::optional<std::int64_t> span;
    double displayOffset;
    double width;
    std::vector<const char *> texts; ///< left to right
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }
};

class RulerLabels : public ::testing::TestWithParam<LabelCase> {};

// Texts measured at 7 points a character, 6 points of padding: the centre written exactly, and
// labels at whole steps as close as a character's room between them allows, with the digits
// the step needs.
TEST_P(RulerLabels, CentreExactlyAndAsManyStepsAsFit) {
    const LabelCase &c = GetParam();
    const auto labels = scope::rulerLabels(c.lowerEdge, c.span, c.displayOffset, c.width, 6.0,
                                           [](const QString &text) { return 7.0 * text.size(); });
    std::vector<std::string> texts;
    for (const auto &label : labels)
        texts.push_back(label.text.toStdString());
    EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].left, 6.0) << labels[i].text.toStdString();
        EXPECT_LE(labels[i].left + 7.0 * labels[i].text.size(), c.width - 6.0)
            << labels[i].text.toStdString();
        if (i > 0) {
            EXPECT_GT(labels[i].left, labels[i - 1].left + 7.0 * labels[i - 1].text.size())
                << "overlaps the one before: " << labels[i].text.toStdString();
        }
    }
    const auto centres = std::count_if(labels.begin(), labels.end(),
                                       [](const auto &label) { return label.isCentre; });
    EXPECT_EQ(centres, labels.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RulerLabels,
    ::testing::Values(
        // Tuned to 14.074.600 in centre mode with a 5 kHz span: the centre reads so, the steps
        // of 500 Hz around it in hertz, and the one that would touch it is left out.
        LabelCase{"CentreOffAWholeKilohertz",
                  14'072'100,
                  5'000,
                  0.0,
                  1040.0,
                  {"14.072.500", "14.073.000", "14.073.500", "14.074.000", "14.074.600",
                   "14.075.000", "14.075.500", "14.076.000", "14.076.500"}},
        // A whole band in fixed mode: 20 kHz steps in kilohertz; those at the very ends would
        // not be read whole, and those beside the centre would touch it. (At 14.074.600 the last
        // step, 14.077.000, is the same.)
        LabelCase{"TwentyMetresFixed",
                  14'000'000,
                  350'000,
                  0.0,
                  1040.0,
                  {"14.020", "14.040", "14.060", "14.080", "14.100", "14.120", "14.140", "14.175",
                   "14.200", "14.220", "14.240", "14.260", "14.280", "14.300", "14.320", "14.340"}},
        LabelCase{"NarrowView", 14'100'000, 100'000, 0.0, 300.0, {"14.120", "14.150", "14.180"}},
        // Seven characters and their room need 538 kHz at this width: steps of a megahertz.
        LabelCase{"WideSpanInMegahertz",
                  430'000'000,
                  10'000'000,
                  0.0,
                  1040.0,
                  {"431.000", "432.000", "433.000", "434.000", "435.000", "436.000", "437.000",
                   "438.000", "439.000"}},
        // The labels follow the visible edge: a quarter of the span to the left.
        LabelCase{
            "QuarterOffset", 14'075'000, 100'000, 0.25, 300.0, {"14.120", "14.150", "14.180"}},
        LabelCase{"LowerEdgeUnknown", std::nullopt, 100'000, 0.0, 1040.0, {}},
        LabelCase{"SpanUnknown", 14'000'000, std::nullopt, 0.0, 1040.0, {}},
        LabelCase{"NoSpan", 14'000'000, 0, 0.0, 1040.0, {}}),
    [](const auto &info) { return info.param.name; });

TEST(ScopeGeometry, RulerFrequenciesAreGroupedAsTheFrequencyDisplayGroupsThem) {
    EXPECT_EQ(scope::rulerFrequencyText(14'074'600, true), QStringLiteral("14.074.600"));
    EXPECT_EQ(scope::rulerFrequencyText(14'074'600, false), QStringLiteral("14.075"));
    EXPECT_EQ(scope::rulerFrequencyText(135'700, true), QStringLiteral("0.135.700"));
    EXPECT_EQ(scope::rulerFrequencyText(1'296'000'005, true), QStringLiteral("1296.000.005"));
}

struct LevelCase {
    const char *name;
    double height;
    std::vector<std::pair<double, const char *>> labels;
};

// The quarters of the view's height are 25 dB apart below the scope's full scale.
TEST(ScopeGeometry, LevelLabelsMarkTheQuartersInDecibelsAsRoomAllows) {
    const std::vector<LevelCase> cases = {
        {"RoomForAll",
         220.0,
         {{55.0, "\u221225 dB"}, {110.0, "\u221250 dB"}, {165.0, "\u221275 dB"}}},
        {"JustRoomForAll",
         64.0,
         {{16.0, "\u221225 dB"}, {32.0, "\u221250 dB"}, {48.0, "\u221275 dB"}}},
        {"OnlyTheMiddle", 60.0, {{30.0, "\u221250 dB"}}},
        {"NoRoom", 30.0, {}},
        {"NoHeight", 0.0, {}},
    };
    for (const auto &c : cases) {
        std::vector<scope::LevelLabel> expected;
        for (const auto &[y, text] : c.labels)
            expected.push_back({y, QString::fromUtf8(text)});
        EXPECT_EQ(scope::levelLabels(c.height, 16.0), expected) << c.name;
    }
}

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
