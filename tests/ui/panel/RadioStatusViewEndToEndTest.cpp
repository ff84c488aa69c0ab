// The controls panel on a controller connected to the radio simulator over its pseudo-terminal,
// in real time: each menu and slider changes the simulated radio, and the transmit button keys
// it, with the radio's own power and SWR on the transmit meters.

#include "support/EventLoop.h"
#include "support/ScriptedAudio.h"
#include "ui/SimulatedRadioTest.h"
#include "ui/panel/ControlsRow.h"
#include "ui/panel/FrontPanelGroups.h"
#include "ui/panel/LevelSlider.h"
#include "ui/panel/MeterBar.h"
#include "ui/panel/MeterReading.h"
#include "ui/panel/MorseControls.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/ReceiveControls.h"
#include "ui/panel/TransmitButton.h"
#include "ui/panel/TransmitControls.h"
#include "ui/widgets/SegmentButton.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace orvane::sim {
namespace {

using orvane::testing::spinUntil;
using namespace std::chrono_literals;

// Real commands and polls travel between panel, controller and simulator here, so a check is a
// bounded wait and not a single look. Two sources are read: the simulator's own snapshot tells
// what the radio holds, and the controller's state or a widget's text tells what came back from
// it. The fixture starts the radio, shows the panel, then connects and waits until the settings
// are known. Within a test the steps share one radio, so a later step starts from what the earlier
// ones left.
class RadioStatusViewEndToEnd : public SimulatedRadioTest {
protected:
    // Makes the audio and hands it to the private constructor, because the base needs it at
    // construction and the tests need to keep hold of the same object.
    RadioStatusViewEndToEnd()
        : RadioStatusViewEndToEnd(std::make_shared<testing::ScriptedAudio>()) {}

    void SetUp() override {
        // A failed assertion in a helper only leaves that helper; the wrapper makes SetUp stop as
        // well, so nothing goes on without a radio.
        ASSERT_NO_FATAL_FAILURE(startRadio());
        panel = std::make_unique<RadioStatusView>(settings, controller);
        panel->resize(1000, panel->sizeHint().height());
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_NO_FATAL_FAILURE(connectToRadio());
        // Every setting the row shows has been read once.
        ASSERT_TRUE(spinUntil(
            [&] {
                // Until a field is read its menu has no selection and its slider stands at 0, so a
                // test that began earlier would work on a panel still filling in.
                const auto &s = controller.state();
                return s.modeCode && s.filter && s.dataMode && s.preamp && s.attenuator && s.agc &&
                       s.powerLevel && s.rfGain && s.filterWidthIndex;
            },
            10s));
    }

    // The base winds down while panel and audio still exist. The panel goes next, ahead of the
    // base's settings and controller that it was built on. The last call is the scripted audio's
    // own reset through the pointer, not a release of the pointer.
    void TearDown() override {
        SimulatedRadioTest::TearDown();
        panel.reset();
        audio->reset();
    }

    // Takes a new snapshot at each call, so a wait that calls it sees the radio move on; two calls
    // in one condition may see two different moments.
    RadioState radio() const { return simulator->snapshot().state; }

    /// Picks the entry whose text is `text` as the operator would, through the open menu.
    static void pick(QComboBox &picker, const QString &text) {
        // An unknown text gives -1, and the upward loop below could not end on that, since Up
        // stops at entry 0.
        const int index = picker.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        picker.setFocus(Qt::TabFocusReason);
        // The menu's own keyboard path: every step down is a pick of the next entry.
        if (picker.currentIndex() < 0)
            QTest::keyClick(&picker, Qt::Key_Home);
        // Entries on the way are picked too: from USB to CW the radio is also asked for AM. Waits
        // after a pick therefore look for the final value.
        while (picker.currentIndex() < index)
            QTest::keyClick(&picker, Qt::Key_Down);
        while (picker.currentIndex() > index)
            QTest::keyClick(&picker, Qt::Key_Up);
    }

