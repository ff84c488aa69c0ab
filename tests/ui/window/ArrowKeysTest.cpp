// Tuning with the arrow keys in the main window: which presses tune, which are the focused
// widget's or another window's, and what the step does with a frequency between steps.

#include "MainWindowFixture.h"
#include "ui/scope/ScopeArea.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

namespace orvane::testing {
namespace {

/// Notes the first widget a key press reaches after the arrow-key monitor let it pass. It
/// watches the application like the monitor, and is installed before it, so the monitor sees
/// every key first.
class KeyRecorder : public QObject {
public:
    // A filter on the application sees events for every widget in it, so the key is noted
    // whichever window or control it goes to.
    KeyRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    QWidget *reached = nullptr;

protected:
    // The press passes through the window's QWindow first, which is no QWidget, so the cast gives
    // null and reached stays open for the first real widget. Later arrivals are left out because a
    // press that a widget ignores travels on to its parents and passes here again.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && !reached)
            reached = qobject_cast<QWidget *>(watched);
        // Only watches: the key goes on to its widget as if nobody had looked.
        return false;
    }
};

/// none leaves the focus where the window put it, which is the frequency once connected;
/// content puts it on the window's content outside any control.
/// segment is the checked button of an exclusive pair, like the scope's Center and Fixed.
enum class Focus {
    none,
    content,
    lineEdit,
    comboBox,
    slider,
    segment,
    clickedToolbarButton,
    otherWindow
};

struct ArrowCase {
    const char *name;
    /// What the radio reports; none for a radio that has not said yet.
    std::optional<std::int64_t> frequency;
    Qt::Key key;
    // Empty when the press must not tune; the frequency then has to stay as the radio reported it.
    std::optional<std::int64_t> tunedTo;
    // Kept apart from tunedTo because a press can be taken without tuning, as with a step of zero
    // or a frequency not yet known. It then reaches no widget, yet nothing is sent.
    bool isTaken;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Focus focus = Focus::none;
    std::int64_t step = 1000;
    bool staysConnected = true;
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const ArrowCase &c, std::ostream *out) {
    *out << c.name;
}

class ArrowKeys : public MainWindowTest, public ::testing::WithParamInterface<ArrowCase> {
protected:
    /// Gives the focus to a widget of the kind the case names; returns where a key passed on
    /// arrives first.
    QWidget *focusOn(Focus focus) {
        // The controls made below become children of this panel, which deletes them with the
        // window.
        QWidget *place = &window->controlsPanel();
        QWidget *focused = nullptr;
        switch (focus) {
        case Focus::none:
            return QApplication::focusWidget();
        case Focus::content:
            window->centralWidget()->setFocus();
            return window->centralWidget();
        case Focus::lineEdit:
            focused = new QLineEdit(place);
            break;
        case Focus::comboBox: {
            auto *combo = new QComboBox(place);
            combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
            focused = combo;
            break;
        }
        case Focus::slider:
            focused = new QSlider(Qt::Horizontal, place);
            break;
        case Focus::segment: {
            auto *group = new QButtonGroup(place);
            for (int i = 0; i < 2; ++i) {
                auto *segment = new QToolButton(place);
                segment->setCheckable(true);
                // The window is already on screen, and a child added to a visible parent stays
                // hidden until it is shown. A hidden widget would not get the focus.
                segment->show();
                group->addButton(segment);
            }
            group->buttons().front()->setChecked(true);
            focused = group->buttons().front();
            break;
        }
        case Focus::clickedToolbarButton:
            // Starts with no focus, so the check after the click shows that the toolbar button did
            // not take it. The muted state proves that the click arrived.
            QApplication::focusWidget()->clearFocus();
            QTest::mouseClick(buttonFor(muteAction()), Qt::LeftButton);
            EXPECT_TRUE(controller.isMuted());
            EXPECT_EQ(QApplication::focusWidget(), nullptr);
            // With no focused widget, the window itself is where a key would arrive.
            return window.get();
        case Focus::otherWindow:
            other.show();
            other.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
            return &other;
        }
        focused->show();
        focused->setFocus();
        // Without this, a control that failed to get the focus would leave the case testing
        // something else than its name says.
        EXPECT_EQ(QApplication::focusWidget(), focused);
        return focused;
    }

