// What the three scope views share: how they present themselves to accessibility tools and
// that a setter repaints only when it changes what is shown.

#include "RenderedView.h"
#include "spectrum/Waterfall.h"
#include "ui/scope/FrequencyRulerView.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Builds a new frame on each call, with the same contents. The second call of a change therefore
// hands over an equal frame in a different object, and the repaint test holds only if the view
// compares contents.
SpectrumFrame someFrame() {
    SpectrumFrame frame;
    frame.points = {0.1F, 0.5F, 0.2F};
    frame.lowerEdge = 14'000'000;
    frame.upperEdge = 14'100'000;
    return frame;
}

QImage someImage() {
    QImage image(4, 300, QImage::Format_RGBX8888);
    image.fill(Qt::blue);
    return image;
}

// One row of the repaint test: how to make a view and one setter call to try on it. The view comes
// from a factory, not a stored widget, so each test starts from a fresh view whose fields still
// hold their initial values.
struct ViewCase {
    std::string name;
    std::function<std::unique_ptr<QWidget>()> make;
    QString accessibleName;
    /// Sets one field of the view to one fixed value that differs from the view's initial one.
    std::function<void(QWidget &)> change;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // message instead of the raw bytes of the struct.
    friend void PrintTo(const ViewCase &c, std::ostream *os) { *os << c.name; }
};

class ScopeViews : public ::testing::TestWithParam<ViewCase> {};

// Assistive tools should meet the view as a single named item. The interface belongs to Qt's
// accessibility cache, so the test must not delete it.
TEST_P(ScopeViews, AreOneAccessibleElementWithoutChildren) {
    const auto view = GetParam().make();
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), GetParam().accessibleName);
    EXPECT_EQ(element->childCount(), 0);
}

