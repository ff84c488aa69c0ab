// The controls panel as a screen reader meets it, on a scripted radio: what each control is
// (role, name, value, text) and what a change tells, whoever made it.
#include "protocol/BCD.h"
#include "protocol/OperatingMode.h"
#include "session/SessionFixture.h"
#include "ui/AccessibleEvents.h"
#include "ui/panel/ControlsRow.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrequencyDisplay.h"
#include "ui/panel/LevelSlider.h"
#include "ui/panel/MeterBar.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/TransmitButton.h"
#include "ui/panel/TuningStepMenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QTest>

#include <memory>

namespace orvane::testing {
namespace {

class PanelAccessibilityTest : public SessionTest {
protected:
    // The model and the 1 kHz step are set before the panel is built on them; the key presses and
    // the step menu's text below depend on that step.
    PanelAccessibilityTest() {
        controller.setSelectedModel(RadioModel::ic7300);
        settings.setTuningStepHz(1000);
        panel = std::make_unique<RadioStatusView>(settings, controller);
    }
    // The panel goes first, while the audio and the base fixture's settings and controller, which
    // it was built on, still exist.
    ~PanelAccessibilityTest() override {
        panel.reset();
        audio.reset();
    }

    // Brings the panel to a known start: active window, open session, audio granted and running,
    // USB at 14.200.300 MHz. The window is made active first because focus tests need it. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void showConnected() {
        panel->resize(1000, panel->sizeHint().height());
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        connectAndOpen();
        audio.answerPermission(true);
        audio.completeCapture();
        audio.completePlayer();
        report(0x04, {code(OperatingMode::usb), 0x01});
        reportFrequency(14'200'300);
    }
    // Feeds a frame into the link as if the radio had sent it, so a change takes the same route to
    // the panel as a real report.
    void report(std::uint8_t command, const Bytes &payload) {
        link().push(radioFrame(command, payload));
    }
    // The frequency travels as five BCD bytes, lowest digits first: 14,200,300 Hz becomes 00 03 20
    // 14 00.
    void reportFrequency(std::int64_t hertz) { report(0x03, bcdLittleEndian(hertz, 5)); }
    // A level is its sub-command byte followed by two BCD bytes, highest digits first, so 241 is
    // sent as 02 41.
    void reportLevel(std::uint8_t command, std::uint8_t subCommand, std::int64_t value) {
        Bytes payload{subCommand};
        const auto digits = bcdBigEndian(value, 2);
        payload.insert(payload.end(), digits.begin(), digits.end());
        report(command, payload);
    }

    FrequencyDisplay &digits() const { return panel->frequencyControl().display(); }
    static QAccessibleInterface &element(QWidget &widget) {
        auto *found = QAccessible::queryAccessibleInterface(&widget);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    static QString textOf(QWidget &widget) {
        auto *text = element(widget).textInterface();
        return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
    }
    // -1 matches no value expected in these tests, so a missing value interface shows up as a
    // mismatch.
    static double valueOf(QWidget &widget) {
        auto *value = element(widget).valueInterface();
        return value ? value->currentValue().toDouble() : -1;
    }

    // As a member it exists before the constructor body builds the panel. It gathers events
    // through the whole test, set-up included, unless a test clears it.
    AccessibleEvents heard;
    std::unique_ptr<RadioStatusView> panel;
};

// Sliders and meters expose 0 to 100 whatever the raw scale, while the frequency is exposed in
// hertz. A raw 155 of 255 is 60.8, which at this model's power reads as 61 W, and 128 of 255 is
// 50.2, read as 50%.
TEST_F(PanelAccessibilityTest, EachControlSaysWhatItIsAndItsReading) {
    showConnected();
    reportLevel(0x15, 0x02, 241);
    reportLevel(0x14, 0x0A, 155);
    reportLevel(0x14, 0x02, 128);
    struct Expected {
        QWidget *control;
        QAccessible::Role role;
        QString name;
        double value;
        QString text;
    };
    // Built only after the levels are reported, because the power row copies the slider's
    // description at this moment. That row proves text and description agree; the literal check at
    // the end pins down what they say.
    const Expected expected[] = {
        {&digits(), QAccessible::SpinBox, "Frequency", 14'200'300, "14.200.300 megahertz"},
        {&panel->sMeter(), QAccessible::ProgressBar, "S", 100, "S9+60 dB"},
        {&panel->controls().powerSlider().slider(), QAccessible::Slider, "Power", 100.0 * 155 / 255,
         panel->controls().powerSlider().slider().accessibleDescription()},
        {&panel->controls().rfGainSlider().slider(), QAccessible::Slider, "RF Gain",
         100.0 * 128 / 255, "50%"},
    };
    for (const auto &control : expected) {
        auto &found = element(*control.control);
        EXPECT_EQ(found.role(), control.role) << control.name.toStdString();
        EXPECT_EQ(found.text(QAccessible::Name), control.name);
        EXPECT_NEAR(valueOf(*control.control), control.value, 1e-6) << control.name.toStdString();
        EXPECT_EQ(textOf(*control.control), control.text) << control.name.toStdString();
    }
    EXPECT_EQ(panel->controls().powerSlider().slider().accessibleDescription(),
              QStringLiteral("61 W"));
}

// The changes run in order and each starts from the last: 7.074.000 plus one 1 kHz step is
// 7.075.000, and Page Down takes off ten steps to reach 7.065.000. Reordering them would change
// the expected texts.
TEST_F(PanelAccessibilityTest, TheFrequencyTellsEveryChangeWhoeverMadeIt) {
    showConnected();
    struct Change {
        const char *by;
        std::function<void()> make;
        QString spoken;
    };
    const Change changes[] = {
        {"the radio", [this] { reportFrequency(7'074'000); }, "7.074.000 megahertz"},
        {"an Up on the focused digits",
         [this] {
             digits().setFocus();
             QTest::keyClick(&digits(), Qt::Key_Up);
         },
         "7.075.000 megahertz"},
        {"Page Down", [this] { QTest::keyClick(&digits(), Qt::Key_PageDown); },
         "7.065.000 megahertz"},
        {"a screen reader writing the value",
         [this] { element(digits()).valueInterface()->setCurrentValue(14'074'000.0); },
         "14.074.000 megahertz"},
    };
    for (const auto &change : changes) {
        // Drops what earlier changes raised, so the counts below belong to this change alone.
        heard.events.clear();
        change.make();
        const auto values = heard.about(&digits(), QAccessible::ValueChanged);
        const auto texts = heard.about(&digits(), QAccessible::TextUpdated);
        // Exactly one event of each kind is wanted, as a second would make a screen reader repeat
        // itself. ASSERT also keeps front() from being called on an empty list.
        ASSERT_EQ(values.size(), 1U) << change.by;
        ASSERT_EQ(texts.size(), 1U) << change.by;
        EXPECT_EQ(texts.front().detail, change.spoken) << change.by;
        EXPECT_EQ(textOf(digits()), change.spoken) << change.by;
    }
}

TEST_F(PanelAccessibilityTest, KeysSpeakTheFrequencyAndTheMetersWithoutMovingTheFocus) {
    showConnected();
    reportLevel(0x15, 0x02, 120);
    auto &mode = panel->controls().modePicker();
    mode.setFocus();
    panel->sayFrequencyAction().trigger();
    panel->sayMetersAction().trigger();
    // Compares everything spoken since the fixture began, so connecting and the level report must
    // have stayed silent. The meter's text is read from the panel, leaving its wording to the
    // meter tests.
    EXPECT_EQ(heard.spoken(),
              (QStringList{"14.200.300 megahertz", QStringLiteral("S ") + panel->sMeter().text()}));
    EXPECT_TRUE(mode.hasFocus());
}

TEST_F(PanelAccessibilityTest, TransmitIsAToggleWhosePressedStateAndKeyingAreTold) {
    showConnected();
    auto &transmit = panel->transmitButton();
    EXPECT_TRUE(transmit.isCheckable());
    EXPECT_EQ(transmit.focusPolicy(), Qt::NoFocus) << "out of the Tab path";
    EXPECT_EQ(element(transmit).text(QAccessible::Name), QStringLiteral("Transmit"));
    panel->transmitAction().trigger();
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_TRUE(element(transmit).state().checked);
    // The name must stay the same while keyed, because the checked state carries the change; a
    // name that changed too would tell it twice.
    EXPECT_EQ(element(transmit).text(QAccessible::Name), QStringLiteral("Transmit"));
    panel->transmitAction().trigger();
    EXPECT_FALSE(element(transmit).state().checked);
    EXPECT_EQ(heard.spoken(), (QStringList{"Transmitting", "Receiving"}));
    // A screen reader's own action keys it too: Qt's Toggle flips the check without a click.
    auto *actions = element(transmit).actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(controller.isTransmitRequested());
    // Toggling back checks the release as well and leaves the controller unkeyed before the
    // fixture is torn down.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(controller.isTransmitRequested());
}

TEST_F(PanelAccessibilityTest, EveryMenuCarriesItsLabelAndItsChoice) {
    showConnected();
    auto &row = panel->controls();
    auto &step = panel->frequencyControl().stepMenu();
    // The cast gives the step menu the same pointer type as the two pickers, since a braced list
    // in a range-for needs a single element type.
    for (auto *menu : {&row.modePicker(), &row.filterPicker(), static_cast<QComboBox *>(&step)}) {
        EXPECT_FALSE(menu->accessibleName().isEmpty());
        EXPECT_EQ(menu->accessibleDescription(), menu->currentText())
            << menu->accessibleName().toStdString();
    }
    EXPECT_EQ(step.accessibleName(), QStringLiteral("Step"));
    EXPECT_EQ(step.accessibleDescription(), QStringLiteral("1 kHz"));
    // Moves the radio from USB to LSB without touching the picker: the label must stay while the
    // description follows the new choice and the change is announced.
    report(0x04, {code(OperatingMode::lsb), 0x01});
    EXPECT_EQ(row.modePicker().accessibleName(), QStringLiteral("Mode"));
    EXPECT_EQ(row.modePicker().accessibleDescription(), QStringLiteral("LSB"));
    EXPECT_FALSE(heard.about(&row.modePicker(), QAccessible::DescriptionChanged).empty());
}

} // namespace
} // namespace orvane::testing
