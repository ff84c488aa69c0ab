/*
 * Renders the spectrum view into images and reads pixels back to check its grid, trace, peaks,
 * passband, markers and labels, and compares its accessible description as text. Most tests give a
 * frame from flatFrame to a new view, set the offset, frequencies or passband, and draw it with
 * renderView at 1000 x 200 points. Colour predicates then tell which columns of a row, or which
 * pixels of an area, show the item. Expected columns follow x = ((frequency - lower edge) / span -
 * offset) * width, and a level v lies at y = height * (1 - v).
 */
#include "RenderedView.h"

#include "ui/scope/SpectrumView.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using test::columnsWhere;
using test::renderView;

// 1000 x 200 points keeps the expected columns readable: grid lines at every 100.
constexpr int spectrumWidth = 1000;
// Puts the horizontal grid lines, at the quarters, on rows 50, 100 and 150.
constexpr int spectrumHeight = 200;
const QSize spectrumSize(spectrumWidth, spectrumHeight);
// Between the top edge and the first horizontal grid line, above any trace at level 0.
constexpr int quietRow = 20;

// Leaves the peaks unset, so no peak trace is drawn unless a test adds one. The default 101 points
// give 100 equal steps, which puts point i at x = 10 * i in the 1000-point view.
SpectrumFrame flatFrame(std::int64_t lower, std::int64_t upper, std::size_t points = 101,
                        float level = 0.0F) {
    SpectrumFrame frame;
    frame.points.assign(points, level);
    frame.lowerEdge = lower;
    frame.upperEdge = upper;
    return frame;
}

// The nine inner tenths, 100 to 900. The view's own edges carry no grid line, so 0 and 1000 are
// left out.
std::vector<int> gridColumns() {
    std::vector<int> columns;
    for (int k = 1; k <= 9; ++k)
        columns.push_back(k * spectrumWidth / 10);
    return columns;
}

TEST(SpectrumView, WithoutFrameDrawsTheGridOnBlackAndSaysSo) {
    SpectrumView view;
    const QImage image = renderView(view, spectrumSize);

    EXPECT_EQ(columnsWhere(image, quietRow, test::isFaintGrey), gridColumns());
    // Together with the nine grid columns this accounts for all 1000, so nothing else may be drawn
    // in the quiet row.
    EXPECT_EQ(columnsWhere(image, quietRow, test::isBlack).size(), std::size_t{spectrumWidth - 9});
    // Column 55 lies between vertical grid lines, so grey there can only come from a horizontal
    // one. Black directly above and below shows that the line is one row thick.
    for (const int row : {spectrumHeight / 4, spectrumHeight / 2, 3 * spectrumHeight / 4}) {
        EXPECT_TRUE(test::isFaintGrey(image.pixelColor(55, row))) << row;
        EXPECT_TRUE(test::isBlack(image.pixelColor(55, row - 1))) << row;
        EXPECT_TRUE(test::isBlack(image.pixelColor(55, row + 1))) << row;
    }
    // The placeholder text sits in the middle, lighter than the grid.
    const QImage middle = image.copy(spectrumWidth / 2 - 120, spectrumHeight / 2 - 20, 240, 40);
    bool lettered = false;
    for (int y = 0; y < middle.height() && !lettered; ++y)
        for (int x = 0; x < middle.width() && !lettered; ++x)
            lettered = middle.pixelColor(x, y).lightness() > 90;
    EXPECT_TRUE(lettered);
}

// The grid is kept between repaints; a stale one would sit at the old size's tenths.
TEST(SpectrumView, GridFollowsTheSizeAndPixelRatio) {
    SpectrumView view;
    renderView(view, spectrumSize);
    const QImage smaller = renderView(view, QSize(500, 100));
    // Row 10 is clear of the horizontal lines, which at this height lie at 25, 50 and 75.
    EXPECT_EQ(columnsWhere(smaller, 10, test::isFaintGrey),
              (std::vector<int>{50, 100, 150, 200, 250, 300, 350, 400, 450}));
    const QImage dense = renderView(view, QSize(500, 100), 2.0);
    // Nine lines, each two device pixels wide.
    EXPECT_EQ(columnsWhere(dense, 20, test::isFaintGrey).size(), std::size_t{18});
    // The first quarter of 100 points is y = 25, which covers device rows 50 and 51. Column 7 is
    // well left of the first vertical line.
    EXPECT_TRUE(test::isFaintGrey(dense.pixelColor(7, 50)));
    EXPECT_TRUE(test::isFaintGrey(dense.pixelColor(7, 51)));
}

