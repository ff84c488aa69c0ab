/*
 * Feeds hand-made sweeps to a Waterfall and checks its picture, edges, signals and counters.
 * Expectations name source columns: expectRow and expectRowSpan look up the colour of a known
 * sweep's column in the palette, with -1 for black, so a failure shows where a pixel was taken
 * from. Rows are counted by age from the newest, 0, both in image() and in row(). Tests of one
 * running waterfall use the fixture, whose signal counters add up from the first sweep on; the
 * tables build a fresh Waterfall for each case, so that no edge or row carries over.
 */
#include "spectrum/Waterfall.h"

#include "spectrum/WaterfallPalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <span>
#include <string>

namespace orvane {
namespace {

// Five pixels over 4 kHz: 1 kHz per pixel.
constexpr std::int64_t leftEdge = 14'000'000;
// The edges belong to the first and the last point, so five points have four gaps between them:
// 4'000 / (5 - 1) = 1'000 Hz per pixel, not 800.
constexpr std::int64_t span = 4'000;
// Palette entries 51, 102, 153, 204 and 255: a different colour in every column.
const std::vector<float> distinct{0.2F, 0.4F, 0.6F, 0.8F, 1.0F};
// Zero is painted with palette entry 0, which is black, so a dark sweep passes rowIsBlack and
// looks just like a row that was never written.
const std::vector<float> dark(5, 0.0F);

// Valid for four-byte pixels stored in the order red, green, blue, as in Format_RGBX8888, on any
// byte order of the machine. The fourth byte is left out of the comparison; only the first test
// looks at it.
PaletteColor colourAt(const QImage &image, int x, int y) {
    const uchar *pixel = image.constScanLine(y) + x * 4;
    return {pixel[0], pixel[1], pixel[2]};
}

PaletteColor entry(std::uint8_t index) {
    return WaterfallPalette::shared()[index];
}

bool rowIsBlack(const QImage &image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (colourAt(image, x, y) != PaletteColor{})
            return false;
    return true;
}

/// Row `y` shows `sweep` painted through the palette; -1 in `columns` marks a black pixel,
/// otherwise the column of `sweep` expected there.
void expectRow(const QImage &image, int y, const std::vector<float> &sweep,
               const std::vector<int> &columns, const char *what) {
    // A fatal failure leaves only this helper and the calling test runs on. The check comes first
    // because the loop indexes `columns` by the image's x.
    ASSERT_EQ(image.width(), static_cast<int>(columns.size())) << what;
    for (int x = 0; x < image.width(); ++x) {
        const int source = columns[static_cast<std::size_t>(x)];
        const PaletteColor expected =
            source < 0 ? PaletteColor{}
                       : entry(WaterfallPalette::indexFor(sweep[static_cast<std::size_t>(source)]));
        EXPECT_EQ(colourAt(image, x, y), expected) << what << ", row " << y << ", column " << x;
    }
}

class WaterfallTest : public ::testing::Test {
protected:
    // Connected before any sweep, so the changes made by the first one are counted too. The
    // connections end with their sender, `waterfall`, which is a member here, so the captured
    // `this` cannot dangle.
    WaterfallTest() {
        QObject::connect(&waterfall, &Waterfall::imageChanged, [this] { ++imageChanges; });
        QObject::connect(&waterfall, &Waterfall::lowerEdgeChanged, [this] { ++lowerEdgeChanges; });
        QObject::connect(&waterfall, &Waterfall::spanChanged, [this] { ++spanChanges; });
    }

    // The upper edge follows the lower one, so a test that passes only another lower edge keeps
    // the span and gets a sideways shift, not a restart.
    void append(const std::vector<float> &points, std::int64_t lowerEdge = leftEdge,
                std::int64_t width = span) {
        waterfall.append(points, lowerEdge, lowerEdge + width);
    }

    // Takes the totals since the fixture was built, not the changes since the last check.
    void expectSignals(int image, int lowerEdge, int spanCount, const char *when) {
        EXPECT_EQ(imageChanges, image) << when;
        EXPECT_EQ(lowerEdgeChanges, lowerEdge) << when;
        EXPECT_EQ(spanChanges, spanCount) << when;
    }

    Waterfall waterfall;
    int imageChanges = 0;
    int lowerEdgeChanges = 0;
    int spanChanges = 0;
};

TEST_F(WaterfallTest, FirstSweepGivesA300RowImageWithOnlyTheTopRowLit) {
    append(distinct);
    const QImage image = waterfall.image();
    ASSERT_EQ(image.width(), 5);
    ASSERT_EQ(image.height(), 300);
    EXPECT_EQ(image.format(), QImage::Format_RGBX8888);
    expectRow(image, 0, distinct, {0, 1, 2, 3, 4}, "newest row");
    // The image has its full height from the first sweep on; the 299 rows without a sweep are
    // black rather than absent.
    for (int y = 1; y < 300; ++y)
        ASSERT_TRUE(rowIsBlack(image, y)) << "row " << y;
    EXPECT_EQ(waterfall.lowerEdge(), leftEdge);
    EXPECT_EQ(waterfall.span(), span);
    expectSignals(1, 1, 1, "after the first sweep");

    // Qt wants the unused byte of Format_RGBX8888 at 255, black pixels included.
    for (std::int64_t age = 0; age < Waterfall::rows; ++age) {
        const auto pixels = waterfall.row(age);
        ASSERT_EQ(pixels.size(), 5U * 4U) << "row " << age;
        // Steps over the colour bytes: of a row's 20 bytes these are 3, 7, 11, 15 and 19.
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            ASSERT_EQ(pixels[i], 255) << "row " << age << ", byte " << i;
    }
    // An age outside 0 to 299 gives an empty span; it must not wrap round to some other line of
    // the ring.
    EXPECT_TRUE(waterfall.row(-1).empty());
    EXPECT_TRUE(waterfall.row(Waterfall::rows).empty());
}

TEST_F(WaterfallTest, PaintsValuesThroughThePaletteClampingOutOfRangeOnes) {
    append({0.5F, 1.0F, 1.5F, -0.5F, std::numeric_limits<float>::quiet_NaN()});
    const QImage image = waterfall.image();
    // 0.5 * 255 is 127.5 and the fraction is dropped, hence 127. NaN needs an answer of its own:
    // it fails every comparison, so an ordinary clamp would let it through, and converting it to
    // an integer is undefined.
    const std::uint8_t indices[] = {127, 255, 255, 0, 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(colourAt(image, x, 0), entry(indices[x])) << "column " << x;
}

TEST_F(WaterfallTest, NewestRowIsOnTopAndTheOldestDropsOffAfter300) {
    append(std::vector<float>(5, 1.0F));
    append(distinct);
    append(dark);
    QImage image = waterfall.image();
    EXPECT_TRUE(rowIsBlack(image, 0));
    expectRow(image, 1, distinct, {0, 1, 2, 3, 4}, "second sweep");
    expectRow(image, 2, std::vector<float>(5, 1.0F), {0, 1, 2, 3, 4}, "first sweep");

    // Three sweeps are in already, so these 297 make 300 and the first sweep reaches age 299, the
    // last row.
    for (int i = 3; i < 300; ++i)
        append(dark);
    // The image is a snapshot and has to be fetched again to show the later sweeps.
    image = waterfall.image();
    EXPECT_EQ(colourAt(image, 0, 299), entry(255)) << "300 sweeps: the first is the last row";
    append(dark);
    image = waterfall.image();
    // Column 0 is enough: only the first sweep had entry 255 there, while `distinct` has 51 and
    // the dark ones 0.
    for (int y = 0; y < 300; ++y)
        ASSERT_NE(colourAt(image, 0, y), entry(255)) << "301 sweeps: row " << y;
    EXPECT_EQ(image.height(), 300);
}

TEST_F(WaterfallTest, OlderRowsMoveSidewaysByWholePixelsWithTheEdges) {
    // The shift is the move divided by 1'000 Hz and rounded, halves away from zero. With a shift
    // of s, column x shows what was in column x + s: 1'500 Hz gives s = 2, so columns 0 to 2 show
    // 2, 3 and 4 and the last two, which have no source, turn black.
    const struct {
        const char *name;
        std::int64_t move;
        std::vector<int> columns; // of the first sweep, in the second row
        std::int64_t lowerEdgeMove;
    } cases[] = {
        {"3 kHz up", 3'000, {3, 4, -1, -1, -1}, 3'000},
        {"2 kHz down", -2'000, {-1, -1, 0, 1, 2}, -2'000},
        {"400 Hz: less than half a pixel", 400, {0, 1, 2, 3, 4}, 0},
        {"1.5 pixels up rounds away from zero", 1'500, {2, 3, 4, -1, -1}, 2'000},
        {"1.5 pixels down rounds away from zero", -1'500, {-1, -1, 0, 1, 2}, -2'000},
        {"a whole width up blanks", 5'000, {-1, -1, -1, -1, -1}, 5'000},
        {"more than a width down blanks", -7'000, {-1, -1, -1, -1, -1}, -7'000},
    };
    for (const auto &c : cases) {
        Waterfall fresh;
        fresh.append(distinct, leftEdge, leftEdge + span);
        fresh.append(dark, leftEdge + c.move, leftEdge + c.move + span);
        const QImage image = fresh.image();
        EXPECT_EQ(image.size(), QSize(5, 300)) << c.name;
        EXPECT_TRUE(rowIsBlack(image, 0)) << c.name;
        expectRow(image, 1, distinct, c.columns, c.name);
        // The edge reported is that of the picture, a whole number of pixels from where it began,
        // and not the edge passed with the sweep: 400 Hz up leaves it at 0, 1'500 Hz up puts it at
        // 2'000.
        EXPECT_EQ(fresh.lowerEdge(), leftEdge + c.lowerEdgeMove) << c.name;
        EXPECT_EQ(fresh.span(), span) << c.name;
    }
}

// Tuning in steps smaller than a pixel must still move the picture once the steps add up to
// one, and a pixel width that is not a whole number of hertz must not drift.
TEST_F(WaterfallTest, MovesSmallerThanAPixelAddUp) {
    append(distinct);
    append(dark, leftEdge + 400);
    EXPECT_EQ(waterfall.lowerEdge(), leftEdge);
    // The distance is measured from the picture's edge, not from the last sweep: 800 Hz is 0.8
    // pixel and rounds to 1. Measured from sweep to sweep, both steps would be 0.4 pixel and the
    // picture would stand still for good.
    append(dark, leftEdge + 800);
    EXPECT_EQ(waterfall.lowerEdge(), leftEdge + 1'000);
    expectRow(waterfall.image(), 2, distinct, {1, 2, 3, 4, -1}, "first sweep after 800 Hz");

    Waterfall thirds; // 1 kHz over four pixels: 333.33 Hz per pixel
    const std::vector<float> four(4, 0.5F);
    std::int64_t edge = leftEdge;
    thirds.append(four, edge, edge + 1'000);
    // Every step is one pixel, and the edge in whole hertz follows 333.33, 666.67, 1'000 and so
    // on, which is why the steps vary between 333 and 334.
    for (const std::int64_t step : {333, 334, 333, 333, 334, 333}) {
        edge += step;
        thirds.append(four, edge, edge + 1'000);
        EXPECT_EQ(thirds.lowerEdge(), edge) << "after a step of " << step;
    }
    // Six pixels make 2'000 Hz only if the fraction is kept from shift to shift; adding 333 each
    // time would end at 1'998.
    EXPECT_DOUBLE_EQ(thirds.alignedLowerEdge(), static_cast<double>(leftEdge + 2'000));
}

TEST_F(WaterfallTest, ChangedBinCountOrSpanStartsABlackImage) {
    const struct {
        const char *name;
        std::vector<float> points;
        std::int64_t width;
    } cases[] = {
        {"six points", std::vector<float>(6, 1.0F), span},
        {"four points", std::vector<float>(4, 1.0F), span},
        {"doubled span", std::vector<float>(5, 1.0F), 2 * span},
    };
    for (const auto &c : cases) {
        Waterfall fresh;
        fresh.append(distinct, leftEdge, leftEdge + span);
        // A second sweep, so that older rows exist which would show below the new one if the
        // restart kept them.
        fresh.append(distinct, leftEdge, leftEdge + span);
        fresh.append(c.points, leftEdge + 700, leftEdge + 700 + c.width);
        const QImage image = fresh.image();
        EXPECT_EQ(image.size(), QSize(static_cast<int>(c.points.size()), 300)) << c.name;
        EXPECT_EQ(colourAt(image, 0, 0), entry(255)) << c.name;
        for (int y = 1; y < 300; ++y)
            ASSERT_TRUE(rowIsBlack(image, y)) << c.name << ", row " << y;
        // A shift would have rounded these 700 Hz to a whole pixel. A restart has no older rows to
        // line up with and takes the sweep's own edge unrounded.
        EXPECT_EQ(fresh.lowerEdge(), leftEdge + 700) << c.name;
        EXPECT_EQ(fresh.span(), c.width) << c.name;
    }
}

TEST_F(WaterfallTest, NotifiesOnlyWhenAnObservedValueChanges) {
    append(distinct);
    expectSignals(1, 1, 1, "first sweep");
    append(distinct);
    expectSignals(2, 1, 1, "same edges: a new image only");
    append(distinct, leftEdge + 400);
    expectSignals(3, 1, 1, "a move of less than half a pixel");
    append(distinct, leftEdge + 1'000);
    expectSignals(4, 2, 1, "a move of one pixel");

    // Writing into the ring changes its key, so an unchanged key means untouched pixels.
    const qint64 key = waterfall.ring().cacheKey();
    // These edges are one pixel below the current ones, so an empty sweep that was not dropped
    // before the edges are looked at would shift the rows and signal a new lower edge.
    waterfall.append({}, leftEdge, leftEdge + span);
    expectSignals(4, 2, 1, "an empty sweep");
    EXPECT_EQ(waterfall.ring().cacheKey(), key);

    waterfall.reset();
    // Image, lower edge and span all go back to their empty values, one signal each. The second
    // reset finds them empty and must stay silent.
    expectSignals(5, 3, 2, "reset");
    waterfall.reset();
    expectSignals(5, 3, 2, "reset when already empty");
}

TEST_F(WaterfallTest, ResetEmptiesAndTheNextSweepStartsAfresh) {
    append(distinct);
    append(distinct);
    waterfall.reset();
    EXPECT_TRUE(waterfall.image().isNull());
    EXPECT_FALSE(waterfall.lowerEdge());
    EXPECT_EQ(waterfall.span(), 0);
    EXPECT_EQ(waterfall.width(), 0);
    EXPECT_TRUE(waterfall.row(0).empty());
    EXPECT_TRUE(waterfall.ring().isNull());

    // The same five points and span as before the reset, so only the reset can have removed the
    // two earlier sweeps. The edge is taken as it is, with no shift from the old one.
    append(dark, leftEdge + 2'000);
    const QImage image = waterfall.image();
    EXPECT_EQ(image.size(), QSize(5, 300));
    for (int y = 0; y < 300; ++y)
        ASSERT_TRUE(rowIsBlack(image, y)) << "row " << y;
    EXPECT_EQ(waterfall.lowerEdge(), leftEdge + 2'000);
}

// Views keep the image they were given while the next sweeps arrive.
TEST_F(WaterfallTest, ImageHeldByAViewIsNotChangedByLaterSweeps) {
    append(distinct);
    const QImage held = waterfall.image();
    append(dark);
    // The first dark sweep writes a new line and this one also shifts the existing lines in place:
    // both ways in which the ring's pixels change under a view that shares them.
    append(dark, leftEdge + 1'000);
    expectRow(held, 0, distinct, {0, 1, 2, 3, 4}, "held image");
    EXPECT_TRUE(rowIsBlack(held, 1));
    expectRow(waterfall.image(), 2, distinct, {1, 2, 3, 4, -1}, "current image");
}

/// Sweep number `k` as five values whose colours together differ from those of any other sweep
/// among the first few thousand, so that a row read from the wrong place shows.
std::vector<float> numbered(int k) {
    return {static_cast<float>(k % 7) / 6.0F, static_cast<float>(k % 11) / 10.0F,
            static_cast<float>(k % 13) / 12.0F, static_cast<float>(k % 17) / 16.0F, 0.5F};
}

// The same check as expectRow for the bytes of row(), which are packed at four per pixel.
void expectRowSpan(std::span<const std::uint8_t> row, const std::vector<float> &sweep,
                   const std::vector<int> &columns, const std::string &what) {
    ASSERT_EQ(row.size(), columns.size() * 4) << what;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const int source = columns[x];
        const PaletteColor expected =
            source < 0 ? PaletteColor{}
                       : entry(WaterfallPalette::indexFor(sweep[static_cast<std::size_t>(source)]));
        const PaletteColor actual{row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
        EXPECT_EQ(actual, expected) << what << ", column " << x;
    }
}

// A sweep overwrites the oldest line of the ring in place; a fault in the ring's arithmetic
// shows as rows out of order once the start has wrapped past the first line.
TEST_F(WaterfallTest, RowsAreWrittenInPlaceAndReadNewestFirstAcrossTheWrap) {
    append(numbered(0));
    // Taken after the first sweep, which creates the ring. constBits() only reads; the non-const
    // bits() could make the image copy itself and change the address under test.
    const uchar *storage = waterfall.ring().constBits();
    constexpr int sweeps = 2 * Waterfall::rows + 17;
    for (int k = 1; k < sweeps; ++k)
        append(numbered(k));
    EXPECT_EQ(waterfall.ring().constBits(), storage) << "the ring was moved or copied";
    EXPECT_EQ(waterfall.appends(), static_cast<std::uint64_t>(sweeps));

    const QImage picture = waterfall.image();
    const std::vector<int> all{0, 1, 2, 3, 4};
    for (int age = 0; age < Waterfall::rows; ++age) {
        const std::string what = "row " + std::to_string(age);
        // Age 0 is sweep 616 and age 299 is sweep 317.
        expectRowSpan(waterfall.row(age), numbered(sweeps - 1 - age), all, what);
        expectRow(picture, age, numbered(sweeps - 1 - age), all, what.c_str());
    }
    const auto newest = waterfall.row(0);
    // row() points into the ring's own line and makes no copy; newestRow() is a line of the ring,
    // not an age.
    EXPECT_EQ(newest.data(), waterfall.ring().constScanLine(waterfall.newestRow()));

    // The sideways shift reaches the lines on both sides of the ring's start.
    append(dark, leftEdge + 1'000);
    expectRowSpan(waterfall.row(1), numbered(sweeps - 1), {1, 2, 3, 4, -1}, "shifted row 1");
    // The dark sweep aged every row by one, so the oldest is now sweep 318 and no longer 317.
    expectRowSpan(waterfall.row(Waterfall::rows - 1), numbered(sweeps - Waterfall::rows + 1),
                  {1, 2, 3, 4, -1}, "shifted oldest row");
}

// The waterfall view redraws only the rows appended since it last looked unless this counter
// moved, so every change to an existing row must move it and a plain sweep must not.
TEST_F(WaterfallTest, RewritesCountEveryChangeToExistingRowsAndNothingElse) {
    // The expected counts are differences. A shift or restart moves both counters, since it
    // changes old rows and adds a new one; a reset only changes, and an empty sweep does neither.
    const struct {
        const char *name;
        std::function<void(Waterfall &)> change;
        std::uint64_t rewrites;
        std::uint64_t appends;
    } cases[] = {
        {"a sweep at the same edges",
         [](Waterfall &w) { w.append(dark, leftEdge, leftEdge + span); }, 0, 1},
        {"a move of less than half a pixel",
         [](Waterfall &w) { w.append(dark, leftEdge + 400, leftEdge + 400 + span); }, 0, 1},
        {"an empty sweep", [](Waterfall &w) { w.append({}, leftEdge, leftEdge + span); }, 0, 0},
        {"a shift", [](Waterfall &w) { w.append(dark, leftEdge + 1'000, leftEdge + 1'000 + span); },
         1, 1},
        {"a restart for the bin count",
         [](Waterfall &w) { w.append(std::vector<float>(6, 0.0F), leftEdge, leftEdge + span); }, 1,
         1},
        {"a restart for the span",
         [](Waterfall &w) { w.append(dark, leftEdge, leftEdge + 2 * span); }, 1, 1},
        {"a reset", [](Waterfall &w) { w.reset(); }, 1, 0},
    };
    for (const auto &c : cases) {
        Waterfall fresh;
        fresh.append(distinct, leftEdge, leftEdge + span);
        // Read after the first sweep, so that whatever it adds to the counters stays out of the
        // differences.
        const auto rewrites = fresh.rewrites();
        const auto appends = fresh.appends();
        c.change(fresh);
        EXPECT_EQ(fresh.rewrites() - rewrites, c.rewrites) << c.name;
        EXPECT_EQ(fresh.appends() - appends, c.appends) << c.name;
    }
}

} // namespace
} // namespace orvane
