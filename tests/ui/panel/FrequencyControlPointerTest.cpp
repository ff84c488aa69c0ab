// The digits under the pointer and the keys: clicks, drags and the wheel through real events on
// the shown control, each ending in a request to the controller.

#include "FrequencyControlFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace orvane::testing {
namespace {

// One click: `place` is the power of ten of the digit, counted from 0 at the hertz end, and
// `upper` picks the half of it that is hit. `asked` is both the frequency held afterwards and the
// one request sent. With place 7 and the upper half, 14'074'000 gains 10'000'000 and becomes
// 24'074'000.
struct ClickCase {
    const char *name;
    int place;
    bool upper;
    std::int64_t asked;
};

// GoogleTest finds this overload through the type's namespace and prints the name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ClickCase &c, std::ostream *out) {
    *out << c.name;
}

class DigitClick : public FrequencyControlTest, public ::testing::WithParamInterface<ClickCase> {};

// The count of what was sent is taken before the click, so the opening traffic stays out of the
// comparison. Comparing the whole list also fails if one click sends two requests.
TEST_P(DigitClick, StepsTheDigitUpAboveItsMiddleAndDownBelow) {
    const auto &c = GetParam();
    const auto from = sentSoFar();
    click(c.place, c.upper);
    EXPECT_EQ(frequency(), c.asked);
    EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{c.asked});
}

// The downward cases borrow from higher digits, so a step is arithmetic on the whole number and
// not a change of one figure: place 2 shows 0, and 14'074'000 less 100 is 14'073'900.
INSTANTIATE_TEST_SUITE_P(Places, DigitClick,
                         ::testing::Values(ClickCase{"TenMegahertzUp", 7, true, 24'074'000},
                                           ClickCase{"TenMegahertzDown", 7, false, 4'074'000},
                                           ClickCase{"MegahertzDown", 6, false, 13'074'000},
                                           ClickCase{"KilohertzUp", 3, true, 14'075'000},
                                           ClickCase{"HundredHertzDown", 2, false, 14'073'900},
                                           ClickCase{"HertzUp", 0, true, 14'074'001},
                                           ClickCase{"HertzDown", 0, false, 14'073'999}),
                         [](const auto &info) { return std::string(info.param.name); });

// 70'000'000 plus the 10'000'000 of place 7 would be 80'000'000; the result is held at the top of
// the model's range instead of the step being dropped.
TEST_F(FrequencyControlTest, AStepBeyondTheModelIsHeldByTheController) {
    reportFrequency(70'000'000);
    click(7, true);
    EXPECT_EQ(frequency(), 74'800'000);
}

// The point between two digit groups must neither tune on a click nor count as a hovered place.
TEST_F(FrequencyControlTest, ASeparatorIsNoDigit) {
    QTest::mouseClick(&display(), Qt::LeftButton, {}, onSeparatorBefore(2));
    EXPECT_EQ(frequency(), tuned);
    QTest::mouseMove(&display(), onSeparatorBefore(2));
    EXPECT_EQ(display().hoveredPlace(), std::nullopt);
}

// Each offset is the pointer's vertical distance in points from where the button went down, not
// from the move before it; negative is upward.
struct DragCase {
    const char *name;
    int place;
    std::vector<int> offsets;
    /// Every frequency asked for during the drag, in order.
    std::vector<std::int64_t> asked;
};

void PrintTo(const DragCase &c, std::ostream *out) {
    *out << c.name;
}

class DigitDrag : public FrequencyControlTest, public ::testing::WithParamInterface<DragCase> {};

// Listens to the controller's state while the whole drag runs, which catches the steps in between
// that a look at the final frequency would miss.
TEST_P(DigitDrag, StepsOncePerTwelvePointsFromWhereItBegan) {
    const auto &c = GetParam();
    std::vector<std::int64_t> asked;
    QObject::connect(&controller, &RadioController::stateChanged, &window,
                     [&](RadioStateFields fields) {
                         // Other fields change through the same signal, so they are filtered out.
                         // The dereference relies on the frequency being known throughout the
                         // drag.
                         if (fields.contains(RadioStateField::frequency))
                             asked.push_back(*frequency());
                     });
    drag(c.place, c.offsets);
    // Asking for the frequency the state already holds changes nothing there, so the list holds
    // the changes; the last request is what the radio is sent.
    EXPECT_EQ(asked, c.asked);
    // The start frequency exists only while a drag is under way; the release has to clear it, or
    // the next drag would measure from an old value.
    EXPECT_EQ(display().dragStartFrequency(), std::nullopt);
}

