// The pointer over a bound scope area, on a controller whose radio is scripted: clicks, drags,
// the wheel and pinches, and what they ask of the radio.

#include "ScopeAreaFixture.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace orvane::testing {
namespace {

// ---- Click ---------------------------------------------------------------------------------

struct ClickCase {
    const char *name;
    ScopeAreaTest::View view;
    // Points from the left edge of the view, and it may lie outside: 1100 is taken as the right
    // edge (14'151'200 Hz) and -40 as the left edge (14'048'800 Hz).
    int x;
    // Tuning step in hertz. A step of 0 behaves like 1, and a half step rounds up: point 257 is
    // 14'074'500 Hz, which a step of 1000 turns into 14'075'000.
    std::int64_t step;
    std::int64_t expected;
    /// Tuned to before the click, moving the picture in centre mode.
    std::int64_t tunedTo = ScopeAreaTest::centre;
    // Chooses which sweep the radio reports: one centred on the tuned frequency, or one with fixed
    // edges that tuning does not move.
    bool isCentered = true;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name
// instead of a dump of its bytes. It must stay in the namespace of ClickCase.
void PrintTo(const ClickCase &c, std::ostream *out) {
    *out << c.name;
}

// ScopeAreaTest is already a fixture with the GoogleTest base class, so the parameter comes in
// through WithParamInterface; TestWithParam would add that base a second time.
class ScopeClick : public ScopeAreaTest, public ::testing::WithParamInterface<ClickCase> {};

// In centre mode the picture spans 51'200 Hz to each side of the tuning. Tuned to 14'125'600, a
// click at point 0 therefore gives 14'074'400; with fixed edges the same point stays 14'048'800
// whatever is tuned.
TEST_P(ScopeClick, TunesToTheFrequencyUnderThePointerSnappedToTheStep) {
    const auto &param = GetParam();
    settings.setTuningStepHz(param.step);
    connectAndOpen();
    reportFrequency(param.tunedTo);
    if (param.isCentered)
        reportCentred();
    else
        reportSweep(false, lower, lower + span);
    // Taken after the reports, so that frequencies sent while connecting do not count as the
    // click's.
    const auto before = sentSoFar();
    click(param.view, param.x);
    EXPECT_EQ(controller.state().frequency, param.expected);
    // Comparing the whole list also proves that press and release together send one frequency, not
    // one each.
    EXPECT_EQ(frequenciesSent(before), std::vector<std::int64_t>{param.expected});
}

using View = ScopeAreaTest::View;

// Each point is 100 Hz from 14 048 800 Hz at the left edge.
INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopeClick,
    ::testing::Values(
        ClickCase{"Middle", View::spectrum, 512, 1000, 14'100'000},
        ClickCase{"Quarter", View::spectrum, 256, 100, 14'074'400},
        ClickCase{"DownToTheStep", View::spectrum, 256, 1000, 14'074'000},
        ClickCase{"UpToTheStep", View::ruler, 258, 1000, 14'075'000},
        ClickCase{"HalfAwayFromZero", View::waterfall, 257, 1000, 14'075'000},
        ClickCase{"StepOneExact", View::waterfall, 257, 1, 14'074'500},
        ClickCase{"StepZeroIsOne", View::waterfall, 257, 0, 14'074'500},
        ClickCase{"StepTen", View::spectrum, 257, 10, 14'074'500},
        ClickCase{"LeftEdge", View::spectrum, 0, 1000, 14'049'000},
        ClickCase{"RightEdge", View::waterfall, 1023, 100, 14'151'100},
        ClickCase{"BeyondTheRight", View::waterfall, 1100, 100, 14'151'200},
        ClickCase{"BeyondTheLeft", View::ruler, -40, 100, 14'048'800},
        ClickCase{"TunedRightOfCentre", View::spectrum, 0, 100, 14'074'400, 14'125'600},
        ClickCase{"TunedLeftOfCentre", View::spectrum, 1023, 100, 14'125'500, 14'074'400},
        ClickCase{"FixedEdges", View::spectrum, 512, 100, 14'100'000, 14'000'000, false},
        ClickCase{"FixedEdgesIgnoreTheTuning", View::waterfall, 0, 100, 14'048'800, 14'140'000,
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

// A frequency is known but no sweep has been reported, so there are no edges from which to work
// out what lies under point 300.
TEST_F(ScopeAreaTest, AClickWithoutASpectrumTunesNowhere) {
    connectAndOpen();
    reportFrequency(14'074'000);
    const auto before = sentSoFar();
    click(View::waterfall, 300);
    EXPECT_EQ(controller.state().frequency, 14'074'000);
    EXPECT_TRUE(frequenciesSent(before).empty());
}

TEST_F(ScopeAreaTest, AShiftClickSetsTheTransmitFrequencyWhileSplitIsOn) {
    connectAndOpen();
    reportFrequency(centre);
    reportCentred();
    // Gives the controller its other frequency. The last five bytes are BCD with the lowest digits
    // first, so 00 00 10 14 00 reads 14'100'000, the centre that is expected to survive the first
    // click.
    link().push(radioFrame(0x25, {0x01, 0x00, 0x00, 0x10, 0x14, 0x00}));
    QTest::mouseClick(&view(View::spectrum), Qt::LeftButton, Qt::ShiftModifier,
                      at(View::spectrum, 768));
    // Point 768 is a quarter of the width right of the middle: 256 points of 100 Hz, so 14'125'600
    // Hz.
    EXPECT_EQ(controller.state().frequency, centre + halfSpan / 2) << "split off: it tunes";
    EXPECT_EQ(controller.state().otherFrequency, centre);

    // Turns split on. From here the same Shift click must change the other frequency instead of
    // the tuned one.
    link().push(radioFrame(0x0F, {0x01}));
    QTest::mouseClick(&view(View::spectrum), Qt::LeftButton, Qt::ShiftModifier,
                      at(View::spectrum, 128));
    // The view follows the tuning: 384 points (100 Hz each) left of the tuned frequency.
    EXPECT_EQ(controller.state().otherFrequency, centre + halfSpan / 2 - 38'400);
    EXPECT_EQ(controller.state().frequency, centre + halfSpan / 2) << "the receiver stays";
    // The middle of a centred view is the tuned frequency itself, so this click leaves the tuning
    // where it is and shows whether the other frequency is touched.
    click(View::spectrum, 512);
    EXPECT_EQ(controller.state().otherFrequency, centre + halfSpan / 2 - 38'400)
        << "a plain click tunes the receiver alone";
}

// There is no connectAndOpen() here. Click, drag and wheel are each tried, as each reaches the
// tuning by its own path.
TEST_F(ScopeAreaTest, PointerInputSendsNothingUntilConnected) {
    click(View::spectrum, 300);
    drag(View::spectrum, at(View::spectrum, 300), {{50, 0}});
    QWheelEvent wheel(QPointF(300, 100), area.mapToGlobal(QPointF(300, 100)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&area.spectrum(), &wheel);
    // Not even a link was created, so pointer input does not open a connection by itself either.
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(controller.state().frequency, std::nullopt);
}

// ---- Drag ----------------------------------------------------------------------------------

struct DragCase {
    const char *name;
    // Decides the direction: the same drag to the right lowers the frequency in centre mode and
    // raises it in fixed mode.
    bool isCentered;
    /// Offsets from the press, in order; the release is at the last.
    std::vector<QPoint> through;
    // The tuning after the release, in hertz. It follows from the last offset alone: through 200
    // and then -50 points in fixed mode ends 5 kHz below the start.
    std::int64_t expected;
};

void PrintTo(const DragCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeDrag : public ScopeAreaTest, public ::testing::WithParamInterface<DragCase> {};

// One point is 100 Hz, so 100 points move the tuning by 10 kHz from 14'100'000. The press at point
// 312 keeps the results apart: a drag wrongly taken for a click would end at 14'080'000.
TEST_P(ScopeDrag, MovesTheTuningByTheDraggedFractionOfTheSpanAndIsNoClick) {
    const auto &param = GetParam();
    settings.setTuningStepHz(100);
    connectAndOpen();
    reportFrequency(centre);
    if (param.isCentered)
        reportCentred();
    else
        reportSweep(false, lower, lower + span);
    // Pressed at 14 080 000 Hz: a click there would tune there.
    drag(View::spectrum, at(View::spectrum, 312), param.through);
    EXPECT_EQ(controller.state().frequency, param.expected);
}

// The threshold is the straight-line distance: (2, 2) is about 2.8 points and still a click,
// though its two parts add up to 4. Once passed, it stays passed: going out 20 points and back to
// 0 ends at the starting frequency and does not tune to the pressed point.
INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopeDrag,
    ::testing::Values(
        // Centre mode: the spectrum moves with the pointer, so the frequency goes the other way.
        DragCase{"CentredRight", true, {{100, 0}}, 14'090'000},
        DragCase{"CentredLeft", true, {{-100, 0}}, 14'110'000},
        // Fixed mode: the marker follows the pointer.
        DragCase{"FixedRight", false, {{100, 0}}, 14'110'000},
        DragCase{"FixedLeft", false, {{-100, 0}}, 14'090'000},
        // The start is taken once: the radio following each step does not add up.
        DragCase{"CentredInSteps", true, {{10, 0}, {40, 0}, {70, 0}, {100, 0}}, 14'090'000},
        DragCase{"FixedThereAndBack", false, {{200, 0}, {-50, 0}}, 14'095'000},
        DragCase{"CentredIntoTheWaterfall", true, {{100, 300}}, 14'090'000},
        // The threshold: three points in any direction make a drag, less is still a click.
        DragCase{"ThreePointsIsADrag", false, {{3, 0}}, 14'100'300},
        DragCase{"TwoPointsIsAClick", false, {{2, 0}}, 14'080'000},
        DragCase{"DiagonalBelowThreeIsAClick", false, {{2, 2}}, 14'080'000},
        DragCase{"StraightDownIsADragThatStays", true, {{0, 5}}, 14'100'000},
        DragCase{"OutAndBackIsNoClick", false, {{20, 0}, {0, 0}}, 14'100'000}),
    [](const auto &info) { return std::string(info.param.name); });

// The shift is measured from the press and then rounded, so small moves neither get lost nor add
// up their rounding errors.
TEST_F(ScopeAreaTest, ADragSnapsEachStepToTheTuningStep) {
    settings.setTuningStepHz(1000);
    connectAndOpen();
    reportFrequency(centre);
    reportCentred();
    const auto before = sentSoFar();
    auto &spectrum = area.spectrum();
    // Both positions that follow are at least three points from this one, so each counts as part
    // of a drag.
    QTest::mousePress(&spectrum, Qt::LeftButton, {}, at(View::spectrum, 500));
    QTest::mouseMove(&spectrum, at(View::spectrum, 506)); // 600 Hz: rounds to 1 kHz
    EXPECT_EQ(controller.state().frequency, centre - 1000);
    QTest::mouseMove(&spectrum, at(View::spectrum, 504)); // 400 Hz: back on the start
    EXPECT_EQ(controller.state().frequency, centre);
    QTest::mouseRelease(&spectrum, Qt::LeftButton, {}, at(View::spectrum, 504));
    // The radio must be told about the way back as well; checking the state alone would not show
    // that the last frequency sent was the start.
    EXPECT_EQ(frequenciesSent(before).back(), centre);
}

// Without a sweep there is no span, and so nothing to turn 50 or 100 points into hertz; the known
// frequency must stay as it is.
TEST_F(ScopeAreaTest, ADragWithoutASpectrumOrFrequencyTunesNowhere) {
    connectAndOpen();
    reportFrequency(centre);
    drag(View::spectrum, at(View::spectrum, 300), {{50, 0}, {100, 0}});
    EXPECT_EQ(controller.state().frequency, centre);
}

// The closed hand appears when the drag threshold is passed, not at the press, so a plain click
// does not make the cursor flicker.
TEST_F(ScopeAreaTest, TheHandClosesOnlyDuringADrag) {
    connectAndOpen();
    reportFrequency(centre);
    reportCentred();
    for (auto *view :
         std::initializer_list<QWidget *>{&area.spectrum(), &area.ruler(), &area.waterfall()})
        EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    auto &waterfall = area.waterfall();
    QTest::mousePress(&waterfall, Qt::LeftButton, {}, at(View::waterfall, 300));
    QTest::mouseMove(&waterfall, at(View::waterfall, 301));
    EXPECT_EQ(waterfall.cursor().shape(), Qt::OpenHandCursor) << "not yet a drag";
    QTest::mouseMove(&waterfall, at(View::waterfall, 320));
    EXPECT_EQ(waterfall.cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(&waterfall, Qt::LeftButton, {}, at(View::waterfall, 320));
    EXPECT_EQ(waterfall.cursor().shape(), Qt::OpenHandCursor);
}

// ---- Wheel ---------------------------------------------------------------------------------

struct WheelTurn {
    // Qt's angle delta in eighths of a degree; 120 is one notch of an ordinary wheel. The y part
    // is the wheel itself, the x part a tilt or a sideways swipe.
    QPoint angle;
    // Qt's pixel delta, which touchpads report. It stays null for a wheel; when set, it is counted
    // in place of the angle.
    QPoint pixels = {};
    // Set when the system reverses scrolling. It turns the sign round again, so an angle of -120
    // with this flag tunes up.
    bool inverted = false;
};

struct WheelCase {
    const char *name;
    std::vector<WheelTurn> turns;
    std::int64_t expected;
    // The frequency before the first turn. From one off the step, a notch goes to the next
    // multiple in its direction: 14'074'050 goes up to 14'074'100, not to 14'074'150.
    std::int64_t from = 14'074'000;
};

void PrintTo(const WheelCase &c, std::ostream *out) {
    *out << c.name;
}

/// Turns the wheel over the waterfall.
void turn(QWidget &target, const WheelTurn &turn, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF position(400, 60);
    // The constructor takes the pixel delta before the angle delta, the reverse of their order in
    // WheelTurn. Both are QPoint, so a swap would compile unnoticed.
    QWheelEvent event(position, target.mapToGlobal(position), turn.pixels, turn.angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, turn.inverted);
    // sendEvent() delivers at once, so the caller can check the result without running the event
    // loop.
    QApplication::sendEvent(&target, &event);
}

class ScopeWheel : public ScopeAreaTest, public ::testing::WithParamInterface<WheelCase> {};

// The turns go one by one to the same area, so whatever is short of a notch must be kept between
// events for the fine wheel cases to add up.
TEST_P(ScopeWheel, TunesOneStepPerNotch) {
    settings.setTuningStepHz(100);
    connectAndOpen();
    reportFrequency(GetParam().from);
    reportCentred();
    for (const auto &t : GetParam().turns)
        turn(area.waterfall(), t);
    EXPECT_EQ(controller.state().frequency, GetParam().expected);
}

// On a reversal the remainder is dropped: 90 then -120 is one step down, where a running sum of
// -30 would give none. For touchpads 20 pixels give no step, 50 give two and 72 give three, so a
// step needs more than 20 and at most 24 pixels. Tilting has the opposite sign to turning: an x of
// -120 tunes up.
INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopeWheel,
    ::testing::Values(
        WheelCase{"NotchUp", {{{0, 120}}}, 14'074'100},
        WheelCase{"NotchDown", {{{0, -120}}}, 14'073'900},
        WheelCase{"TwoNotchesAtOnce", {{{0, 240}}}, 14'074'200},
        WheelCase{"ThreeNotches", {{{0, 120}}, {{0, 120}}, {{0, 120}}}, 14'074'300},
        WheelCase{"FineWheelAddsUp", {{{0, 30}}, {{0, 30}}, {{0, 30}}, {{0, 30}}}, 14'074'100},
        WheelCase{"FineWheelShortOfANotch", {{{0, 40}}, {{0, 40}}}, 14'074'000},
        WheelCase{"TiltRight", {{{-120, 0}}}, 14'074'100},
        WheelCase{"TiltLeft", {{{120, 0}}}, 14'073'900},
        WheelCase{"NaturalScrolling", {{{0, -120}, {}, true}}, 14'074'100},
        WheelCase{"ReversalStartsAfresh", {{{0, 90}}, {{0, -120}}}, 14'073'900},
        WheelCase{"OffTheStepUp", {{{0, 120}}}, 14'074'100, 14'074'050},
        WheelCase{"OffTheStepDown", {{{0, -120}}}, 14'074'000, 14'074'050},
        // A touchpad: pixels count, not the angle Qt makes up from them.
        WheelCase{"TouchpadAddsUp",
                  {{{0, 40}, {0, 10}},
                   {{0, 40}, {0, 10}},
                   {{0, 40}, {0, 10}},
                   {{0, 40}, {0, 10}},
                   {{0, 40}, {0, 10}}},
                  14'074'200},
        WheelCase{"TouchpadShortOfAStep", {{{0, 80}, {0, 20}}}, 14'074'000},
        WheelCase{"TouchpadSwipeRight", {{{-360, 0}, {-72, 0}}}, 14'074'300},
        WheelCase{"TouchpadReversal", {{{0, 80}, {0, 20}}, {{0, -120}, {0, -30}}}, 14'073'900}),
    [](const auto &info) { return std::string(info.param.name); });

struct ZoomWheelCase {
    const char *name;
    std::vector<WheelTurn> turns;
    /// The half-span asked for, from a ±25 kHz scope; none for no request.
    std::optional<std::int64_t> halfSpan;
};

void PrintTo(const ZoomWheelCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeZoomWheel : public ScopeAreaTest, public ::testing::WithParamInterface<ZoomWheelCase> {};

/// The half-spans the controller asked the radio for since `from`.
std::vector<std::int64_t> spansAsked(const ScriptedLink &radio, std::size_t from) {
    std::vector<std::int64_t> result;
    // Starting at the caller's earlier count leaves out the frames sent while connecting.
    for (auto i = from; i < radio.sent.size(); ++i) {
        const auto &payload = radio.sent[i].frame.payload;
        // The length is part of the test, so a frame of this kind that carries no span value is
        // passed over. The first two payload bytes are skipped and the remaining five are the
        // half-span in BCD.
        if (radio.sent[i].frame.command == 0x27 && payload.size() == 7 && payload[0] == 0x15)
            result.push_back(decodeBCDLittleEndian(ByteView(payload).subspan(2)));
    }
    return result;
}

TEST_P(ScopeZoomWheel, ZoomsOneSpanPerNotchWithCtrlHeldAndLeavesTheTuning) {
    connectAndOpen();
    reportFrequency(14'074'000);
    // With true the two numbers are the centre and the half-span; with false, as in the click
    // tests, they are the lower and upper edges.
    reportSweep(true, 14'074'000, 25'000);
    const auto before = sentSoFar();
    for (const auto &t : GetParam().turns)
        turn(area.waterfall(), t, Qt::ControlModifier);
    // One request or none is expected, so a notch that asked for two spans in a row would fail as
    // well.
    EXPECT_EQ(spansAsked(link(), before), GetParam().halfSpan
                                              ? std::vector<std::int64_t>{*GetParam().halfSpan}
                                              : std::vector<std::int64_t>{});
    EXPECT_EQ(controller.state().frequency, 14'074'000);
}

// From ±25 kHz one zoom leads to ±10 or ±50 kHz. A touchpad needs far more movement to zoom than
// to tune: 100 pixels do nothing and 120 zoom once, although the angle of 480 sent with them would
// be four notches.
INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopeZoomWheel,
    ::testing::Values(ZoomWheelCase{"NotchUpZoomsIn", {{{0, 120}}}, 10'000},
                      ZoomWheelCase{"NotchDownZoomsOut", {{{0, -120}}}, 50'000},
                      ZoomWheelCase{"HalfANotch", {{{0, 60}}}, std::nullopt},
                      ZoomWheelCase{"TouchpadShortOfAZoom", {{{0, 400}, {0, 100}}}, std::nullopt},
                      ZoomWheelCase{"TouchpadZoomsIn", {{{0, 480}, {0, 120}}}, 10'000}),
    [](const auto &info) { return std::string(info.param.name); });

// The two turns are 90 and 60, together 150 and so more than a notch. If tuning and zooming shared
// one remainder, the second turn would zoom.
TEST_F(ScopeAreaTest, ALeftOverTuningTurnDoesNotCountTowardsAZoom) {
    connectAndOpen();
    reportFrequency(14'074'000);
    reportSweep(true, 14'074'000, 25'000);
    const auto before = sentSoFar();
    auto send = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), area.mapToGlobal(QPointF(10, 10)), {}, angle,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&area.spectrum(), &event);
    };
    send({0, 90}, Qt::NoModifier);
    send({0, 60}, Qt::ControlModifier);
    EXPECT_TRUE(spansAsked(link(), before).empty());
    EXPECT_EQ(controller.state().frequency, 14'074'000);
}

// ---- Pinch ---------------------------------------------------------------------------------

struct PinchCase {
    const char *name;
    /// The changes of magnification the touchpad reports, one event each.
    std::vector<double> changes;
    // The half-span asked for in hertz, or none when the pinch stays between the two thresholds.
    std::optional<std::int64_t> halfSpan;
    // False leaves out the begin event; the changes must still count when the end arrives.
    bool begins = true;
};

void PrintTo(const PinchCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopePinch : public ScopeAreaTest, public ::testing::WithParamInterface<PinchCase> {
protected:
    // For a zoom gesture the value is the change in magnification since the last event, not the
    // total. Begin and end carry none, hence the default.
    void gesture(Qt::NativeGestureType type, double value = 0.0) {
        auto &target = area.spectrum();
        const QPointF position(300, 100);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, position,
                                  position, target.mapToGlobal(position), value, {});
        QApplication::sendEvent(&target, &event);
    }
};

TEST_P(ScopePinch, ZoomsOnceTheGestureEndsBeyondTheThresholds) {
    connectAndOpen();
    reportSweep(true, 14'074'000, 25'000);
    const auto before = sentSoFar();
    if (GetParam().begins)
        gesture(Qt::BeginNativeGesture);
    for (const auto change : GetParam().changes)
        gesture(Qt::ZoomNativeGesture, change);
    // The changes are only gathered while the fingers move. Asking the radio at this point could
    // change the span several times in one pinch.
    EXPECT_TRUE(spansAsked(link(), before).empty()) << "nothing before the gesture ends";
    gesture(Qt::EndNativeGesture);
    EXPECT_EQ(spansAsked(link(), before), GetParam().halfSpan
                                              ? std::vector<std::int64_t>{*GetParam().halfSpan}
                                              : std::vector<std::int64_t>{});
    // A second end without a gesture does nothing.
    gesture(Qt::EndNativeGesture);
    // The count must stay the same after the second end, which fails if the gathered magnification
    // is not cleared by the first.
    EXPECT_EQ(spansAsked(link(), before).size(), GetParam().halfSpan ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    ScopeArea, ScopePinch,
    ::testing::Values(PinchCase{"Spread", {0.1, 0.1}, 10'000},
                      PinchCase{"JustAboveTheZoomIn", {0.08, 0.08}, 10'000},
                      PinchCase{"JustBelowTheZoomIn", {0.07, 0.07}, std::nullopt},
                      PinchCase{"Squeeze", {-0.1, -0.1}, 50'000},
                      PinchCase{"JustBelowTheZoomOut", {-0.07, -0.07}, 50'000},
                      PinchCase{"JustAboveTheZoomOut", {-0.06, -0.06}, std::nullopt},
                      PinchCase{"OutAndBack", {0.3, -0.3}, std::nullopt},
                      PinchCase{"NoChange", {}, std::nullopt},
                      PinchCase{"WithoutABegin", {0.2}, 10'000, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Each pinch of 0.1 is too small by itself, but two such changes within one gesture do zoom. A
// magnification carried over from the first pinch would therefore show as a request.
TEST_F(ScopeAreaTest, APinchStartsAfreshAfterTheLastEnded) {
    connectAndOpen();
    reportSweep(true, 14'074'000, 25'000);
    const auto before = sentSoFar();
    auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, {}, {}, {},
                                  value, {});
        QApplication::sendEvent(&area.waterfall(), &event);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.1);
    gesture(Qt::EndNativeGesture, 0);
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.1);
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_TRUE(spansAsked(link(), before).empty());
}

struct TouchPinchCase {
    const char *name;
    /// Distance between the two fingers at the start and at the end, points.
    int from;
    // What matters is the ratio to the starting distance: 100 to 200 doubles it, 200 to 100 halves
    // it, and 200 to 210 is just 1.05.
    int to;
    std::optional<std::int64_t> halfSpan;
};

void PrintTo(const TouchPinchCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeTouchPinch : public ScopeAreaTest,
                        public ::testing::WithParamInterface<TouchPinchCase> {};

// A touch screen: Qt's own recognizer turns the fingers into a pinch gesture.
TEST_P(ScopeTouchPinch, ZoomsOnceTheFingersLiftBeyondTheThresholds) {
    connectAndOpen();
    reportFrequency(14'074'000);
    reportSweep(true, 14'074'000, 25'000);
    const auto before = sentSoFar();
    // Static, so that the cases of this test share one registered touch device instead of adding
    // another each time.
    static QPointingDevice *const screen = QTest::createTouchDevice();
    auto &target = area.waterfall();
    const QPoint middle(500, target.height() / 2);
    const auto fingers = [&](int distance) {
        return std::pair{middle - QPoint(distance / 2, 0), middle + QPoint(distance / 2, 0)};
    };
    auto [left, right] = fingers(GetParam().from);
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // both fingers go down in a single event.
    QTest::touchEvent(&target, screen).press(0, left).press(1, right);
    constexpr int moves = 8;
    for (int i = 1; i <= moves; ++i) {
        // Multiplying before dividing keeps the integer steps even and makes the last one land
        // exactly on the final distance; 100 / 8 taken first would stop at 196.
        std::tie(left, right) =
            fingers(GetParam().from + (GetParam().to - GetParam().from) * i / moves);
        QTest::touchEvent(&target, screen).move(0, left).move(1, right);
    }
    EXPECT_TRUE(spansAsked(link(), before).empty()) << "nothing before the fingers lift";
    QTest::touchEvent(&target, screen).release(0, left).release(1, right);
    EXPECT_EQ(spansAsked(link(), before), GetParam().halfSpan
                                              ? std::vector<std::int64_t>{*GetParam().halfSpan}
                                              : std::vector<std::int64_t>{});
    // Qt can turn the first touch point into mouse events. In a spread that finger travels 50
    // points, well beyond the drag threshold, so a pinch has to keep it from tuning.
    EXPECT_EQ(controller.state().frequency, 14'074'000) << "the first finger drags nothing";
}

INSTANTIATE_TEST_SUITE_P(ScopeArea, ScopeTouchPinch,
                         ::testing::Values(TouchPinchCase{"Spread", 100, 200, 10'000},
                                           TouchPinchCase{"Squeeze", 200, 100, 50'000},
                                           TouchPinchCase{"Slight", 200, 210, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

// No mouse event is sent here: the tap has to reach the same tuning as a click through the touch
// events alone.
TEST_F(ScopeAreaTest, ATapOnATouchScreenTunesLikeAClick) {
    settings.setTuningStepHz(100);
    connectAndOpen();
    reportFrequency(centre);
    reportCentred();
    static QPointingDevice *const screen = QTest::createTouchDevice();
    auto &target = area.waterfall();
    const QPoint point(256, target.height() / 2);
    QTest::touchEvent(&target, screen).press(0, point);
    QTest::touchEvent(&target, screen).release(0, point);
    // Point 256 of 1024 is a quarter of the span above the lower edge, 14'074'400 Hz.
    EXPECT_EQ(controller.state().frequency, lower + span / 4);
}

// ---- A scope without width ----------------------------------------------------------------

TEST_F(ScopeAreaTest, AZeroWidthAreaStillTunes) {
    settings.setTuningStepHz(100);
    connectAndOpen();
    reportFrequency(centre);
    reportCentred();
    // The minimum has to go first, since a widget cannot be resized below it.
    area.setMinimumWidth(0);
    area.resize(0, area.height());
    settle();
    // Fatal on purpose: with any width left, the checks below would not exercise the zero-width
    // case.
    ASSERT_EQ(area.width(), 0);
    // The views are empty too, so the events are sent to them directly.
    auto send = [&](QEvent::Type type, QPointF position) {
        // The last button argument is the set still held: the left one for press and move, none
        // once it is released.
        QMouseEvent event(type, position, area.spectrum().mapToGlobal(position), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&area.spectrum(), &event);
    };
    send(QEvent::MouseButtonPress, {0, 10});
    send(QEvent::MouseButtonRelease, {0, 10});
    // With no width to divide by, the click is taken at the left edge. The tuning is then the old
    // lower edge, which is where the drag below starts.
    EXPECT_EQ(controller.state().frequency, lower);
    send(QEvent::MouseButtonPress, {0, 10});
    send(QEvent::MouseMove, {10, 10});
    send(QEvent::MouseButtonRelease, {10, 10});
    // Ten points over a width counted as 1 are ten whole spans, and centre mode moves against the
    // pointer: 14'048'800 - 10 * 102'400 = 13'024'800 Hz.
    EXPECT_EQ(controller.state().frequency, lower - 10 * span) << "a width of 1 point";
    settle();
}

} // namespace
} // namespace orvane::testing
