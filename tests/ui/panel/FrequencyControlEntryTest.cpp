// Typing a frequency: opening the field, submitting, rejecting, and every way it closes; and
// the step menu beside it.

#include "FrequencyControlFixture.h"
#include "support/CaseName.h"
#include "ui/panel/TuningStepMenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolButton>

namespace orvane::testing {
namespace {

// Tests here open the entry field, put text in it, and check both what the control shows and which
// frequencies were sent to the radio. Most go through open() and submit(), and parameterised
// suites run the same steps over accepted texts, rejected texts and ways of closing. An accepted
// text closes the field and tunes, a rejected one keeps it open in red, and leaving it any other
// way sends nothing. The last two tests cover the tuning step menu and its labels.
class FrequencyEntryField : public FrequencyControlTest {
protected:
    // Call this only while the field is closed: the same button cancels an entry that is already
    // open.
    void open() {
        QTest::mouseClick(&control->editButton(), Qt::LeftButton);
        ASSERT_TRUE(control->isEditing());
    }
    /// Replaces the field's text as the operator would and presses Return.
    void submit(const QString &text) {
        // Inserting replaces the selection, so even an empty text clears the field before Return.
        entry().selectAll();
        entry().insert(text);
        QTest::keyClick(&entry(), Qt::Key_Return);
    }
    // The colour is read from the field's palette, so this holds without waiting for a repaint.
    bool textIsRed() const {
        return control->entryField().palette().color(QPalette::Text) == QColor(Qt::red);
    }
};

TEST_F(FrequencyEntryField, OpensWithTheFrequencyTextAndTakesTheFocus) {
    // Hovering first gives the later check its meaning: opening the field has to clear a hover
    // that was really there.
    hover(3);
    open();
    EXPECT_TRUE(entry().isVisible());
    EXPECT_FALSE(display().isVisible());
    EXPECT_TRUE(entry().hasFocus());
    EXPECT_EQ(entry().text(), QStringLiteral("14.074.000"));
    EXPECT_EQ(display().hoveredPlace(), std::nullopt);
    EXPECT_EQ(entry().placeholderText(), QStringLiteral("e.g. 14.074 or 7100k"));
    EXPECT_EQ(entry().width(), 360);
    EXPECT_EQ(control->editAction().text(), QStringLiteral("Cancel"));
    EXPECT_EQ(control->editAction().toolTip(), QStringLiteral("Cancel frequency entry"));
}

TEST_F(FrequencyEntryField, CtrlFOpensIt) {
    other->setFocus();
    EXPECT_EQ(control->editAction().toolTip(), QStringLiteral("Type a frequency (Ctrl+F)"));
    // The key goes to the neighbouring text field, which shows that the shortcut works without the
    // focus being in the control.
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(control->isEditing());
    EXPECT_TRUE(entry().hasFocus());
    // What is typed straight away replaces the shown frequency.
    QTest::keyClicks(&entry(), QStringLiteral("7074k"));
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_EQ(frequency(), 7'074'000);
}

// One accepted text and the frequency in hertz it has to tune to; the name becomes the test's
// suffix.
struct SubmitCase {
    const char *name;
    QString typed;
    std::int64_t tunedTo;
};

// Without this, a failure would print the case as raw bytes instead of its name.
void PrintTo(const SubmitCase &c, std::ostream *out) {
    *out << c.name;
}

class TypedFrequency : public FrequencyEntryField,
                       public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(TypedFrequency, TunesAndCloses) {
    const auto &c = GetParam();
    open();
    // Taken after opening, so only what the submission sends is counted. The comparison with a
    // one-element list also fails if the frequency is sent twice.
    const auto from = sentSoFar();
    submit(c.typed);
    EXPECT_FALSE(control->isEditing());
    EXPECT_TRUE(display().isVisible());
    EXPECT_FALSE(entry().hasFocus());
    EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{c.tunedTo});
}

// A bare number takes its unit from its size: "7100" is kilohertz, while "74.8" and "14,074" are
// megahertz. A comma serves as the decimal point, and two separators, as in "14.074.000", mean
// plain hertz. That text equals the current frequency and is still sent.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedFrequency,
    ::testing::Values(SubmitCase{"Kilohertz", "7100k", 7'100'000},
                      SubmitCase{"MegahertzWithUnit", "7.1 MHz", 7'100'000},
                      SubmitCase{"Comma", "7,1m", 7'100'000},
                      SubmitCase{"BareKilohertz", "7100", 7'100'000},
                      SubmitCase{"BareMegahertzWithComma", "14,074", 14'074'000},
                      SubmitCase{"TheTextItOpenedWith", "14.074.000", 14'074'000},
                      SubmitCase{"TopOfTheModel", "74.8", 74'800'000}),
    [](const auto &info) { return std::string(info.param.name); });