// Steps are the offset divided by twelve, cut toward zero. At 25 points down that is 2, so
// 14'072'000. Going back from -24 to -6 gives 0 steps and returns to the start, 14'074'000,
// because the offset is not added to earlier ones. Three points stay under the threshold of a
// drag, so the release counts as a click and steps once.
INSTANTIATE_TEST_SUITE_P(
    Movements, DigitDrag,
    ::testing::Values(
        DragCase{"BelowTheThresholdIsAClick", 3, {-3}, {14'075'000}},
        DragCase{"ElevenPointsUpReSendTheStart", 3, {-5, -11}, {}},
        DragCase{"TwelvePointsUpAddOneKilohertz", 3, {-5, -12}, {14'075'000}},
        DragCase{"TwentyFivePointsDownSubtractTwo", 3, {5, 12, 25}, {14'073'000, 14'072'000}},
        DragCase{"BackToTheStart", 2, {-12, -24, -6}, {14'074'100, 14'074'200, 14'074'000}},
        DragCase{"MegahertzDigit", 6, {-36}, {17'074'000}}),
    [](const auto &info) { return std::string(info.param.name); });

// Five points are enough to begin a drag but give 0 steps, as do eleven, so the request is the
// start frequency itself. The state does not change, which is why this looks at the frames sent
// and not at the state.
TEST_F(FrequencyControlTest, ADragThatStaysWithinElevenPointsReSendsTheStartFrequency) {
    const auto from = sentSoFar();
    drag(3, {-5, -11});
    // Each move goes as a change: the first at once, the latest at the window's end.
    EXPECT_EQ(frequenciesSent(from), (std::vector<std::int64_t>{tuned, tuned}));
}