// Applies the same change twice and counts paint events after each. The first must cause exactly
// one paint; the second sets an equal value, so the count must stay at 1.
TEST_P(ScopeViews, RepaintOnlyWhenAFieldChanges) {
    const auto view = GetParam().make();
    view->resize(200, 50);
    // A hidden widget receives no paint events, so without this call the first count would stay at
    // 0.
    view->show();
    test::PaintCounter counter(*view);
    // Update requests are posted events: draining the queue delivers every pending paint.
    QApplication::processEvents();
    // Drops the paints caused by showing and resizing, so that only those following a change are
    // counted.
    counter.paints = 0;

    GetParam().change(*view);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    GetParam().change(*view);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

// One shared image and waterfall, so that setting either again is setting the same value.
const QImage sharedImage = someImage();
// Its address is what the view is given, so both calls pass the same pointer. Static storage also
// keeps it alive longer than the views made inside the tests.
const Waterfall sharedWaterfall;

// Each row exercises a single setter, so a failing name points straight at the setter that
// repaints too often or not at all. The names become part of the test names and must be unique,
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScopeViews,
    ::testing::Values(
        ViewCase{"SpectrumFrame", [] { return std::make_unique<SpectrumView>(); }, "Spectrum scope",
                 [](QWidget &v) { static_cast<SpectrumView &>(v).setFrame(someFrame()); }},
        ViewCase{"SpectrumTuned", [] { return std::make_unique<SpectrumView>(); }, "Spectrum scope",
                 [](QWidget &v) { static_cast<SpectrumView &>(v).setTunedFrequency(14'050'000); }},
        ViewCase{"SpectrumOffset", [] { return std::make_unique<SpectrumView>(); },
                 "Spectrum scope",
                 [](QWidget &v) { static_cast<SpectrumView &>(v).setDisplayOffset(0.1); }},
        ViewCase{
            "SpectrumPassband", [] { return std::make_unique<SpectrumView>(); }, "Spectrum scope",
            [](QWidget &v) {
                static_cast<SpectrumView &>(v).setPassband(FrequencyRange{14'050'000, 14'052'400});
            }},
        ViewCase{"RulerLowerEdge", [] { return std::make_unique<FrequencyRulerView>(); },
                 "Frequency ruler with amateur-band edges",
                 [](QWidget &v) { static_cast<FrequencyRulerView &>(v).setLowerEdge(7'000'000); }},
        ViewCase{"RulerSpan", [] { return std::make_unique<FrequencyRulerView>(); },
                 "Frequency ruler with amateur-band edges",
                 [](QWidget &v) { static_cast<FrequencyRulerView &>(v).setSpan(200'000); }},
        ViewCase{"RulerOffset", [] { return std::make_unique<FrequencyRulerView>(); },
                 "Frequency ruler with amateur-band edges",
                 [](QWidget &v) { static_cast<FrequencyRulerView &>(v).setDisplayOffset(-0.2); }},
        ViewCase{"WaterfallImage", [] { return std::make_unique<WaterfallView>(); }, "Waterfall",
                 [](QWidget &v) { static_cast<WaterfallView &>(v).setImage(sharedImage); }},
        ViewCase{"WaterfallSource", [] { return std::make_unique<WaterfallView>(); }, "Waterfall",
                 [](QWidget &v) { static_cast<WaterfallView &>(v).setSource(&sharedWaterfall); }},
        ViewCase{"WaterfallOffset", [] { return std::make_unique<WaterfallView>(); }, "Waterfall",
                 [](QWidget &v) { static_cast<WaterfallView &>(v).setDisplayOffset(0.4); }}),
    [](const auto &info) { return info.param.name; });

/// A view with awkward data, to be drawn at awkward sizes.
struct AwkwardCase {
    std::string name;
    std::function<std::unique_ptr<QWidget>()> make;
    friend void PrintTo(const AwkwardCase &c, std::ostream *os) { *os << c.name; }
};

// Copies the points into the peaks, so that both have the same length and the peak trace gets the
// same awkward values. The span may be zero or negative: -5'000 puts the upper edge at 13'995'000,
// below the lower one.
SpectrumFrame frameOf(std::vector<float> points, std::int64_t span = 100'000) {
    SpectrumFrame frame;
    frame.points = std::move(points);
    frame.peaks = frame.points;
    frame.lowerEdge = 14'000'000;
    frame.upperEdge = 14'000'000 + span;
    return frame;
}

// Sets a tuned frequency and a passband besides the frame, so that placing them is also tried with
// the awkward span or offset. With the default span they fall at 50 % and at 40 to 60 % of the
// frame.
std::unique_ptr<QWidget> spectrumWith(SpectrumFrame frame, double offset = 0.0) {
    auto view = std::make_unique<SpectrumView>();
    view->setFrame(std::move(frame));
    view->setDisplayOffset(offset);
    view->setTunedFrequency(14'050'000);
    view->setPassband(FrequencyRange{14'040'000, 14'060'000});
    return view;
}

// Fills a waterfall with three equal rows and shows it in a new view. The view is given a bare
// pointer, so the waterfall needs an owner that lives longer than this call.
std::unique_ptr<QWidget> waterfallWith(std::size_t bins, std::int64_t span, double offset = 0.0) {
    static std::vector<std::unique_ptr<Waterfall>> kept; // outlive the views that follow them
    // Held through a pointer so that growth of the vector moves only the pointers. The waterfalls
    // stay at the addresses already given to earlier views.
    kept.push_back(std::make_unique<Waterfall>());
    for (int i = 0; i < 3; ++i)
        kept.back()->append(std::vector<float>(bins, 0.7F), 14'000'000, 14'000'000 + span);
    auto view = std::make_unique<WaterfallView>();
    view->setSource(kept.back().get());
    view->setDisplayOffset(offset);
    return view;
}

class AwkwardViews : public ::testing::TestWithParam<AwkwardCase> {};

// Sizes a layout can give a view while a window is made or squeezed; each must draw without
// dividing by zero or reading outside its buffers, and cover every pixel it has.
TEST_P(AwkwardViews, DrawAtAnySizeAndCoverEveryPixel) {
    // The same view goes through all eight sizes at three densities, 24 images in turn, so
    // anything it keeps from one size must also cope with the next.
    const auto view = GetParam().make();
    for (const QSize size : {QSize(0, 0), QSize(0, 40), QSize(40, 0), QSize(1, 1), QSize(3, 2),
                             QSize(150, 1), QSize(1, 150), QSize(1040, 150)}) {
        for (const double dpr : {1.0, 1.5, 2.0}) {
            // A pixel that is still magenta counts as left unpainted. For the sizes with no area
            // the loops below have nothing to visit, and the case only requires that drawing
            // returns normally.
            const QImage image = test::renderView(*view, size, dpr);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_NE(image.pixel(x, y), QColor(Qt::magenta).rgb())
                        << size.width() << "x" << size.height() << " at " << dpr << ": " << x << ","
                        << y;
        }
    }
}

// The double values serve as display offsets and the float ones as levels within a frame.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
const float floatNan = std::numeric_limits<float>::quiet_NaN();
const float floatInfinity = std::numeric_limits<float>::infinity();

// The waterfall rows run from a single bin to 4'000, which is more than the 2'080 device pixels of
// the widest image, so there several bins must share a pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, AwkwardViews,
    ::testing::Values(
        AwkwardCase{"SpectrumWithoutFrame", [] { return std::make_unique<SpectrumView>(); }},
        AwkwardCase{"SpectrumOnePoint", [] { return spectrumWith(frameOf({0.5F})); }},
        AwkwardCase{"SpectrumTwoPoints",
                    [] {
                        return spectrumWith(frameOf({0.0F, 1.0F}));
                    }},
        AwkwardCase{"SpectrumSpanZero",
                    [] {
                        // Three points but no width in hertz: turning a frequency into a column by
                        // dividing by the span would divide by zero.
                        return spectrumWith(frameOf({0.2F, 0.6F, 0.4F}, 0));
                    }},
        AwkwardCase{"SpectrumNegativeSpan",
                    [] {
                        return spectrumWith(frameOf({0.2F, 0.6F, 0.4F}, -5'000));
                    }},
        AwkwardCase{"SpectrumValuesOffScale",
                    [] {
                        // Levels run from 0 to 1, so this mixes values above and below the scale
                        // with those that are no number or not finite, and ends with an ordinary
                        // one.
                        return spectrumWith(
                            frameOf({floatNan, floatInfinity, -floatInfinity, 7.0F, -3.0F, 0.5F}));
                    }},
        AwkwardCase{"SpectrumFarOffset",
                    [] {
                        // Times the width this is still a finite double, but far outside the range
                        // of int, where a conversion without a check is undefined.
                        return spectrumWith(frameOf({0.2F, 0.6F, 0.4F}), 1e300);
                    }},
        AwkwardCase{"SpectrumInfiniteOffset",
                    [] {
                        // Infinity times a width of zero gives NaN, so the empty sizes try a
                        // different path from the others.
                        return spectrumWith(frameOf({0.2F, 0.6F, 0.4F}), -infinity);
                    }},
        AwkwardCase{"SpectrumNanOffset",
                    [] {
                        // NaN compares false with everything, so a check that only rejects offsets
                        // too small or too large would let it through.
                        return spectrumWith(frameOf({0.2F, 0.6F}), nan);
                    }},
        AwkwardCase{"RulerSpanZero",
                    [] {
                        auto view = std::make_unique<FrequencyRulerView>();
                        view->setLowerEdge(7'000'000);
                        view->setSpan(0);
                        return view;
                    }},
        AwkwardCase{"RulerFarOffset",
                    [] {
                        auto view = std::make_unique<FrequencyRulerView>();
                        view->setLowerEdge(7'000'000);
                        view->setSpan(200'000);
                        view->setDisplayOffset(1e300);
                        return view;
                    }},
        AwkwardCase{"WaterfallWithoutSource", [] { return std::make_unique<WaterfallView>(); }},
        AwkwardCase{"WaterfallOneBin", [] { return waterfallWith(1, 0); }},
        AwkwardCase{"WaterfallSpanZero", [] { return waterfallWith(5, 0); }},
        AwkwardCase{"WaterfallWide", [] { return waterfallWith(4'000, 1'000'000); }},
        AwkwardCase{"WaterfallFarOffset", [] { return waterfallWith(5, 4'000, 1e300); }},
        AwkwardCase{"WaterfallNanOffset", [] { return waterfallWith(5, 4'000, nan); }},
        AwkwardCase{"WaterfallImageOneRow",
                    [] {
                        auto view = std::make_unique<WaterfallView>();
                        // One row of three pixels is drawn at up to 1040 x 150 points, so the view
                        // must fill the area the image does not reach.
                        QImage image(3, 1, QImage::Format_RGB32);
                        image.fill(Qt::green);
                        view->setImage(image);
                        return view;
                    }}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvane
