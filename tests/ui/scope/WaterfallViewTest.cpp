#include "RenderedView.h"

#include "spectrum/Waterfall.h"
#include "ui/scope/WaterfallView.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace orvane {
namespace {

using test::renderView;

constexpr int waterfallWidth = 1000;
constexpr int waterfallHeight = 150;
const QSize waterfallSize(waterfallWidth, waterfallHeight);

bool isWhite(QColor c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}
bool isImageGround(QColor c) {
    return c.green() > 50 && c.green() < 80 && c.red() < 80;
}
// The newest waterfall row is half a view row high, so the top row blends two image rows.
bool isReddish(QColor c) {
    return c.red() > 100 && c.green() < 40 && c.blue() < 40;
}

/// A waterfall-sized image, 10 columns x 300 rows, dark grey (so that it shows apart from the
/// view's black ground) but for white column 5, with the top rows red so that the view's
/// orientation shows. Sampled at the middle of its columns, the smoothing between columns
/// does not blur what is checked.
QImage markedImage() {
    QImage image(10, static_cast<int>(Waterfall::rows), QImage::Format_RGBX8888);
    image.fill(QColor(64, 64, 64));
    for (int y = 0; y < image.height(); ++y)
        image.setPixelColor(5, y, Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

TEST(WaterfallView, WithoutImageIsPlainBlack) {
    WaterfallView view;
    view.setDisplayOffset(0.3);
    const QImage image = renderView(view, waterfallSize);
    for (int y = 0; y < waterfallHeight; ++y)
        for (int x = 0; x < waterfallWidth; ++x)
            ASSERT_TRUE(test::isBlack(image.pixelColor(x, y))) << x << "," << y;
}

TEST(WaterfallView, ImageIsStretchedOverTheWholeViewNewestRowOnTop) {
    WaterfallView view;
    view.setImage(markedImage());
    const QImage image = renderView(view, waterfallSize);

    // Each image column is 100 points wide and each image row half a point high.
    EXPECT_TRUE(test::isRed(image.pixelColor(50, 0)));
    EXPECT_TRUE(test::isRed(image.pixelColor(950, 0)));
    for (const int y : {3, waterfallHeight / 2, waterfallHeight - 1}) {
        EXPECT_TRUE(isWhite(image.pixelColor(550, y))) << y;
        EXPECT_TRUE(isImageGround(image.pixelColor(450, y))) << y;
        EXPECT_TRUE(isImageGround(image.pixelColor(650, y))) << y;
        EXPECT_TRUE(isImageGround(image.pixelColor(0, y))) << y;
        EXPECT_TRUE(isImageGround(image.pixelColor(waterfallWidth - 1, y))) << y;
    }
}

struct ShiftCase {
    std::string name;
    double displayOffset;
    double dpr;
    std::vector<int> whiteColumns;  ///< points
    std::vector<int> groundColumns; ///< points where the image's grey shows
    std::vector<int> blackColumns;  ///< points the moved image leaves uncovered
    friend void PrintTo(const ShiftCase &c, std::ostream *os) { *os << c.name; }
};

class WaterfallShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(WaterfallShift, ImageMovesLeftByTheOffsetTimesTheWidth) {
    const ShiftCase &c = GetParam();
    WaterfallView view;
    view.setImage(markedImage());
    view.setDisplayOffset(c.displayOffset);
    const QImage image = renderView(view, waterfallSize, c.dpr);

    const int y = static_cast<int>(waterfallHeight / 2 * c.dpr);
    for (const int x : c.whiteColumns)
        EXPECT_TRUE(isWhite(image.pixelColor(static_cast<int>(x * c.dpr), y))) << x;
    for (const int x : c.groundColumns)
        EXPECT_TRUE(isImageGround(image.pixelColor(static_cast<int>(x * c.dpr), y))) << x;
    for (const int x : c.blackColumns)
        EXPECT_TRUE(test::isBlack(image.pixelColor(static_cast<int>(x * c.dpr), y))) << x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaterfallShift,
    ::testing::Values(
        // The white column's middle is at 550 unshifted.
        ShiftCase{"None", 0.0, 1.0, {550}, {0, 450, 650, 999}, {}},
        ShiftCase{"QuarterLeft", 0.25, 1.0, {300}, {200, 400, 550, 745}, {755, 999}},
        ShiftCase{"FifthRight", -0.2, 1.0, {750}, {205, 650, 850, 999}, {0, 195}},
        ShiftCase{"HalfLeft", 0.5, 1.0, {50}, {150, 495}, {505, 550, 999}},
        ShiftCase{"WholeWidthLeft", 1.0, 1.0, {}, {}, {0, 50, 550, 999}},
        ShiftCase{"BeyondRight", -1.5, 1.0, {}, {}, {0, 550, 999}},
        ShiftCase{"QuarterLeftDoubleDensity", 0.25, 2.0, {300}, {200, 400, 550, 745}, {755, 999}}),
    [](const auto &info) { return info.param.name; });

// The picture is moved by whole device pixels: every pixel is the unmoved picture's that far
// along, black where the move leaves the view uncovered, and nothing outside the view, drawn at
// a place within a larger image, is touched.
TEST(WaterfallView, AMovedPictureIsTheUnmovedOneMovedAndStaysInTheView) {
    for (const double dpr : {1.0, 2.0})
        for (const double offset : {0.25, -0.2}) {
            WaterfallView view;
            view.setImage(markedImage());
            const QImage unmoved = renderView(view, waterfallSize, dpr);
            view.setDisplayOffset(offset);
            const QPoint at(7, 5);
            QImage larger((waterfallSize + QSize(20, 20)) * dpr,
                          QImage::Format_ARGB32_Premultiplied);
            larger.setDevicePixelRatio(dpr);
            larger.fill(Qt::magenta);
            QPainter onLarger(&larger);
            view.render(&onLarger, at);
            onLarger.end();

            const auto shift = static_cast<int>(std::lround(offset * unmoved.width()));
            const QPoint origin = at * dpr;
            for (int y = 0; y < larger.height(); y += 3)
                for (int x = 0; x < larger.width(); ++x) {
                    const QColor got = larger.pixelColor(x, y);
                    const int vx = x - origin.x();
                    const int vy = y - origin.y();
                    if (vx < 0 || vy < 0 || vx >= unmoved.width() || vy >= unmoved.height()) {
                        ASSERT_EQ(got, QColor(Qt::magenta)) << x << "," << y;
                        continue;
                    }
                    const int from = vx + shift;
                    if (from < 0 || from >= unmoved.width())
                        ASSERT_TRUE(test::isBlack(got)) << vx << "," << vy;
                    else
                        ASSERT_EQ(got, unmoved.pixelColor(from, vy))
                            << vx << "," << vy << " at offset " << offset << ", DPR " << dpr;
                }
        }
}

TEST(WaterfallView, DrawsTheWaterfallsOwnImage) {
    // A sweep at full scale on the left half: red on the left of the top row, black below.
    Waterfall waterfall;
    std::vector<float> points(100, 0.0F);
    std::fill(points.begin(), points.begin() + 50, 1.0F);
    waterfall.append(points, 14'000'000, 14'100'000);
    WaterfallView view;
    view.setImage(waterfall.image());
    const QImage image = renderView(view, waterfallSize);

    EXPECT_TRUE(isReddish(image.pixelColor(200, 0)));
    EXPECT_TRUE(test::isBlack(image.pixelColor(800, 0)));
    EXPECT_TRUE(test::isBlack(image.pixelColor(200, waterfallHeight / 2)));
}

/// A waterfall of 10 bins over 9 kHz (1 kHz per bin) whose ring has wrapped more than once.
void fillDark(Waterfall &waterfall, int sweeps, std::int64_t lower = 14'000'000) {
    const std::vector<float> dark(10, 0.0F);
    for (int i = 0; i < sweeps; ++i)
        waterfall.append(dark, lower, lower + 9'000);
}

const std::vector<float> redLeftHalf{1, 1, 1, 1, 1, 0, 0, 0, 0, 0};

struct AgeCase {
    std::string name;
    int sweepsBefore; ///< dark sweeps before the red one: where the ring's start stands
    int sweepsAfter;  ///< dark sweeps after it: how far down it has moved
    double dpr;
    friend void PrintTo(const AgeCase &c, std::ostream *os) { *os << c.name; }
};

class WaterfallRowAge : public ::testing::TestWithParam<AgeCase> {};

// The ring is drawn from its newest line down and on from its first line, so a sweep moves
// down one image row per sweep wherever the ring's start and its wrap fall.
TEST_P(WaterfallRowAge, ASweepIsDrawnAsFarDownAsItIsOld) {
    const AgeCase &c = GetParam();
    Waterfall waterfall;
    fillDark(waterfall, c.sweepsBefore);
    waterfall.append(redLeftHalf, 14'000'000, 14'009'000);
    fillDark(waterfall, c.sweepsAfter);
    WaterfallView view;
    view.setSource(&waterfall);
    const QImage image = renderView(view, waterfallSize, c.dpr);

    // 300 image rows over 150 points: image row r lies at y = (r + 0.5) / 2 points. The pixel
    // there shows it; those more than a pixel and a half away show older or newer rows.
    const double middle = (c.sweepsAfter + 0.5) / 2.0 * c.dpr;
    const int x = static_cast<int>(200 * c.dpr);
    for (int y = 0; y < image.height(); ++y) {
        const double distance = std::abs(y + 0.5 - middle);
        const QColor colour = image.pixelColor(x, y);
        if (distance <= 0.5) {
            EXPECT_GT(colour.red(), 100) << "y " << y;
        } else if (distance >= 1.5) {
            EXPECT_TRUE(test::isBlack(colour)) << "y " << y;
        }
        EXPECT_TRUE(test::isBlack(image.pixelColor(static_cast<int>(800 * c.dpr), y))) << "y " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaterfallRowAge,
                         ::testing::Values(AgeCase{"NewestFreshRing", 0, 0, 1.0},
                                           AgeCase{"NewestAfterWrapping", 437, 0, 1.0},
                                           AgeCase{"NewestOnTheRingsLastLine", 299, 0, 1.0},
                                           AgeCase{"AcrossTheWrap", 250, 100, 1.0},
                                           AgeCase{"Middle", 620, 150, 1.0},
                                           AgeCase{"Oldest", 333, 299, 1.0},
                                           AgeCase{"AcrossTheWrapDoubleDensity", 250, 100, 2.0}),
                         [](const auto &info) { return info.param.name; });

TEST(WaterfallView, ASweepThatLeftTheHistoryIsGone) {
    Waterfall waterfall;
    waterfall.append(redLeftHalf, 14'000'000, 14'009'000);
    fillDark(waterfall, 300);
    WaterfallView view;
    view.setSource(&waterfall);
    const QImage image = renderView(view, waterfallSize);
    for (int y = 0; y < waterfallHeight; ++y)
        ASSERT_TRUE(test::isBlack(image.pixelColor(200, y))) << y;
}

/// One step in the life of a followed waterfall, and what the view is asked to do.
struct Step {
    const char *name;
    std::function<void(Waterfall &, WaterfallView &)> apply;
};

// The view scales only the rows appended since its last paint; every other change must make it
// draw what a view seeing the waterfall for the first time draws.
TEST(WaterfallView, KeepsDrawingWhatAFreshViewDrawsThroughSweepsShiftsAndRestarts) {
    std::vector<float> sweep(10);
    int sweeps = 0;
    auto next = [&](std::int64_t lower, std::int64_t span, std::size_t bins = 10) {
        sweep.resize(bins);
        for (std::size_t i = 0; i < bins; ++i)
            sweep[i] = static_cast<float>((sweeps * 7 + static_cast<int>(i) * 3) % 11) / 10.0F;
        ++sweeps;
        return [=](Waterfall &w, WaterfallView &) { w.append(sweep, lower, lower + span); };
    };
    auto many = [&](int count) {
        std::vector<std::function<void(Waterfall &, WaterfallView &)>> appends;
        for (int i = 0; i < count; ++i)
            appends.push_back(next(14'000'000, 9'000));
        return [=](Waterfall &w, WaterfallView &v) {
            for (const auto &append : appends)
                append(w, v);
        };
    };
    const std::vector<Step> steps = {
        {"first sweep", next(14'000'000, 9'000)},
        {"one more", next(14'000'000, 9'000)},
        {"three between paints", many(3)},
        {"a ring's worth and more between paints", many(320)},
        {"a shift by two bins", next(14'002'000, 9'000)},
        {"a move of less than a bin", next(14'002'300, 9'000)},
        {"a restart for the span", next(14'002'000, 18'000)},
        {"a restart for the bin count", next(14'002'000, 18'000, 7)},
        {"a display offset", [](Waterfall &, WaterfallView &v) { v.setDisplayOffset(0.13); }},
        {"a sweep with the offset", next(14'002'000, 18'000, 7)},
        {"a new size", [](Waterfall &, WaterfallView &v) { v.resize(640, 230); }},
        {"a sweep at the new size", next(14'002'000, 18'000, 7)},
        {"a reset", [](Waterfall &w, WaterfallView &) { w.reset(); }},
        {"a sweep after the reset", next(14'000'000, 9'000)},
    };
    for (const double dpr : {1.0, 2.0}) {
        Waterfall waterfall;
        WaterfallView followed;
        followed.resize(waterfallSize);
        followed.setSource(&waterfall);
        for (const Step &step : steps) {
            step.apply(waterfall, followed);
            const QImage drawn = renderView(followed, followed.size(), dpr);
            WaterfallView fresh;
            fresh.setSource(&waterfall);
            fresh.setDisplayOffset(followed.displayOffset());
            const QImage expected = renderView(fresh, followed.size(), dpr);
            ASSERT_EQ(drawn, expected) << step.name << " at DPR " << dpr;
        }
    }
}

struct TallCase {
    const char *name;
    int height; ///< points
    double dpr;
    friend void PrintTo(const TallCase &c, std::ostream *os) { *os << c.name; }
};

class WaterfallFollowedSweepBySweep : public ::testing::TestWithParam<TallCase> {};

// A view with more device lines than the history has sweeps keeps its lines and adds only the
// newest sweep's at the top, remaking those that blend with a sweep not yet come or one gone.
// Painted after every sweep, through the first ring's worth and past the wrap of both rings, it
// must draw what a fresh view draws, at heights whose lines per sweep are whole and not.
TEST_P(WaterfallFollowedSweepBySweep, DrawsWhatAFreshViewDraws) {
    const TallCase &c = GetParam();
    const QSize size(40, c.height);
    Waterfall waterfall;
    WaterfallView followed;
    followed.resize(size);
    followed.setSource(&waterfall);
    std::vector<float> sweep(8);
    for (int i = 0; i < 340; ++i) {
        for (std::size_t b = 0; b < sweep.size(); ++b)
            sweep[b] = static_cast<float>((i * 5 + static_cast<int>(b) * 3) % 13) / 12.0F;
        waterfall.append(sweep, 14'000'000, 14'007'000);
        const QImage drawn = renderView(followed, size, c.dpr);
        if (i % 9 != 0 && i < 330)
            continue; // painted to move on, compared now and then and at the end
        WaterfallView fresh;
        fresh.setSource(&waterfall);
        ASSERT_EQ(drawn, renderView(fresh, size, c.dpr)) << "after sweep " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, WaterfallFollowedSweepBySweep,
                         ::testing::Values(TallCase{"TwoAndABitLinesPerSweep", 620, 1.0},
                                           TallCase{"ThreeLinesPerSweep", 450, 2.0},
                                           TallCase{"OneAndAHalfLinesPerSweep", 225, 2.0},
                                           TallCase{"FewerLinesThanSweeps", 140, 1.0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WaterfallView, RepaintsOnEachSweepOfItsSourceAndStopsFollowingWhenToldOrGone) {
    auto waterfall = std::make_unique<Waterfall>();
    WaterfallView view;
    view.resize(200, 50);
    view.show();
    test::PaintCounter counter(view);
    const int &paints = counter.paints;
    view.setSource(waterfall.get());
    QApplication::processEvents();
    EXPECT_EQ(paints, 1) << "the new source";

    fillDark(*waterfall, 1);
    QApplication::processEvents();
    EXPECT_EQ(paints, 2) << "a sweep";
    view.setSource(waterfall.get());
    QApplication::processEvents();
    EXPECT_EQ(paints, 2) << "the same source again";

    view.setImage(markedImage());
    QApplication::processEvents();
    EXPECT_EQ(view.source(), nullptr);
    fillDark(*waterfall, 1);
    QApplication::processEvents();
    EXPECT_EQ(paints, 3) << "an image replaces the source, whose sweeps no longer count";

    view.setSource(waterfall.get());
    QApplication::processEvents();
    waterfall = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(view.source(), nullptr);
    const QImage image = renderView(view, waterfallSize);
    EXPECT_TRUE(test::isBlack(image.pixelColor(10, 10))) << "a destroyed source shows black";
}

} // namespace
} // namespace orvane