    // The same object the base was given, so the tests can answer what the controller asks of it.
    std::shared_ptr<testing::ScriptedAudio> audio;
    std::unique_ptr<RadioStatusView> panel;

private:
    // The base is initialised before the member, so it gets its share first and the move then
    // takes the last use of the parameter.
    explicit RadioStatusViewEndToEnd(std::shared_ptr<testing::ScriptedAudio> scripted)
        : SimulatedRadioTest(scripted)
        , audio(std::move(scripted)) {}
};

TEST_F(RadioStatusViewEndToEnd, EachMenuAndSliderChangesTheRadio) {
    auto &row = panel->controls();
    // One change and its proof: what the operator does, and the state the radio must reach. The
    // name only labels a failure.
    struct Step {
        const char *name;
        std::function<void()> act;
        std::function<bool(const RadioState &)> landed;
    };
    // The order matters: the filter is picked in CW, and the mode goes back to USB before the data
    // step because the data menu is disabled in CW.
    const std::vector<Step> steps = {
        {"mode", [&] { pick(row.modePicker(), QStringLiteral("CW")); },
         [](const RadioState &s) { return s.modeCode == code(OperatingMode::cw); }},
        {"filter", [&] { pick(row.filterPicker(), QStringLiteral("FIL3")); },
         [](const RadioState &s) { return s.filter == 3; }},
        {"mode back", [&] { pick(row.modePicker(), QStringLiteral("USB")); },
         [](const RadioState &s) { return s.modeCode == code(OperatingMode::usb); }},
        {"data", [&] { pick(row.dataPicker(), QStringLiteral("On")); },
         [](const RadioState &s) { return s.dataMode == 1; }},
        {"preamp", [&] { pick(row.preampPicker(), QStringLiteral("P.AMP2")); },
         [](const RadioState &s) { return s.preamp == 2; }},
        {"attenuator", [&] { pick(row.attenuatorPicker(), QStringLiteral("20 dB")); },
         [](const RadioState &s) { return s.attenuator == 20; }},
        {"agc", [&] { pick(row.agcPicker(), QStringLiteral("Slow")); },
         [](const RadioState &s) { return s.agc == 3; }},
        {"bandwidth", [&] { row.bandwidthSlider().slider().setValue(20); },
         [](const RadioState &s) { return s.filterWidthIndex == 20; }},
        {"power", [&] { row.powerSlider().slider().setValue(200); },
         [](const RadioState &s) { return s.powerLevel == 200; }},
        {"rf gain", [&] { row.rfGainSlider().slider().setValue(100); },
         [](const RadioState &s) { return s.rfGain == 100; }},
    };
    // Each step is awaited before the next acts, and a miss is reported without ending the loop,
    // so one run shows every control that fails.
    for (const auto &step : steps) {
        step.act();
        EXPECT_TRUE(spinUntil([&] { return step.landed(radio()); }, 5s)) << step.name;
    }
    EXPECT_EQ(row.agcPicker().currentText(), QStringLiteral("Slow"));
    // Index 20 reads 1.6 kHz; the scripted tests have 31 as 2.7 kHz, which is 1.1 kHz over 11
    // steps.
    EXPECT_EQ(row.bandwidthSlider().valueText(), QStringLiteral("1.6 kHz"));
}

TEST_F(RadioStatusViewEndToEnd, EachControlOfTheGroupsChangesTheRadio) {
    // Opens the three groups, so that their controls are on screen for the clicks and the keyboard
    // focus.
    settings.setPanelSections({true, true, true});
    auto &groups = panel->groups();
    auto &receive = groups.receive();
    auto &transmit = groups.transmit();
    auto &morse = groups.morse();
    struct Step {
        const char *name;
        std::function<void()> act;
        std::function<bool(const RadioState &)> landed;
    };
    // The PBT steps form a pair: the slider first moves the inside to 170, so the centre button
    // has something to bring back to 128.
    const std::vector<Step> steps = {
        {"squelch", [&] { receive.squelch().slider().setValue(60); },
         [](const RadioState &s) { return s.squelch == 60; }},
        {"noise blanker", [&] { QTest::mouseClick(&receive.noiseBlanker(), Qt::LeftButton); },
         [](const RadioState &s) { return s.noiseBlanker == 1; }},
        {"noise reduction level", [&] { receive.noiseReductionLevel().slider().setValue(90); },
         [](const RadioState &s) { return s.noiseReductionLevel == 90; }},
        {"PBT inside", [&] { receive.pbtInner().slider().setValue(170); },
         [](const RadioState &s) { return s.pbtInner == 170; }},
        {"PBT centre", [&] { QTest::mouseClick(&receive.pbtCentreButton(), Qt::LeftButton); },
         [](const RadioState &s) { return s.pbtInner == 128 && s.pbtOuter == 128; }},
        {"microphone gain", [&] { transmit.micGain().slider().setValue(77); },
         [](const RadioState &s) { return s.micGain == 77; }},
        {"compressor", [&] { QTest::mouseClick(&transmit.compressor(), Qt::LeftButton); },
         [](const RadioState &s) { return s.compressor == 1; }},
        {"key speed", [&] { morse.keySpeed().slider().setValue(255); },
         [](const RadioState &s) { return s.keySpeed == 255; }},
        // Full, not the simulated radio's own semi: a wait for what the radio held already
        // ended at once, and then saw the "off" the pick passes through on its way.
        {"break-in", [&] { pick(morse.breakIn(), QStringLiteral("Full BK")); },
         [](const RadioState &s) { return s.breakIn == 2; }},
    };
    for (const auto &step : steps) {
        step.act();
        EXPECT_TRUE(spinUntil([&] { return step.landed(radio()); }, 5s)) << step.name;
    }
    // What the radio now holds comes back through the poll and shows.
    EXPECT_TRUE(spinUntil([&] { return receive.noiseBlanker().isChecked(); }, 5s));
    // The key speed was set to the top of its scale, 255, which reads as 48 wpm.
    EXPECT_TRUE(
        spinUntil([&] { return morse.keySpeed().valueText() == QStringLiteral("48 wpm"); }, 5s));

    // Text typed in CW keys the radio.
    pick(panel->controls().modePicker(), QStringLiteral("CW"));
    // Stops the test here if CW has not arrived, as the typed text is meant for a radio in that
    // mode.
    ASSERT_TRUE(spinUntil([&] { return radio().modeCode == code(OperatingMode::cw); }, 5s));
    morse.entry().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&morse.entry(), QStringLiteral("E E"));
    QTest::keyClick(&morse.entry(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return radio().isTransmitting; }, 5s))
        << controller.panelIssue().value_or(QString()).toStdString();
    QTest::mouseClick(&morse.stop(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return !radio().isTransmitting; }, 5s));
}

