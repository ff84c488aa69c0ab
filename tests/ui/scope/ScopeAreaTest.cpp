// The scope area bound to a controller whose radio is scripted: what it hands its views, when
// they repaint, and the arithmetic behind the display offsets and the snapping.

#include "ScopeAreaFixture.h"
#include "support/CaseName.h"
#include "ui/PaintCounter.h"
#include "ui/scope/ScopeControls.h"
#include "ui/scope/ScopeTuning.h"

#include <map>

namespace orvane::testing {
namespace {

// ---- Display offsets -----------------------------------------------------------------------

struct OffsetCase {
    const char *name;
    /// Centre and half-span, or the fixed edges; no sweep when absent.
    std::optional<std::pair<std::int64_t, std::int64_t>> sweep;
    bool isCentered;
    std::optional<std::int64_t> frequency;
    // The tuned frequency's distance from the sweep's centre as a fraction of the whole span, held
    // between -1 and 1.
    double offset;
};

void PrintTo(const OffsetCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeOffsets : public ScopeAreaTest, public ::testing::WithParamInterface<OffsetCase> {};

// Runs the same data through twice on one connection. The first pass ends with the sweep and the
// second with the frequency, so the offset has to be worked out again whichever of the two arrives
// last.
TEST_P(ScopeOffsets, MoveAllThreeViewsByTheTunedFrequencysDistanceFromTheSweepsCentre) {
    const auto &param = GetParam();
    connectAndOpen();
    // Either order: the frequency arriving before the sweep or after it.
    for (const bool frequencyFirst : {true, false}) {
        if (frequencyFirst && param.frequency)
            reportFrequency(*param.frequency);
        if (param.sweep)
            reportSweep(param.isCentered, param.sweep->first, param.sweep->second);
        // The first pass left this very frequency tuned, so reporting it again would change
        // nothing. Going 1 MHz away first makes the later report a real change.
        if (!frequencyFirst && param.frequency)
            reportFrequency(*param.frequency + 1'000'000); // a change, then back
        if (!frequencyFirst && param.frequency) {
            clock.advance(100ms);
            reportFrequency(*param.frequency);
        }
        // All three views share one expected value because the published sweep and the waterfall
        // rows have the same edges here.
        EXPECT_DOUBLE_EQ(area.spectrum().displayOffset(), param.offset);
        EXPECT_DOUBLE_EQ(area.ruler().displayOffset(), param.offset);
        EXPECT_DOUBLE_EQ(area.waterfall().displayOffset(), param.offset);
    }
}

// With a half-span of 51 200 the span is 102 400 Hz, so 14 125 600 lies 25 600 Hz above the
// centre: 25 600 / 102 400 = 0.25. 14 400 000 would give about 2.93 and is held at 1. In fixed
// mode the offset stays 0 although 14 300 000 is well off the middle of the edges, because there
// the picture stands still and the tuning moves within it.
INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopeOffsets,
    ::testing::Values(
        OffsetCase{"CentredOnTheCentre", std::pair{14'100'000, 51'200}, true, 14'100'000, 0.0},
        OffsetCase{"CentredRightOfCentre", std::pair{14'100'000, 51'200}, true, 14'125'600, 0.25},
        OffsetCase{"CentredLeftOfCentre", std::pair{14'100'000, 51'200}, true, 14'074'400, -0.25},
        OffsetCase{"HeldAtTheUpperLimit", std::pair{14'100'000, 51'200}, true, 14'400'000, 1.0},
        OffsetCase{"HeldAtTheLowerLimit", std::pair{14'100'000, 51'200}, true, 13'700'000, -1.0},
        OffsetCase{"UnknownFrequency", std::pair{14'100'000, 51'200}, true, std::nullopt, 0.0},
        OffsetCase{"FixedEdges", std::pair{14'000'000, 14'350'000}, false, 14'300'000, 0.0},
        OffsetCase{"NoSweep", std::nullopt, true, 14'125'600, 0.0},
        // An odd sum of edges: the centre is their integer half.
        OffsetCase{"OddEdges", std::pair{14'000'001, 50'000}, true, 14'025'001, 0.25}),
    [](const auto &info) { return std::string(info.param.name); });

// Puts the waterfall and the published spectrum on different edges, then checks that each view's
// offset is measured from the edges of the data it draws. One shared offset would put the rows in
// the wrong place until the next published sweep.
TEST_F(ScopeAreaTest, TheWaterfallMovesByItsOwnEdgesWhileItsRowsLagTheTrace) {
    connectAndOpen();
    reportSweep(true, centre, halfSpan);
    // 10 ms later: within the refresh limit, so it reaches the waterfall but is not published.
    reportSweep(true, centre + 20'000, halfSpan, 10ms);
    // These checks establish the lag the test depends on: the published sweep still has the old
    // edge while the waterfall has moved on by an unchanged span.
    ASSERT_EQ(controller.spectrum()->lowerEdge, lower);
    const auto waterfallLower = controller.waterfall().lowerEdge();
    ASSERT_TRUE(waterfallLower.has_value());
    ASSERT_NE(*waterfallLower, lower);
    ASSERT_EQ(controller.waterfall().span(), span);

    reportFrequency(centre + 25'600);
    EXPECT_DOUBLE_EQ(area.spectrum().displayOffset(), 0.25);
    EXPECT_DOUBLE_EQ(area.ruler().displayOffset(), 0.25);
    // The waterfall's edge is read back rather than assumed to be 20 000 Hz higher, since its rows
    // need not move by exactly that much. Had they done so, the offset would be 5 600 / 102 400,
    // about 0.055, against 0.25 for the trace.
    EXPECT_DOUBLE_EQ(area.waterfall().displayOffset(),
                     static_cast<double>(centre + 25'600 - *waterfallLower - span / 2) / span);
}

TEST_F(ScopeAreaTest, HandsTheViewsTheSpectrumTheTuningAndTheWaterfall) {
    connectAndOpen();
    EXPECT_FALSE(area.spectrum().frame().has_value());
    EXPECT_FALSE(area.ruler().lowerEdge().has_value());
    // The view holds the address of the controller's own waterfall from binding on, before any
    // sweep has arrived.
    EXPECT_EQ(area.waterfall().source(), &controller.waterfall());

    reportFrequency(14'074'000);
    link().push(radioFrame(0x04, {0x01, 0x01})); // USB, filter 1
    link().push(radioFrame(0x1A, {0x03, 0x31})); // width index 31: 2 700 Hz
    reportSweep(false, 14'000'000, 14'350'000);
    EXPECT_EQ(area.spectrum().frame(), controller.spectrum());
    EXPECT_EQ(area.spectrum().tunedFrequency(), 14'074'000);
    // On USB the passband is centred 1 500 Hz above the tuned frequency: 14 075 500 plus and minus
    // 1 350 gives these edges, and the 600 Hz filter below gives plus and minus 300 around the
    // same middle.
    EXPECT_EQ(area.spectrum().passband(), (FrequencyRange{14'074'150, 14'076'850}));
    EXPECT_EQ(area.ruler().lowerEdge(), 14'000'000);
    EXPECT_EQ(area.ruler().span(), 350'000);

    // A new filter width moves the passband; the frequency stays.
    link().push(radioFrame(0x1A, {0x03, 0x10})); // 600 Hz
    EXPECT_EQ(area.spectrum().passband(), (FrequencyRange{14'075'200, 14'075'800}));
}

// The operator turns the twin PBT watching where the filter then sits.
TEST_F(ScopeAreaTest, ThePassbandFollowsTheTwinPBT) {
    connectAndOpen();
    reportFrequency(14'074'000);
    link().push(radioFrame(0x04, {0x01, 0x01}));       // USB, filter 1
    link().push(radioFrame(0x1A, {0x03, 0x31}));       // 2 700 Hz: 14.074150 to 14.076850
    link().push(radioFrame(0x14, {0x07, 0x01, 0x28})); // inside centred
    link().push(radioFrame(0x14, {0x08, 0x00, 0x00})); // outside all the way down
    // With the outside control all the way down, the upper edge drops by 1 350 Hz, half the
    // filter's width, while the lower edge stays put. Centring it again restores the full 2 700
    // Hz.
    EXPECT_EQ(area.spectrum().passband(), (FrequencyRange{14'074'150, 14'075'500}));
    link().push(radioFrame(0x14, {0x08, 0x01, 0x28}));
    EXPECT_EQ(area.spectrum().passband(), (FrequencyRange{14'074'150, 14'076'850}));
}

TEST_F(ScopeAreaTest, TheScopeBarFloatsOverTheTopLeftCornerWhileThereIsASpectrum) {
    auto *bar = area.controls();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    connectAndOpen();
    EXPECT_FALSE(bar->isVisible());
    reportCentred();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), QPoint(ScopeArea::controlsMargin, ScopeArea::controlsMargin));
    // Drawn above the spectrum: the pointer over it reaches the bar, not the view.
    auto *under = area.childAt(bar->geometry().center());
    // childAt returns the deepest child at that point, which may be one of the bar's own controls,
    // so a descendant of the bar counts as well.
    EXPECT_TRUE(under == bar || bar->isAncestorOf(under));
    // After a disconnect the last spectrum stays, and so does the (disabled) bar.
    controller.disconnect();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isEnabled());
    // A new connection starts without a spectrum.
    controller.connect(settings);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ScopeAreaTest, TheViewsKeepTheirNamesForAssistiveTools) {
    EXPECT_EQ(area.spectrum().accessibleName(), QStringLiteral("Spectrum scope"));
    EXPECT_EQ(area.ruler().accessibleName(),
              QStringLiteral("Frequency ruler with amateur-band edges"));
    EXPECT_EQ(area.waterfall().accessibleName(), QStringLiteral("Waterfall"));
}

// ---- Repaints ------------------------------------------------------------------------------

struct RepaintCase {
    const char *name;
    std::function<void(ScopeAreaTest &)> change;
    // Whether each view has to repaint. The test checks both ways: a false here fails the case if
    // that view paints at all.
    bool spectrum, ruler, waterfall;
};

// Makes googletest print the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const RepaintCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeRepaints : public ScopeAreaTest, public ::testing::WithParamInterface<RepaintCase> {
public:
    // A new level, so that the processed trace differs from the last.
    void fixedSweep() { reportSweep(false, 14'000'000, 14'350'000, 100ms, 0x70); }
    void centredSweep(std::int64_t at) { reportSweep(true, at, halfSpan, 100ms, 0x70); }
    void frequency(std::int64_t hertz) { reportFrequency(hertz); }
    void push(const Bytes &frame) { link().push(frame); }
};

/// Lets every pending repaint happen.
TEST_P(ScopeRepaints, RepaintOnlyTheViewsWhoseDataChanged) {
    connectAndOpen();
    // The case's name does real work: the prefix "Centred" selects the sweep shown before the
    // change, so renaming a case can alter what it tests.
    const bool centred = std::string(GetParam().name).starts_with("Centred");
    reportFrequency(14'100'000);
    if (centred)
        reportSweep(true, centre, halfSpan);
    else
        reportSweep(false, 14'000'000, 14'350'000);
    // Flushes the repaints still owed to the setup before counting starts; otherwise they would be
    // counted as caused by the change.
    settle();
    PaintCounter paints{&area.spectrum(), &area.ruler(), &area.waterfall()};
    GetParam().change(*this);
    // Repaints are queued rather than done at once, so the event loop has to run before the counts
    // mean anything.
    settle();
    EXPECT_EQ(paints[&area.spectrum()] > 0, GetParam().spectrum);
    EXPECT_EQ(paints[&area.ruler()] > 0, GetParam().ruler);
    EXPECT_EQ(paints[&area.waterfall()] > 0, GetParam().waterfall);
}

// RepaintCase is declared before ScopeRepaints and so takes the base fixture. The downcast holds
// because these cases are run by ScopeRepaints tests, whose fixture is that type.
ScopeRepaints &repaints(ScopeAreaTest &t) {
    return static_cast<ScopeRepaints &>(t);
}

// A new frequency under fixed edges moves just the marker in the spectrum, while under a centred
// sweep it shifts all three pictures, here by 10 000 / 102 400 of the width. A sweep with
// unchanged edges brings a new trace and a new row but gives the ruler nothing to redraw. Meter
// and gain reports must not repaint any view.
INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopeRepaints,
    ::testing::Values(
        RepaintCase{"FixedSMeter",
                    [](ScopeAreaTest &t) {
                        repaints(t).push(radioFrame(0x15, {0x02, 0x01, 0x20}));
                    },
                    false, false, false},
        RepaintCase{"FixedAFGain",
                    [](ScopeAreaTest &t) {
                        repaints(t).push(radioFrame(0x14, {0x01, 0x01, 0x28}));
                    },
                    false, false, false},
        RepaintCase{"FixedFrequency", [](ScopeAreaTest &t) { repaints(t).frequency(14'200'000); },
                    true, false, false},
        RepaintCase{"FixedSweepWithTheSameEdges",
                    [](ScopeAreaTest &t) { repaints(t).fixedSweep(); }, true, false, true},
        RepaintCase{"CentredSMeter",
                    [](ScopeAreaTest &t) {
                        repaints(t).push(radioFrame(0x15, {0x02, 0x01, 0x20}));
                    },
                    false, false, false},
        RepaintCase{"CentredFrequency", [](ScopeAreaTest &t) { repaints(t).frequency(14'110'000); },
                    true, true, true},
        RepaintCase{"CentredSweepFollowingTheFrequency",
                    [](ScopeAreaTest &t) { repaints(t).centredSweep(14'100'000); }, true, false,
                    true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Arithmetic ----------------------------------------------------------------------------

// The assembler never publishes a sweep without width, but a frame built elsewhere may have
// one; the arithmetic must not divide by it.
TEST(ScopeTuning, AZeroSpanMovesNothingAndTunesToItsEdge) {
    // Both edges are 14 074 000, so the span is zero. Offsets must then come out as 0, and a
    // position on the view as the edge itself, instead of infinity or NaN.
    const SpectrumFrame frame{{0.5F, 0.5F}, 14'074'000, 14'074'000, false, true, std::nullopt};
    EXPECT_EQ(scope::spectrumDisplayOffset(frame, 14'100'000), 0.0);
    EXPECT_EQ(scope::waterfallDisplayOffset(frame, 14'074'000, 0, 14'100'000), 0.0);
    EXPECT_EQ(scope::frequencyAt(700, 1024, frame, 14'100'000), 14'074'000.0);
    EXPECT_EQ(scope::draggedFrequency(14'074'000, 0, 100, 1024, true), 14'074'000.0);
}

struct SnapCase {
    double hertz;
    std::int64_t step;
    std::int64_t snapped;
};

class Snapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(Snapping, LandsOnTheNearestStepWithHalvesAwayFromZero) {
    EXPECT_EQ(scope::snapped(GetParam().hertz, GetParam().step), GetParam().snapped);
}

INSTANTIATE_TEST_SUITE_P(
    ScopeTuning, Snapping,
    ::testing::Values(SnapCase{14'074'499.9, 1000, 14'074'000},
                      SnapCase{14'074'500, 1000, 14'075'000}, SnapCase{-1'500, 1000, -2'000},
                      SnapCase{7'000'049.5, 1, 7'000'050}, SnapCase{7'000'049.4, 0, 7'000'049},
                      SnapCase{7'000'049.4, -100, 7'000'049}, SnapCase{7'000'049.4, 2, 7'000'050},
                      SnapCase{469'999'950, 100, 470'000'000}),
    [](const auto &info) {
        // The step belongs in the name because 7 000 049.4 occurs with three different steps, and
        // googletest requires unique names.
        return testing::caseName(QString::number(info.param.hertz, 'f', 1).toStdString(), "step",
                                 std::to_string(info.param.step));
    });

} // namespace
} // namespace orvane::testing