// With a trace, the quarters carry their level at the right edge, above each line, clear of
// the trace's own colours; without one the grid stands alone (as above).
TEST(SpectrumView, ATraceBringsTheLevelScaleBesideTheQuarters) {
    for (const double dpr : {1.0, 2.0}) {
        SpectrumView view;
        // Level 0.05 puts the trace at y = 190, below the lowest quarter line at 150, so it cannot
        // be taken for lettering.
        view.setFrame(flatFrame(14'000'000, 14'100'000, 101, 0.05F));
        const QImage image = renderView(view, spectrumSize, dpr);
        // Searches the 14 points above a line, between 60 and 6 points from the right edge. That
        // strip, columns 940 to 993, holds no vertical grid line.
        auto letteredAbove = [&](int row) {
            for (int y = static_cast<int>((row - 14) * dpr); y < static_cast<int>(row * dpr); ++y)
                for (int x = static_cast<int>((spectrumWidth - 60) * dpr);
                     x < static_cast<int>((spectrumWidth - 6) * dpr); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Light and nearly neutral: red and blue must be close together, which rules
                    // out the cyan of the trace.
                    if (c.lightness() > 120 && std::abs(c.red() - c.blue()) < 30)
                        return true;
                }
            return false;
        };
        for (const int row : {spectrumHeight / 4, spectrumHeight / 2, 3 * spectrumHeight / 4})
            EXPECT_TRUE(letteredAbove(row)) << row << " at DPR " << dpr;
        // Covers rows 16 to 29, clear of the strip from 36 to 49 searched for the first label. It
        // shows that the search does not simply succeed everywhere.
        EXPECT_FALSE(letteredAbove(spectrumHeight / 4 - 20)) << "between the lines";
    }
}

// A paint that covers the whole view composes it in place on the image painted on, at any
// place in that image; one that covers part of it composes it apart and leaves every pixel
// outside its part alone. All three draw the same view.
TEST(SpectrumView, DrawsTheSameInPlaceAndApartAndTouchesNothingOutsideItsPaint) {
    for (const double dpr : {1.0, 2.0}) {
        SpectrumView view;
        auto frame = flatFrame(14'000'000, 14'100'000, 101, 0.3F);
        // Gives a jagged trace that repeats after 23 points: 0, 14/30, 5/30 and so on, at most
        // 22/30. The peaks at 0.8 therefore stay above it, and a shift by even a few columns would
        // change the image.
        for (std::size_t i = 0; i < frame.points.size(); ++i)
            frame.points[i] = static_cast<float>((i * 37) % 23) / 30.0F;
        frame.peaks = std::vector<float>(frame.points.size(), 0.8F);
        view.setFrame(frame);
        view.setTunedFrequency(14'050'000);
        view.setPassband(FrequencyRange{14'040'000, 14'052'000});
        const QImage whole = renderView(view, spectrumSize, dpr);

        const QPoint offset(7, 5);
        // The margin of 20 points leaves room for the offset of (7, 5), so the moved view is not
        // cut off.
        QImage larger((spectrumSize + QSize(20, 20)) * dpr, QImage::Format_ARGB32_Premultiplied);
        larger.setDevicePixelRatio(dpr);
        larger.fill(Qt::magenta);
        QPainter onLarger(&larger);
        view.render(&onLarger, offset);
        onLarger.end();
        // The copy works in device pixels, so both offset and size are scaled: at density 2 the
        // view starts at (14, 10).
        EXPECT_EQ(larger.copy(QRect(offset * dpr, spectrumSize * dpr)), whole)
            << "moved within the image, at DPR " << dpr;

        QImage part(spectrumSize * dpr, QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(dpr);
        part.fill(Qt::magenta);
        QPainter onPart(&part);
        const QRect left(0, 0, spectrumWidth / 2, spectrumHeight);
        // Limits the paint to the left half, so the view is asked for only part of itself.
        view.render(&onPart, QPoint(), QRegion(left));
        onPart.end();
        const QRect leftPixels(QPoint(0, 0), left.size() * dpr);
        EXPECT_EQ(part.copy(leftPixels), whole.copy(leftPixels)) << "at DPR " << dpr;
        // Samples every seventh row and fifth column to stay quick, starting at the first column
        // outside the painted half, where an overrun would show first.
        for (int y = 0; y < part.height(); y += 7)
            for (int x = leftPixels.width(); x < part.width(); x += 5)
                ASSERT_EQ(part.pixelColor(x, y), QColor(Qt::magenta)) << x << "," << y;
    }
}

// A line needs two points, so one point counts as no trace. The tuned frequency and passband lie
// inside the frame's edges, so they are missing only because of the point count.
TEST(SpectrumView, SinglePointFrameDrawsOnlyTheGrid) {
    SpectrumView view;
    view.setFrame(flatFrame(14'000'000, 14'100'000, 1, 0.5F));
    view.setTunedFrequency(14'050'000);
    view.setPassband(FrequencyRange{14'040'000, 14'060'000});
    const QImage image = renderView(view, spectrumSize);

    for (int y = 0; y < spectrumHeight; ++y)
        for (int x = 0; x < spectrumWidth; ++x) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_TRUE(test::isBlack(c) || test::isFaintGrey(c)) << x << "," << y;
        }
}

TEST(SpectrumView, OutOfRangeFrameIsLabelledInTheTopTrailingCorner) {
    SpectrumView view;
    // The trace is flat at level 0 and no transmit frequency is set, so the label is the only
    // orange expected.
    auto frame = flatFrame(14'000'000, 14'100'000);
    frame.isOutOfRange = true;
    view.setFrame(frame);
    const QImage image = renderView(view, spectrumSize);

    // Both bounds are included, because the bottom and right of a QRect are its last row and
    // column.
    auto orangeIn = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (test::isOrangeish(image.pixelColor(x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(orangeIn(QRect(spectrumWidth - 150, 6, 144, 30)));
    EXPECT_FALSE(orangeIn(QRect(0, 0, spectrumWidth - 200, spectrumHeight)));
    // The padding stays clear.
    EXPECT_FALSE(orangeIn(QRect(spectrumWidth - 150, 0, 150, 5)));
    EXPECT_FALSE(orangeIn(QRect(spectrumWidth - 5, 0, 5, 40)));
}

struct MarkerCase {
    std::string name;
    std::int64_t lower;
    std::int64_t upper;
    std::size_t points;
    double displayOffset;
    std::optional<std::int64_t> tuned;
    // Columns expected to be red in the quiet row, in ascending order; empty where no marker may
    // be drawn.
    std::vector<int> markedColumns;
    friend void PrintTo(const MarkerCase &c, std::ostream *os) { *os << c.name; }
};

class SpectrumMarker : public ::testing::TestWithParam<MarkerCase> {};

// Compares the full list of red columns, so a marker that is one column too wide fails just as one
// in the wrong place does.
TEST_P(SpectrumMarker, RedLineAtTheTunedFrequency) {
    const MarkerCase &c = GetParam();
    SpectrumView view;
    view.setFrame(flatFrame(c.lower, c.upper, c.points));
    view.setDisplayOffset(c.displayOffset);
    view.setTunedFrequency(c.tuned);
    const QImage image = renderView(view, spectrumSize);
    EXPECT_EQ(columnsWhere(image, quietRow, test::isRed), c.markedColumns);
}

// A 200 kHz frame over 1000 columns gives 200 Hz per column. The upper edge would thus fall on
// column 1000, one past the last, and 14'010'000 with an offset of 0.25 on column -200. The rows
// one hertz outside the frame check that its edges are the exact limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumMarker,
    ::testing::Values(
        // The marker is not shifted with the trace: 50 kHz above the centre of a 200 kHz frame
        // moved a quarter span to the left is the middle of what is shown.
        MarkerCase{
            "QuarterOffset50kHzAboveCentre", 14'000'000, 14'200'000, 101, 0.25, 14'150'000, {500}},
        MarkerCase{"CentreWithoutOffset", 14'000'000, 14'200'000, 101, 0.0, 14'100'000, {500}},
        MarkerCase{"AtLowerEdge", 14'000'000, 14'200'000, 101, 0.0, 14'000'000, {0}},
        // Kept inside the view instead of falling one column past its right edge.
        MarkerCase{"AtUpperEdge", 14'000'000, 14'200'000, 101, 0.0, 14'200'000, {999}},
        MarkerCase{"BelowFrame", 14'000'000, 14'200'000, 101, 0.0, 13'999'999, {}},
        MarkerCase{"AboveFrame", 14'000'000, 14'200'000, 101, 0.0, 14'200'001, {}},
        MarkerCase{"InFrameButShiftedOutOfView", 14'000'000, 14'200'000, 101, 0.25, 14'010'000, {}},
        MarkerCase{"NoTunedFrequency", 14'000'000, 14'200'000, 101, 0.0, std::nullopt, {}},
        MarkerCase{"ZeroSpan", 14'000'000, 14'000'000, 101, 0.0, 14'000'000, {}},
        MarkerCase{"SinglePoint", 14'000'000, 14'200'000, 1, 0.0, 14'100'000, {}}),
    [](const auto &info) { return info.param.name; });

// The ground under the trace is kept from paint to paint and remade as the passband moves, the
// grid's lines found again as the size or density changes: one view taken through such changes
// draws, at every step, what a view made for that step draws.
TEST(SpectrumView, KeepsDrawingWhatAFreshViewDrawsAsThePassbandMovesAndTheSizeChanges) {
    struct Step {
        QSize size;
        double dpr;
        double offset;
        std::optional<FrequencyRange> passband;
    };
    // The first four transitions each change one thing: offset, density, passband, then size. The
    // last two change several at once, including removal of the passband and its return.
    const std::vector<Step> steps{
        {spectrumSize, 1.0, 0.0, FrequencyRange{14'020'300, 14'022'700}},
        {spectrumSize, 1.0, 0.1, FrequencyRange{14'020'300, 14'022'700}},
        {spectrumSize, 2.0, 0.1, FrequencyRange{14'020'300, 14'022'700}},
        {spectrumSize, 2.0, 0.1, FrequencyRange{14'060'000, 14'070'000}},
        {QSize(600, 150), 2.0, 0.1, FrequencyRange{14'060'000, 14'070'000}},
        {QSize(600, 150), 2.0, 0.0, std::nullopt},
        {QSize(600, 150), 1.0, -0.2, FrequencyRange{14'001'000, 14'003'000}},
    };
    SpectrumFrame frame = flatFrame(14'000'000, 14'100'000, 101, 0.3F);
    // Levels climb from 0.3 to about 0.47 and drop back every seven points, so a ground or trace
    // drawn at the wrong place gives a different image.
    for (std::size_t i = 0; i < frame.points.size(); ++i)
        frame.points[i] = 0.3F + 0.2F * static_cast<float>(i % 7) / 7.0F;
    SpectrumView kept;
    kept.setFrame(frame);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step &step = steps[k];
        kept.setDisplayOffset(step.offset);
        kept.setPassband(step.passband);
        // Made anew at each step and given the same settings, so it has nothing left over from
        // earlier steps. The whole images must then match pixel for pixel.
        SpectrumView fresh;
        fresh.setFrame(frame);
        fresh.setDisplayOffset(step.offset);
        fresh.setPassband(step.passband);
        EXPECT_EQ(renderView(kept, step.size, step.dpr), renderView(fresh, step.size, step.dpr))
            << "step " << k;
    }
}

struct PassbandCase {
    std::string name;
    double displayOffset;
    std::optional<FrequencyRange> passband;
    std::optional<std::pair<int, int>> filledColumns; ///< first and last, both included
    friend void PrintTo(const PassbandCase &c, std::ostream *os) { *os << c.name; }
};

class SpectrumPassband : public ::testing::TestWithParam<PassbandCase> {};

// Checks the exact set of lit columns in the quiet row, then that the passband also brightens a
// horizontal grid line it crosses.
TEST_P(SpectrumPassband, FillsTheVisiblePartAtLeastTwoPointsWide) {
    const PassbandCase &c = GetParam();
    SpectrumView view;
    // 100 Hz per point across 1000 points.
    view.setFrame(flatFrame(14'000'000, 14'100'000));
    view.setDisplayOffset(c.displayOffset);
    view.setPassband(c.passband);
    const QImage image = renderView(view, spectrumSize);

    // Expected columns are the grid lines joined with the filled range. They are sorted because
    // the range is appended after column 900, and made unique in case a passband covers a grid
    // line.
    std::vector<int> expected = gridColumns();
    if (c.filledColumns)
        for (int x = c.filledColumns->first; x <= c.filledColumns->second; ++x)
            expected.push_back(x);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    // Accepts anything that is not black, so any stray column fails the comparison, whatever its
    // colour.
    const auto lit = columnsWhere(image, quietRow, [](QColor c) { return !test::isBlack(c); });
    EXPECT_EQ(lit, expected);

    // On a horizontal grid line too, the passband lies over the line.
    if (c.filledColumns) {
        const int inside = (c.filledColumns->first + c.filledColumns->second) / 2;
        // Picks a column outside the passband and between vertical grid lines: 150 for a range
        // starting at 203, 850 for one starting at 103.
        const int outside = c.filledColumns->first > 150 ? 150 : 850;
        int line = 0;
        // Looks for the line within three rows of y = 50 instead of relying on its exact row. The
        // trace at level 0 is far below and cannot be mistaken for it.
        for (int y = spectrumHeight / 4 - 3; y <= spectrumHeight / 4 + 3 && line == 0; ++y)
            if (!test::isBlack(image.pixelColor(outside, y)))
                line = y;
        ASSERT_NE(line, 0) << "the first horizontal grid line";
        EXPECT_GT(image.pixelColor(inside, line).lightness(),
                  image.pixelColor(outside, line).lightness());
    }
}

// At 100 Hz per column, 14'020'300 starts at column 203 and 14'022'700 ends before column 227, so
// 226 is the last one filled. The 50 Hz passband would cover half a column and is widened to two,
// while one without any width is not drawn. With an offset of 0.1 the first range moves 100
// columns left, to 103.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumPassband,
    ::testing::Values(
        PassbandCase{"Inside", 0.0, FrequencyRange{14'020'300, 14'022'700}, std::pair{203, 226}},
        PassbandCase{"NarrowerThanTwoPoints", 0.0, FrequencyRange{14'030'500, 14'030'550},
                     std::pair{305, 306}},
        PassbandCase{"OneFrequencyIsNotDrawn", 0.0, FrequencyRange{14'030'500, 14'030'500},
                     std::nullopt},
        PassbandCase{"CutAtLeftEdge", 0.0, FrequencyRange{13'990'000, 14'005'200},
                     std::pair{0, 51}},
        PassbandCase{"CutAtRightEdge", 0.0, FrequencyRange{14'095'000, 14'120'000},
                     std::pair{950, 999}},
        PassbandCase{"EntirelyBelow", 0.0, FrequencyRange{13'900'000, 13'950'000}, std::nullopt},
        PassbandCase{"EntirelyAbove", 0.0, FrequencyRange{14'150'000, 14'160'000}, std::nullopt},
        // Positioned against the visible lower edge, 14.010 MHz.
        PassbandCase{"FollowsTheOffset", 0.1, FrequencyRange{14'020'300, 14'022'700},
                     std::pair{103, 126}},
        PassbandCase{"ShiftedOutOfView", 0.5, FrequencyRange{14'020'300, 14'022'700}, std::nullopt},
        PassbandCase{"None", 0.0, std::nullopt, std::nullopt}),
    [](const auto &info) { return info.param.name; });