TEST_F(RadioStatusViewEndToEnd, TheTransmitButtonKeysAndTheMetersShowTheRadiosPowerAndSWR) {
    // FM keeps a steady carrier at the set power, so the power meter reads without speech.
    pick(panel->controls().modePicker(), QStringLiteral("FM"));
    panel->controls().powerSlider().slider().setValue(255);
    // Mode and power must both have landed before keying, because the 100 W expected below is the
    // reading at full power.
    ASSERT_TRUE(spinUntil(
        [&] { return radio().modeCode == code(OperatingMode::fm) && radio().powerLevel == 255; },
        5s));

    auto &button = panel->transmitButton();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The condition does work as well as look: on each turn it grants what permissions are
    // pending, and it holds once a transmit has been started. The inner loop relies on each answer
    // taking one request off the list.
    ASSERT_TRUE(spinUntil(
        [&] {
            while (!audio->permissions.empty())
                audio->answerPermission(true);
            return !audio->transmits.empty();
        },
        5s));
    audio->completeTransmit();
    ASSERT_TRUE(spinUntil([&] { return radio().isTransmitting; }, 5s))
        << controller.transmitIssue().value_or(QString()).toStdString();
    EXPECT_EQ(button.text(), QStringLiteral("Stop Transmitting"));

    // The radio's full carrier and its 1.2:1, as it reports them.
    ASSERT_TRUE(spinUntil(
        [&] {
            // Compares the controller's readings with the radio's own instead of fixed numbers.
            // Requiring power above 0 keeps two zeros from passing as agreement.
            const auto &s = controller.state();
            return s.isTransmitting && s.powerMeter == radio().powerMeter &&
                   s.swrMeter == radio().swrMeter && s.powerMeter > 0;
        },
        5s));
    EXPECT_TRUE(panel->powerMeter().isVisible());
    EXPECT_TRUE(panel->swrMeter().isVisible());
    EXPECT_TRUE(panel->alcMeter().isVisible());
    EXPECT_FALSE(panel->sMeter().isVisible());
    EXPECT_EQ(panel->badge().text(), QStringLiteral("TX"));
    EXPECT_EQ(panel->powerMeter().text(), QStringLiteral("100 W"));
    EXPECT_NEAR(panel->powerMeter().value(), 1.0, 0.01);
    EXPECT_EQ(panel->swrMeter().text(), QStringLiteral("1.2"));

    // Pictures are taken only on request; the short spin gives the bars time to slide to their
    // readings first.
    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty()) {
        testing::spinFor(300ms);
        panel->grab().save(QDir(directory).filePath(QStringLiteral("ui-panel-transmitting.png")));
    }

    QTest::mouseClick(&button, Qt::LeftButton);
    // The radio is awaited first and the panel second, since the S meter returns only when the
    // controller has learned of the change.
    EXPECT_TRUE(spinUntil([&] { return !radio().isTransmitting; }, 5s));
    EXPECT_TRUE(spinUntil([&] { return panel->sMeter().isVisible(); }, 5s));
    EXPECT_EQ(button.text(), QStringLiteral("Transmit"));
}

} // namespace
} // namespace orvane::sim