TEST_F(FrequencyControlTest, ADragIsMeasuredFromItsStartNotFromTheLastStep) {
    // Were each move added to the last, the radio's own report in between would be doubled.
    const auto from = on(3, true);
    // Press, moves and release are sent one by one here so that the state can be looked at between
    // them.
    QTest::mousePress(&display(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&display(), from + QPoint(0, -12));
    EXPECT_EQ(frequency(), 14'075'000);
    // 13 points are still one step from the start. Counting from the last step would add another
    // kilohertz here.
    QTest::mouseMove(&display(), from + QPoint(0, -13));
    EXPECT_EQ(frequency(), 14'075'000);
    QTest::mouseMove(&display(), from + QPoint(0, -24));
    EXPECT_EQ(frequency(), 14'076'000);
    // The start stays at the frequency held when the button went down, although the state has
    // moved on by two steps.
    EXPECT_EQ(display().dragStartFrequency(), tuned);
    QTest::mouseRelease(&display(), Qt::LeftButton, {}, from + QPoint(0, -24));
    EXPECT_EQ(display().dragStartFrequency(), std::nullopt);
}

// The four moves ask for 14'074'100, 200, 300 and 400. The first goes out at once, the two in the
// middle are replaced while the window runs, and the last goes out at its end, so the radio ends
// on the frequency the operator let go at.
TEST_F(FrequencyControlTest, ADragSendsItsFirstStepAtOnceAndOnlyTheLatestOfTheWindowAfter) {
    const auto from = sentSoFar();
    drag(2, {-12, -24, -36, -48});
    EXPECT_EQ(frequenciesSent(from), (std::vector<std::int64_t>{14'074'100, 14'074'400}));
}

// The two lists are read side by side, one entry of each per event. Pixel deltas are what a
// trackpad gives, in points; angle deltas are in Qt's eighths of a degree, 120 to a notch of a
// wheel.
struct WheelCase {
    const char *name;
    int place;
    std::vector<QPoint> pixelDeltas;
    std::vector<QPoint> angleDeltas;
    std::int64_t asked;
};

void PrintTo(const WheelCase &c, std::ostream *out) {
    *out << c.name;
}

class DigitWheel : public FrequencyControlTest, public ::testing::WithParamInterface<WheelCase> {};

// The events land on the digit, so each must be accepted, even one that gives no step yet.
TEST_P(DigitWheel, StepsTheDigitUnderThePointer) {
    const auto &c = GetParam();
    hover(c.place);
    // Runs to the longer list; past the end of the shorter one a null point is sent, which in Qt
    // means that the event carries no such delta.
    for (std::size_t i = 0; i < std::max(c.pixelDeltas.size(), c.angleDeltas.size()); ++i) {
        const auto pixel = i < c.pixelDeltas.size() ? c.pixelDeltas[i] : QPoint();
        const auto angle = i < c.angleDeltas.size() ? c.angleDeltas[i] : QPoint();
        EXPECT_TRUE(wheel(on(c.place, true), pixel, angle)) << i;
    }
    EXPECT_EQ(frequency(), c.asked);
}

// 360 in one event is three notches, so place 4 adds 30'000. Trackpad points step at twelve: -30
// is two steps down with the rest kept, giving 14'073'998. Eleven points, or the 88 of 120 that
// come with them, are short of a step. Horizontal movement does not count.
INSTANTIATE_TEST_SUITE_P(
    Deltas, DigitWheel,
    ::testing::Values(WheelCase{"ANotchUp", 3, {}, {{0, 120}}, 14'075'000},
                      WheelCase{"TwoNotchesDown", 2, {}, {{0, -120}, {0, -120}}, 14'073'800},
                      WheelCase{"ThreeNotchesInOneEvent", 4, {}, {{0, 360}}, 14'104'000},
                      WheelCase{"HalfNotchesAddUp", 3, {}, {{0, 60}, {0, 60}}, 14'075'000},
                      WheelCase{"ElevenTrackpadPointsWait", 3, {{0, 11}}, {{0, 88}}, tuned},
                      WheelCase{
                          "ThirteenTrackpadPointsStepOnce", 3, {{0, 11}, {0, 2}}, {}, 14'075'000},
                      WheelCase{"TrackpadDown", 0, {{0, -30}}, {}, 14'073'998},
                      WheelCase{"SidewaysIsNothing", 3, {}, {{120, 0}}, tuned}),
    [](const auto &info) { return std::string(info.param.name); });

// 11 and 2 make 13: one step, with one point kept. That one and the next 11 make exactly 12, the
// second step. Dropping the remainder at a step would lose slow scrolling.
TEST_F(FrequencyControlTest, TheTrackpadRemainderWaitsForTheNextScroll) {
    hover(3);
    wheel(on(3, true), {0, 11}, {});
    EXPECT_EQ(frequency(), tuned);
    wheel(on(3, true), {0, 2}, {});
    EXPECT_EQ(frequency(), 14'075'000);
    // One point is left: eleven more make the next step.
    wheel(on(3, true), {0, 11}, {});
    EXPECT_EQ(frequency(), 14'076'000);
}

// An ignored wheel event goes on to the widgets below the pointer's (Qt does that for events from
// the window system), so the scope or a scroll area around the panel gets it.
TEST_F(FrequencyControlTest, AScrollOffTheDigitsPassesOnAndForgetsTheRemainder) {
    hover(3);
    wheel(on(3, true), {0, 11}, {});
    // With the 11 points kept from before, these would make 22 and so a step, but there is no
    // digit here to take it. The event is refused and the kept points are dropped.
    EXPECT_FALSE(wheel(onSeparatorBefore(2), {0, 11}, {}));
    // Back on the digit, the 11 points from before are gone: 2 more give nothing.
    wheel(on(3, true), {0, 2}, {});
    EXPECT_EQ(frequency(), tuned);
}

// The state keeps its last frequency after the disconnect, so it is the lost connection and not an
// unknown frequency that must stop hover, wheel, click, drag and typing alike.
TEST_F(FrequencyControlTest, NothingTunesWhileDisconnected) {
    controller.disconnect();
    settle();
    hover(3);
    EXPECT_EQ(display().hoveredPlace(), std::nullopt);
    EXPECT_FALSE(wheel(on(3, true), {}, {0, 120}));
    click(3, true);
    drag(3, {-24});
    // A digit key would otherwise open the entry field.
    QTest::keyClick(&display(), Qt::Key_7);
    EXPECT_FALSE(control->isEditing());
    EXPECT_FALSE(control->editAction().isEnabled());
    EXPECT_EQ(frequency(), tuned);
}

// Unlike the disconnected case the radio is connected here, but there is no number to step, so no
// cell of the display has a place.
TEST_F(FrequencyControlTest, AStateWithoutAFrequencyShowsDashesAndOffersNoDigit) {
    // A fresh connection knows no frequency until the radio answers.
    controller.disconnect();
    connectAndOpen();
    settle();
    EXPECT_EQ(display().text(), QStringLiteral("--.---.---"));
    EXPECT_FALSE(display().isInteractive());
    for (const auto &cell : display().digits().cells())
        EXPECT_EQ(cell.place, std::nullopt);
    // The middle of the control lies on the dashes, so it is the lack of a place, not a miss, that
    // leaves the pointer events without effect.
    const QPoint middle(display().width() / 2, display().height() / 2);
    QTest::mouseMove(&display(), middle);
    EXPECT_EQ(display().hoveredPlace(), std::nullopt);
    QTest::mouseClick(&display(), Qt::LeftButton, {}, middle);
    EXPECT_FALSE(wheel(middle, {}, {0, 120}));
    EXPECT_EQ(frequency(), std::nullopt);
}

TEST_F(FrequencyControlTest, HoverLightsTheDigitUnderThePointerUntilItLeaves) {
    hover(4);
    EXPECT_EQ(display().hoveredPlace(), 4);
    hover(0);
    EXPECT_EQ(display().hoveredPlace(), 0);
    // Moving onto another widget makes Qt tell the digits that the pointer has left, which must
    // clear the place.
    QTest::mouseMove(other, QPoint(5, 5));
    EXPECT_EQ(display().hoveredPlace(), std::nullopt);
}

// One step up gives 14'074'100; the two steps down, sent to the edit button, then give 14'073'900.
// The pointer chooses the digit and the focus does not have to be on it.
TEST_F(FrequencyControlTest, UpAndDownStepTheHoveredDigitWhereverTheFocusIs) {
    display().setFocus();
    hover(2);
    QTest::keyClick(&display(), Qt::Key_Up);
    EXPECT_EQ(frequency(), 14'074'100);
    // The focus on a button of the window leaves the keys to the hovered digit.
    control->editButton().setFocus();
    QTest::keyClick(&control->editButton(), Qt::Key_Down);
    QTest::keyClick(&control->editButton(), Qt::Key_Down);
    EXPECT_EQ(frequency(), 14'073'900);
}

// Takes the conditions in turn: focus elsewhere with nothing hovered, then a hovered digit while
// the focus is in the other widget, then a modifier held.
TEST_F(FrequencyControlTest, UpAndDownAreLeftAloneWithoutTheFocusOrAHoverOrInATextField) {
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Up);
    EXPECT_EQ(frequency(), tuned);
    hover(2);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Up);
    // Sent to the digits themselves with place 2 still hovered: Shift with the arrow is not a
    // tuning key.
    QTest::keyClick(&display(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(frequency(), tuned);
}

TEST_F(FrequencyControlTest, TheDigitsAreReachedByTab) {
    other->setFocus();
    // The limit of six presses lets the test fail instead of looping for good if Tab never gets
    // there.
    for (int i = 0; i < 6 && !display().hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(display().hasFocus());
}

// The paint count runs on through the whole test, so each expected number includes the paints
// before it. Events are settled before each look because Qt delivers repaints later and may merge
// them.
TEST_F(FrequencyControlTest, AnSMeterReportDoesNotRepaintTheDigits) {
    EventCounter paints(display(), QEvent::Paint);
    link().push(radioFrame(0x15, {0x02, 0x01, 0x20}));
    // Makes sure that the report has reached the state; without it, zero paints could just mean
    // that nothing arrived. The last two payload bytes are BCD, 01 20 for 120.
    ASSERT_EQ(controller.state().sMeter, 120);
    settle();
    EXPECT_EQ(paints.count, 0);
    reportFrequency(7'100'000);
    settle();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(display().text(), QStringLiteral("7.100.000"));
    // The same frequency again is no change.
    reportFrequency(7'100'000);
    settle();
    EXPECT_EQ(paints.count, 1);
    hover(3);
    settle();
    EXPECT_EQ(paints.count, 2);
    hover(3);
    settle();
    EXPECT_EQ(paints.count, 2) << "the same digit still";
}

// No digit is hovered, so assistive technology gets a fixed step of 1'000 Hz: one increase gives
// 14'075'000, and two decreases then give 14'073'000.
TEST_F(FrequencyControlTest, TheDigitsAreOneAccessibleElementAdjustedByAKilohertz) {
    auto *element = QAccessible::queryAccessibleInterface(&display());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Frequency"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("14.074.000 megahertz"));
    auto *actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(frequency(), 14'075'000);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(frequency(), 14'073'000);
    settle();
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("14.073.000 megahertz"));
}

} // namespace
} // namespace orvane::testing