struct TraceShiftCase {
    std::string name;
    double displayOffset;
    int spikeColumn;
    friend void PrintTo(const TraceShiftCase &c, std::ostream *os) { *os << c.name; }
};

class SpectrumTraceShift : public ::testing::TestWithParam<TraceShiftCase> {};

TEST_P(SpectrumTraceShift, TraceMovesLeftByTheOffsetTimesTheWidth) {
    const TraceShiftCase &c = GetParam();
    // 101 points: point i at x = 10 i; one full-scale spike at point 60 (x = 600 unshifted).
    auto frame = flatFrame(14'000'000, 14'100'000);
    // Its neighbours at x = 590 and 610 stay at level 0, so the spike is a narrow triangle that
    // reaches the top edge.
    frame.points[60] = 1.0F;
    SpectrumView view;
    view.setFrame(frame);
    view.setDisplayOffset(c.displayOffset);
    const QImage image = renderView(view, spectrumSize);

    const auto cyan = [](QColor p) { return p.green() > 120 && p.blue() > 120 && p.red() < 60; };
    // Row 10 is level 0.95, where the spike is only about one column wide. The allowance of two
    // columns on each side covers the thickness and soft edges of the line.
    const auto columns = columnsWhere(image, 10, cyan);
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.front(), c.spikeColumn - 2);
    EXPECT_LE(columns.back(), c.spikeColumn + 2);
}

// An offset of 0.25 moves the trace by 250 columns, from 600 to 350. A negative offset moves it
// right.
INSTANTIATE_TEST_SUITE_P(Cases, SpectrumTraceShift,
                         ::testing::Values(TraceShiftCase{"NoOffset", 0.0, 600},
                                           TraceShiftCase{"QuarterLeft", 0.25, 350},
                                           TraceShiftCase{"TenthRight", -0.1, 700}),
                         [](const auto &info) { return info.param.name; });

TEST(SpectrumView, AreaUnderTheTraceFadesFromCyanToBlue) {
    SpectrumView view;
    view.setFrame(flatFrame(14'000'000, 14'100'000, 101, 0.95F));
    const QImage image = renderView(view, spectrumSize);

    // Level 0.95 puts the trace at y = 10, so this samples the fill just below it and the next
    // line samples near the bottom. Column 55 and both rows avoid the grid lines.
    const QColor high = image.pixelColor(55, 20);
    const QColor low = image.pixelColor(55, spectrumHeight - 5);
    EXPECT_GT(high.green(), 80);
    EXPECT_GT(high.green(), 2 * low.green());
    EXPECT_GT(low.blue(), low.green());
    EXPECT_LT(high.red(), 20);
    // Above the trace there is nothing.
    EXPECT_TRUE(test::isBlack(image.pixelColor(55, 2)));
}

struct PeakCase {
    std::string name;
    std::optional<std::size_t> peakCount;
    bool drawn;
    friend void PrintTo(const PeakCase &c, std::ostream *os) { *os << c.name; }
};

class SpectrumPeaks : public ::testing::TestWithParam<PeakCase> {};

// Peaks are paired with points by position, so a list one too short or too long must not be drawn
// at all, not even in part.
TEST_P(SpectrumPeaks, YellowPeakTraceOnlyWhenItMatchesThePoints) {
    const PeakCase &c = GetParam();
    auto frame = flatFrame(14'000'000, 14'100'000, 101, 0.1F);
    if (c.peakCount)
        frame.peaks = std::vector<float>(*c.peakCount, 0.6F);
    SpectrumView view;
    view.setFrame(frame);
    const QImage image = renderView(view, spectrumSize);

    // Level 0.6 lies at y = 80.
    bool yellow = false;
    // Five rows around the expected one allow for the line's thickness and soft edges. Column 555
    // is off the grid, and the trace itself lies far below, at y = 180.
    for (int y = 78; y <= 82; ++y)
        yellow = yellow || test::isYellowish(image.pixelColor(555, y));
    EXPECT_EQ(yellow, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpectrumPeaks,
                         ::testing::Values(PeakCase{"SameLength", 101, true},
                                           PeakCase{"OneShort", 100, false},
                                           PeakCase{"OneLong", 102, false},
                                           PeakCase{"Absent", std::nullopt, false}),
                         [](const auto &info) { return info.param.name; });

// The trace is one point wide: one device row shared by two at single density, two device
// rows at double density, never thinner or spread wider.
TEST(SpectrumView, TraceIsOnePointThickAtEveryDensity) {
    SpectrumView view;
    view.setFrame(flatFrame(14'000'000, 14'100'000, 101, 0.5F)); // the trace lies at y = 100
    for (const double dpr : {1.0, 2.0}) {
        const QImage image = renderView(view, spectrumSize, dpr);
        const int x = static_cast<int>(555 * dpr);
        double ink = 0.0; // the trace's green, summed over the rows around it, above the fill
        const int line = static_cast<int>(100 * dpr);
        // Taken four points below the trace, where only the fill is left, as the base level to
        // subtract.
        const QColor fill = image.pixelColor(x, line + static_cast<int>(4 * dpr));
        // Runs from three points above the trace to two below. Rows darker than the fill count as
        // zero, so the black above does not reduce the sum.
        for (int y = line - static_cast<int>(3 * dpr); y < line + static_cast<int>(2 * dpr); ++y)
            ink += std::max(0, image.pixelColor(x, y).green() - fill.green());
        // Divided by the full green above the fill, one completely covered device row counts as 1.
        // The sum should therefore be near 1 at single density and 2 at double, within 35 %.
        EXPECT_NEAR(ink / (255.0 - fill.green()), dpr, 0.35 * dpr) << "dpr " << dpr;
        EXPECT_TRUE(test::isBlack(image.pixelColor(x, line - static_cast<int>(2 * dpr))))
            << "dpr " << dpr;
        EXPECT_GT(image.pixelColor(x, line - 1).green(), 100) << "dpr " << dpr;
    }
}

TEST(SpectrumView, AtDoubleDensityLinesAreWholeDevicePixels) {
    SpectrumView view;
    view.setFrame(flatFrame(14'000'000, 14'200'000));
    view.setDisplayOffset(0.25);
    view.setTunedFrequency(14'150'000);
    const QImage image = renderView(view, spectrumSize, 2.0);
    ASSERT_EQ(image.width(), 2 * spectrumWidth);

    // The quiet row in device pixels, row 40.
    const int row = 2 * quietRow;
    // The marker belongs at x = 500, which is device columns 1000 and 1001. The first grid line at
    // x = 100 covers 200 and 201 in the same way, without a blended column beside either.
    EXPECT_EQ(columnsWhere(image, row, test::isRed), (std::vector<int>{1000, 1001}));
    const auto grey = columnsWhere(image, row, test::isFaintGrey);
    ASSERT_GE(grey.size(), 2U);
    EXPECT_EQ(grey[0], 200);
    EXPECT_EQ(grey[1], 201);
}

struct DescriptionCase {
    const char *name;
    std::optional<SpectrumFrame> frame;
    std::optional<std::int64_t> tuned;
    const char *expected;
};

class SpectrumDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(SpectrumDescription, SaysTheCentreEdgesSpanAndTheTunedFrequency) {
    const auto &param = GetParam();
    // Called without a view: the text depends only on the frame and the tuned frequency passed in.
    EXPECT_EQ(SpectrumView::description(param.frame, param.tuned).toStdString(), param.expected);
}

// Without a frame the text is empty even when a tuned frequency is given. Edges and centre are
// rounded to kilohertz, so 7'002'500 reads 7.003 and the centre 7'001'250 reads 7.001, while the
// tuned frequency is given to the hertz. It is also read out when it lies outside the frame.
INSTANTIATE_TEST_SUITE_P(
    , SpectrumDescription,
    ::testing::Values(
        DescriptionCase{"NoSpectrumYet", std::nullopt, 14'200'300, ""},
        DescriptionCase{"CentredWithTheTunedFrequency", flatFrame(14'175'000, 14'225'000),
                        14'200'300,
                        "Centre 14.200 MHz, 14.175 to 14.225 MHz, span 50 kHz. Tuned to "
                        "14.200.300 MHz."},
        DescriptionCase{"FixedEdgesWithAnOddSpan", flatFrame(7'000'000, 7'002'500), std::nullopt,
                        "Centre 7.001 MHz, 7.000 to 7.003 MHz, span 2.5 kHz."},
        DescriptionCase{"WideAndTunedOutside", flatFrame(144'000'000, 145'000'000), 432'100'000,
                        "Centre 144.500 MHz, 144.000 to 145.000 MHz, span 1000 kHz. Tuned to "
                        "432.100.000 MHz."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SpectrumViewDescription, FollowsTheFramesAndTheTunedFrequency) {
    SpectrumView view;
    view.setFrame(flatFrame(14'175'000, 14'225'000));
    view.setTunedFrequency(14'200'300);
    EXPECT_EQ(view.accessibleDescription(),
              SpectrumView::description(flatFrame(14'175'000, 14'225'000), 14'200'300));
    // Changes the frequency alone, without a new frame, so the setter itself must bring the
    // description up to date.
    view.setTunedFrequency(14'210'000);
    EXPECT_TRUE(view.accessibleDescription().endsWith(QStringLiteral("14.210.000 MHz.")));
}

// Split's transmit frequency: a dashed orange line where it falls in view, beside the red tuned
// marker, which it never hides.
TEST(SpectrumView, SplitsTransmitFrequencyIsMarkedInOrange) {
    // At 200 Hz per column, 14'150'000 falls on column 750. A transmit frequency outside the frame
    // has no line but is still described.
    const struct {
        const char *name;
        std::optional<std::int64_t> transmit;
        std::optional<int> column;
        const char *said; // how the description ends
    } cases[] = {
        {"in view", 14'150'000, 750,
         "Tuned to 14.100.000 MHz. Split, transmitting on 14.150.000 MHz."},
        {"below the frame", 13'990'000, std::nullopt,
         "Tuned to 14.100.000 MHz. Split, transmitting on 13.990.000 MHz."},
        {"split off", std::nullopt, std::nullopt, "Tuned to 14.100.000 MHz."},
    };
    for (const auto &c : cases) {
        SpectrumView view;
        view.setFrame(flatFrame(14'000'000, 14'200'000));
        view.setTunedFrequency(14'100'000);
        view.setTransmitFrequency(c.transmit);
        const QImage image = renderView(view, spectrumSize);
        // Below the caption beside the line, above the trace at level 0.
        std::vector<int> orangeRows;
        std::vector<int> orangeColumns;
        for (int row = 40; row < spectrumHeight - 20; ++row) {
            for (const int column : columnsWhere(image, row, test::isOrangeish)) {
                orangeRows.push_back(row);
                orangeColumns.push_back(column);
            }
        }
        // The scan covers 140 rows, so the upper limit is 280, what an unbroken line two columns
        // wide would give. The dashes must stay below that, and within one column of the expected
        // place.
        if (c.column) {
            EXPECT_GT(orangeRows.size(), 40U) << c.name << ": dashed, so more than a dot";
            EXPECT_LT(orangeRows.size(), std::size_t(2 * (spectrumHeight - 60))) << c.name;
            for (const int column : orangeColumns)
                EXPECT_LE(std::abs(column - *c.column), 1) << c.name;
        } else {
            EXPECT_TRUE(orangeRows.empty()) << c.name;
        }
        // The tuned marker must be at column 500 in all three cases, whether or not the orange
        // line is drawn.
        EXPECT_EQ(columnsWhere(image, quietRow, test::isRed), std::vector<int>{500}) << c.name;
        // A screen reader hears it after the tuning, wherever it is.
        EXPECT_TRUE(view.accessibleDescription().endsWith(QString::fromUtf8(c.said))) << c.name;
    }
}

} // namespace
} // namespace orvane