class RejectedText : public FrequencyEntryField, public ::testing::WithParamInterface<QString> {};

TEST_P(RejectedText, StaysOpenInRedWithTheAlertAndSendsNothing) {
    open();
    // The spy has to exist before the submission, since it records only signals emitted after its
    // creation.
    QSignalSpy alerts(control, &FrequencyControl::entryRejected);
    const auto from = sentSoFar();
    submit(GetParam());
    EXPECT_TRUE(control->isEditing());
    EXPECT_TRUE(control->entryIsInvalid());
    EXPECT_TRUE(textIsRed());
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{});
    EXPECT_EQ(frequency(), tuned);
    // The field says why, where the pointer and a screen reader find it.
    EXPECT_FALSE(control->entryRefusal().isEmpty());
    EXPECT_EQ(entry().toolTip(), control->entryRefusal());
    EXPECT_EQ(entry().accessibleDescription(), control->entryRefusal());
}

// Besides text that is no number, these include values just outside the range: "74800001" is 1 Hz
// above the 74.8 MHz top, and "29.999k" is 1 Hz below 30 kHz. "470m" is well formed and fails only
// because of the connected model.
INSTANTIATE_TEST_SUITE_P(
    Texts, RejectedText,
    ::testing::Values("0", "-5", "0m", "abc", "12x", "1.2.3", "470m", "74800001", "29.999k",
                      "1e308", "nan", "inf", "", QString(1000, u'9'), QString(400, u'1'),
                      QStringLiteral("14.074\u0007"), QString::fromUtf8("\x1b[A")),
    [](const auto &info) {
        // The index keeps two texts that read alike apart.
        return testing::caseName(std::to_string(info.index), info.param.left(12).toStdString());
    });

TEST_F(FrequencyEntryField, ChangingTheRejectedTextTakesTheRedAway) {
    open();
    submit("12x");
    ASSERT_TRUE(textIsRed());
    // Backspace turns "12x" into "12". The edit alone clears the refusal, before anything is
    // submitted again.
    QTest::keyClick(&entry(), Qt::Key_Backspace);
    EXPECT_FALSE(control->entryIsInvalid());
    EXPECT_FALSE(textIsRed());
    EXPECT_TRUE(control->entryRefusal().isEmpty());
    EXPECT_TRUE(entry().toolTip().isEmpty());
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_FALSE(control->isEditing()) << "12 is 12 MHz";
    EXPECT_EQ(frequency(), 12'000'000);
}

TEST_F(FrequencyEntryField, TheModelDecidesTheHighestFrequency) {
    // The model is changed while disconnected, in both the settings and the controller. The new
    // connection then needs its own frequency report, as the fixture's first one did.
    controller.disconnect();
    settings.setRigModel(RadioModel::ic705);
    controller.setSelectedModel(RadioModel::ic705);
    connectAndOpen();
    reportFrequency(tuned);
    open();
    // The same text is rejected on the fixture's default model. Here it is exactly the upper
    // limit, which counts as inside the range; 471 MHz is the first whole megahertz beyond it.
    submit("470m");
    EXPECT_FALSE(control->isEditing());
    EXPECT_EQ(frequency(), 470'000'000);
    open();
    submit("471m");
    EXPECT_EQ(control->entryRefusal(),
              QStringLiteral("471 MHz is outside the IC-705's range, 0.03 to 470 MHz."));
}

// One way of leaving the field. The function receives the running fixture, so it can act on the
// control, the neighbouring field or the controller.
struct CloseCase {
    const char *name;
    std::function<void(FrequencyEntryField &)> close;
};

void PrintTo(const CloseCase &c, std::ostream *out) {
    *out << c.name;
}

class ClosedEntry : public FrequencyEntryField, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosedEntry, ShowsTheDigitsAgainAndSendsNothing) {
    open();
    // A valid frequency is left waiting in the field, so a way of closing that submitted it would
    // show up among the sent frequencies.
    entry().insert(QStringLiteral("7100k"));
    const auto from = sentSoFar();
    GetParam().close(*this);
    EXPECT_FALSE(control->isEditing());
    // isHidden() looks at the widget's own state. In the case that hides the whole control,
    // isVisible() would be false for the digits too, although they are the part switched back on.
    EXPECT_FALSE(display().isHidden());
    EXPECT_TRUE(entry().isHidden());
    EXPECT_EQ(control->editAction().text(), QStringLiteral("Enter Frequency"));
    EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{});
}

// Between them these cover the keyboard, the button, loss of focus within the window, loss of the
// connection and hiding of the control. The two "Elsewhere" cases differ in that one moves the
// focus directly and the other by a real click.
INSTANTIATE_TEST_SUITE_P(
    Ways, ClosedEntry,
    ::testing::Values(
        CloseCase{"Escape", [](auto &t) { QTest::keyClick(&t.entry(), Qt::Key_Escape); }},
        CloseCase{"CancelButton",
                  [](auto &t) { QTest::mouseClick(&t.control->editButton(), Qt::LeftButton); }},
        CloseCase{"FocusElsewhere", [](auto &t) { t.other->setFocus(Qt::MouseFocusReason); }},
        CloseCase{"ClickElsewhere",
                  [](auto &t) {
                      QTest::mouseClick(t.other, Qt::LeftButton, {}, {5, 5});
                  }},
        CloseCase{"TabAway", [](auto &t) { QTest::keyClick(&t.entry(), Qt::Key_Tab); }},
        CloseCase{"Disconnect", [](auto &t) { t.controller.disconnect(); }},
        CloseCase{"Hidden", [](auto &t) { t.control->hide(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The refusal must not outlive the field: Escape clears it, and the next opening starts in the
// normal colour.
TEST_F(FrequencyEntryField, EscapeAfterARejectionClosesToo) {
    open();
    submit("abc");
    QTest::keyClick(&entry(), Qt::Key_Escape);
    EXPECT_FALSE(control->isEditing());
    EXPECT_FALSE(control->entryIsInvalid());
    open();
    EXPECT_FALSE(textIsRed()) << "opens afresh";
}

TEST_F(FrequencyEntryField, AnotherWindowTakingTheFocusLeavesItOpen) {
    open();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Activation is asynchronous, so without this wait the check could run before the focus had
    // left the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_TRUE(control->isEditing());
}

TEST_F(FrequencyEntryField, ADigitTypedOnTheDigitsStartsTheEntryWithIt) {
    display().setFocus();
    QTest::keyClick(&display(), Qt::Key_7);
    ASSERT_TRUE(control->isEditing());
    // The typed digit replaces the shown frequency and is not selected, so the following "100k" is
    // appended, making "7100k", or 7,100,000 Hz.
    EXPECT_EQ(entry().text(), QStringLiteral("7"));
    EXPECT_TRUE(entry().hasFocus());
    QTest::keyClicks(&entry(), QStringLiteral("100k"));
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_EQ(frequency(), 7'100'000);
    // Letters and Ctrl with a digit are not an entry.
    display().setFocus();
    QTest::keyClick(&display(), Qt::Key_A);
    QTest::keyClick(&display(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_FALSE(control->isEditing());
}

TEST_F(FrequencyEntryField, TheButtonIsOnlyOfferedWhileConnected) {
    EXPECT_TRUE(control->editButton().isEnabled());
    controller.disconnect();
    EXPECT_FALSE(control->editButton().isEnabled());
    // The shortcut is tried as well, because a disabled button alone would not show that the
    // keyboard route is closed.
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(control->isEditing());
}

TEST_F(FrequencyControlTest, TheStepMenuListsFourStepsBoundToTheSettings) {
    auto &menu = control->stepMenu();
    QStringList labels;
    for (int i = 0; i < menu.count(); ++i)
        labels << menu.itemText(i);
    EXPECT_EQ(labels, (QStringList{"1 kHz", "100 Hz", "10 Hz", "1 Hz"}));
    EXPECT_EQ(menu.currentText(), QStringLiteral("100 Hz")) << "the stored default";
    EXPECT_EQ(
        menu.toolTip(),
        QStringLiteral("Tuning step for dragging the spectrum and the \u2190 \u2192 arrow keys"));
    menu.setFocus();
    // The list runs from the largest step to the smallest, so Up from 100 Hz selects 1 kHz and
    // writes 1000 to the settings. The lines after it check the opposite direction, from the
    // settings to the menu.
    QTest::keyClick(&menu, Qt::Key_Up);
    EXPECT_EQ(settings.tuningStepHz(), 1000);
    settings.setTuningStepHz(10);
    EXPECT_EQ(menu.currentText(), QStringLiteral("10 Hz"));
    settings.setTuningStepHz(5);
    EXPECT_EQ(menu.currentIndex(), -1) << "no entry rather than a wrong one";
}

// The unit changes at exactly 1000, and a fraction is kept, so 2500 reads "2.5 kHz". Steps the
// menu does not list, such as 999, get a label too.
TEST(TuningStepMenu, LabelsInHertzBelowAKilohertz) {
    EXPECT_EQ(TuningStepMenu::label(1), QStringLiteral("1 Hz"));
    EXPECT_EQ(TuningStepMenu::label(999), QStringLiteral("999 Hz"));
    EXPECT_EQ(TuningStepMenu::label(1000), QStringLiteral("1 kHz"));
    EXPECT_EQ(TuningStepMenu::label(2500), QStringLiteral("2.5 kHz"));
}

} // namespace
} // namespace orvane::testing