    // Built with the fixture, before the test shows the window and its monitor starts to watch. Qt
    // asks the filter installed last first, so a recorder made later would also note the keys that
    // the monitor takes.
    KeyRecorder recorder;
    QWidget other;
};

TEST_P(ArrowKeys, TuneByOneStepOnlyWhenTheKeysAreTheWindows) {
    const auto &param = GetParam();
    showWindow();
    settings.setTuningStepHz(param.step);
    connectAndOpen();
    if (param.frequency)
        reportFrequency(*param.frequency);
    // Disconnects only after the frequency was reported, so the missing connection alone can be
    // what keeps the key from tuning.
    if (!param.staysConnected)
        controller.disconnect();
    QWidget *passedTo = focusOn(param.focus);
    // Counted before the press, since connecting may have sent some already; only the difference
    // matters.
    const auto sent = links.back()->sentWith(0x05).size();

    // The key goes to the QWindow and not to a chosen widget, so Qt finds the receiver by focus,
    // as it does for a real press.
    auto *target = param.focus == Focus::otherWindow ? &other : window.get();
    QTest::keyClick(target->windowHandle(), param.key, param.modifiers);

    // A frequency between steps goes to the next multiple of the step, not a whole step on: with
    // steps of 1000, 7,083,170 becomes 7,084,000 to the right and 7,083,000 to the left. On a
    // multiple it moves one full step, 7,084,000 to 7,085,000. With nothing to tune to, the
    // reported value is expected, which may itself be empty.
    EXPECT_EQ(controller.state().frequency, param.tunedTo ? param.tunedTo : param.frequency);
    // A taken key must reach no widget at all; any other must arrive first where focusOn() said.
    EXPECT_EQ(recorder.reached, param.isTaken ? nullptr : passedTo)
        << (recorder.reached ? recorder.reached->metaObject()->className() : "nothing");
    // A tuned frequency is sent only after this delay, so the test clock is moved past it before
    // counting. One press may add one message, or none if it did not tune.
    clock.advance(RadioController::flushDelay);
    EXPECT_EQ(links.back()->sentWith(0x05).size(), sent + (param.tunedTo ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ArrowKeys,
    ::testing::Values(
        ArrowCase{"RightFromAStep", 7'084'000, Qt::Key_Right, 7'085'000, true},
        ArrowCase{"LeftFromAStep", 7'084'000, Qt::Key_Left, 7'083'000, true},
        ArrowCase{"RightFromBetweenSteps", 7'083'170, Qt::Key_Right, 7'084'000, true},
        ArrowCase{"LeftFromBetweenSteps", 7'083'170, Qt::Key_Left, 7'083'000, true},
        ArrowCase{"TenHertzSteps", 7'083'175, Qt::Key_Right, 7'083'180, true, Qt::NoModifier,
                  Focus::none, 10},
        ArrowCase{"UpArrowIsNotForTuning", 7'084'000, Qt::Key_Up, std::nullopt, false,
                  Qt::NoModifier, Focus::content},
        ArrowCase{"WithShift", 7'084'000, Qt::Key_Right, std::nullopt, false, Qt::ShiftModifier},
        ArrowCase{"WithCtrl", 7'084'000, Qt::Key_Right, std::nullopt, false, Qt::ControlModifier},
        ArrowCase{"WithAlt", 7'084'000, Qt::Key_Left, std::nullopt, false, Qt::AltModifier},
        ArrowCase{"WithMeta", 7'084'000, Qt::Key_Left, std::nullopt, false, Qt::MetaModifier},
        ArrowCase{"KeypadArrow", 7'084'000, Qt::Key_Right, 7'085'000, true, Qt::KeypadModifier},
        ArrowCase{"TypingInAField", 7'084'000, Qt::Key_Left, std::nullopt, false, Qt::NoModifier,
                  Focus::lineEdit},
        ArrowCase{"PickerFocused", 7'084'000, Qt::Key_Right, std::nullopt, false, Qt::NoModifier,
                  Focus::comboBox},
        ArrowCase{"SegmentFocused", 7'084'000, Qt::Key_Right, std::nullopt, false, Qt::NoModifier,
                  Focus::segment},
        ArrowCase{"SliderFocused", 7'084'000, Qt::Key_Right, std::nullopt, false, Qt::NoModifier,
                  Focus::slider},
        ArrowCase{"AfterAToolbarClick", 7'084'000, Qt::Key_Right, 7'085'000, true, Qt::NoModifier,
                  Focus::clickedToolbarButton},
        ArrowCase{"AnotherWindowInFront", 7'084'000, Qt::Key_Right, std::nullopt, false,
                  Qt::NoModifier, Focus::otherWindow},
        ArrowCase{"NotConnected", 7'084'000, Qt::Key_Right, std::nullopt, false, Qt::NoModifier,
                  Focus::none, 1000, false},
        ArrowCase{"StepZeroIsTakenWithoutTuning", 7'084'000, Qt::Key_Right, std::nullopt, true,
                  Qt::NoModifier, Focus::none, 0},
        ArrowCase{"FrequencyNotYetKnown", std::nullopt, Qt::Key_Right, std::nullopt, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AClickOnTheScopeAfterTypingGivesTheArrowsBackToTuning) {
    showWindow();
    EXPECT_EQ(QApplication::focusWidget(), window->centralWidget()) << "not the first button";
    settings.setTuningStepHz(1000);
    connectAndOpen();
    reportFrequency(7'084'000);
    auto *field = new QLineEdit(&window->controlsPanel());
    field->show();
    field->setFocus();
    // The key belongs to the field while it has the focus, even though the field is empty and its
    // cursor cannot move.
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(controller.state().frequency, 7'084'000);

    // The click must take the focus from the field; the next press then tunes one step, to
    // 7,085,000.
    QTest::mouseClick(&window->scopeArea(), Qt::LeftButton);
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(controller.state().frequency, 7'085'000);
}

TEST_F(MainWindowTest, ArrowKeysAreWatchedOnlyWhileTheWindowIsShown) {
    settings.setTuningStepHz(1000);
    connectAndOpen();
    reportFrequency(7'084'000);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Sent straight to the widget, because a window not on screen gets no key from Qt by itself.
    // The application's filters see such an event too, so a monitor running too early would tune
    // here.
    QApplication::sendEvent(window.get(), &right);
    EXPECT_EQ(controller.state().frequency, 7'084'000) << "not yet shown";

    showWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(controller.state().frequency, 7'085'000);

    window->hide();
    // The same event again, now to find out whether hiding the window ended the watching.
    QApplication::sendEvent(window.get(), &right);
    EXPECT_EQ(controller.state().frequency, 7'085'000) << "hidden";

    showWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    // If showing the window again made the press count twice, this would read 7,087,000.
    EXPECT_EQ(controller.state().frequency, 7'086'000) << "one step per press after a new show";
}

} // namespace
} // namespace orvane::testing
