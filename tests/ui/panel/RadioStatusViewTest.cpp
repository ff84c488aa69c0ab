// The controls panel on a controller whose radio is scripted: what each part shows of the
// radio's state, the rules that disable or replace controls by mode and model, the command each
// control sends, the transmit button and meters, the keyboard, and which parts a reply repaints.

#include "ui/panel/RadioStatusView.h"
#include "protocol/BCD.h"
#include "session/SessionFixture.h"
#include "support/EventLoop.h"
#include "ui/PaintCounter.h"
#include "ui/panel/ControlsRow.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/LabeledControl.h"
#include "ui/panel/LevelSlider.h"
#include "ui/panel/MeterBar.h"
#include "ui/panel/TransmitButton.h"
#include "ui/panel/VfoControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace orvane::testing {
namespace {

// Replies are pushed as frames onto a scripted link, and the widgets, or the commands the
// controller sent, are compared directly afterwards. Time is a clock the tests advance themselves,
// which is what releases commands the controller holds back. Parameterised fixtures build on one
// common fixture, each with a table of modes, models, controls or meters. Keyboard and repaint
// checks need a shown and active window; others work on a panel that is not shown and ask what
// would be visible in it.
const QString dash = QStringLiteral("\u2014");

// The full menu in its order, so a comparison notices a missing, an extra and a misplaced entry
// alike.
std::vector<QString> entries(const QComboBox &picker) {
    std::vector<QString> result;
    for (int i = 0; i < picker.count(); ++i)
        result.push_back(picker.itemText(i));
    return result;
}

class RadioStatusViewTest : public SessionTest {
protected:
    // The model is chosen before the panel is built, so the panel starts out with that model's
    // menus.
    RadioStatusViewTest() {
        controller.setSelectedModel(RadioModel::ic7300);
        panel = std::make_unique<RadioStatusView>(settings, controller);
    }
    // The panel is built on the base's settings and controller, so it is destroyed here, while the
    // base is still whole.
    ~RadioStatusViewTest() override {
        panel.reset();
        audio.reset();
    }

    // Key and focus checks depend on the window being active: without that a widget can be given
    // the focus and still not have it.
    void showPanel() {
        panel->resize(1000, panel->sizeHint().height());
        panel->show();
        // Active, so that no repaint for the window's activation comes later.
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    // Plays the radio's part. The reply has taken effect when this returns, which is why callers
    // check the panel on the next line without a wait.
    void report(std::uint8_t command, const Bytes &payload) {
        link().push(radioFrame(command, payload));
    }
    void reportMode(OperatingMode mode, std::uint8_t filter = 2) {
        report(0x04, {code(mode), filter});
    }
    // The value follows the subcommand as two BCD bytes, high digits first: 241 on 0x02 is sent as
    // 02 02 41.
    void reportLevel(std::uint8_t command, std::uint8_t subCommand, std::int64_t value) {
        Bytes payload{subCommand};
        const auto digits = bcdBigEndian(value, 2);
        payload.insert(payload.end(), digits.begin(), digits.end());
        report(command, payload);
    }
    /// A radio in USB on FIL2 with every setting known.
    void reportEverySetting() {
        // The key tests count from these values: one step from width 31, power 128 or RF gain 255
        // gives the command they expect. Changing a value here changes their tables too.
        reportMode(OperatingMode::usb);
        // The byte is BCD, so 0x31 stands for index 31 and not for 49.
        report(0x1A, {0x03, 0x31});
        report(0x1A, {0x06, 0x00});
        report(0x16, {0x02, 0x00});
        report(0x11, {0x00});
        report(0x16, {0x12, 0x01});
        reportLevel(0x14, 0x0A, 128);
        reportLevel(0x14, 0x02, 255);
    }

    ControlsRow &row() const { return panel->controls(); }
    /// The commands sent since `from`, once the coalesced ones have gone out.
    std::vector<Bytes> commandsAfterFlush(std::size_t from) {
        // Moves the clock by the controller's whole delay, so a held command is out before the
        // list is read. Starting at `from` leaves out the traffic of connecting.
        clock.advance(RadioController::flushDelay);
        return commandsSent(link(), from);
    }

    std::unique_ptr<RadioStatusView> panel;
};

// ---- What the panel shows ----------------------------------------------------------------

TEST_F(RadioStatusViewTest, DisabledAndSilentUnlessConnected) {
    EXPECT_FALSE(panel->isEnabled());
    connectAndOpen();
    EXPECT_TRUE(panel->isEnabled());
    reportEverySetting();
    controller.disconnect();
    EXPECT_FALSE(panel->isEnabled());
    // What a disabled panel cannot be asked for still sends nothing if it were.
    const auto sent = link().sent.size();
    // Setting a slider from code works even when it is disabled, and 10 differs from both the
    // reported 128 and an empty 0, so the change does happen and has to be stopped further on.
    row().powerSlider().slider().setValue(10);
    EXPECT_EQ(commandsAfterFlush(sent), std::vector<Bytes>{});
}

TEST_F(RadioStatusViewTest, AStateWithEveryFieldUnknownSelectsNothing) {
    // Connected, but no setting has been reported yet.
    connectAndOpen();
    for (auto *picker : {&row().modePicker(), &row().filterPicker(), &row().preampPicker(),
                         &row().attenuatorPicker(), &row().agcPicker()})
        EXPECT_EQ(picker->currentIndex(), -1) << picker->accessibleName().toStdString();
    EXPECT_EQ(row().dataPicker().currentText(), QStringLiteral("Off")) << "unknown shows as off";
    EXPECT_FALSE(row().dataPicker().isEnabled());
    // With no mode known there is no width range to slide over, so the fixed text takes the
    // slider's place. The panel is not shown in this test, so the question is what would be
    // visible if it were.
    EXPECT_TRUE(row().fixedBandwidth().isVisibleTo(panel.get()));
    EXPECT_FALSE(row().bandwidthSlider().isVisibleTo(panel.get()));
    // A slider has no position for "unknown" and rests at 0; the dash is what tells this apart
    // from a level that really is 0.
    for (auto *slider : {&row().powerSlider(), &row().rfGainSlider()}) {
        EXPECT_EQ(slider->slider().value(), 0);
        EXPECT_EQ(slider->valueText(), dash);
    }
    EXPECT_EQ(panel->badge().text(), QStringLiteral("RX"));
    EXPECT_FALSE(panel->splitIndicator().isVisibleTo(panel.get()));
    EXPECT_EQ(panel->sMeter().text(), dash);
    EXPECT_EQ(panel->sMeter().value(), 0.0);
}

TEST_F(RadioStatusViewTest, EachControlShowsItsField) {
    connectAndOpen();
    reportEverySetting();
    // Turns split on, which is what brings up the indicator checked below.
    report(0x0F, {0x01});
    EXPECT_EQ(row().modePicker().currentText(), QStringLiteral("USB"));
    EXPECT_EQ(row().dataPicker().currentText(), QStringLiteral("Off"));
    EXPECT_EQ(row().filterPicker().currentText(), QStringLiteral("FIL2"));
    EXPECT_EQ(row().preampPicker().currentText(), QStringLiteral("Off"));
    EXPECT_EQ(row().attenuatorPicker().currentText(), QStringLiteral("Off"));
    EXPECT_EQ(row().agcPicker().currentText(), QStringLiteral("Fast"));
    EXPECT_EQ(row().bandwidthSlider().slider().value(), 31);
    EXPECT_EQ(row().bandwidthSlider().valueText(), QStringLiteral("2.7 kHz"));
    EXPECT_EQ(row().powerSlider().slider().value(), 128);
    // 128 of 255 is just over half of the radio's 100 W, about 50.2, and is shown without
    // decimals.
    EXPECT_EQ(row().powerSlider().valueText(), QStringLiteral("50 W"));
    EXPECT_EQ(row().rfGainSlider().valueText(), QStringLiteral("100%"));
    EXPECT_TRUE(panel->splitIndicator().isVisibleTo(panel.get()));
    EXPECT_EQ(panel->modelName().text(), QStringLiteral("IC-7300"));

    // The attenuator byte is BCD as well: 0x20 is 20 dB, not 32.
    report(0x11, {0x20});
    report(0x16, {0x02, 0x02});
    report(0x16, {0x12, 0x03});
    EXPECT_EQ(row().attenuatorPicker().currentText(), QStringLiteral("20 dB"));
    EXPECT_EQ(row().preampPicker().currentText(), QStringLiteral("P.AMP2"));
    EXPECT_EQ(row().agcPicker().currentText(), QStringLiteral("Slow"));
    // A value the menu does not offer is no selection, not a wrong one.
    report(0x16, {0x12, 0x07});
    EXPECT_EQ(row().agcPicker().currentIndex(), -1);
}

// What one mode reply must do to the data menu and the bandwidth control.
struct ModeCase {
    const char *name;
    // A raw byte and not the enumeration, so that the table can also hold a code that belongs to
    // no mode.
    std::uint8_t modeCode;
    bool dataEnabled;
    // The lowest and highest index of the slider, both included.
    std::optional<std::pair<int, int>> widthRange; ///< none: "Fixed"
    RadioModel model = RadioModel::ic7300;
};

// Found by GoogleTest when it prints a parameter; without it a failure would show the struct as
// raw bytes.
void PrintTo(const ModeCase &c, std::ostream *out) {
    *out << c.name;
}

class ModeRules : public RadioStatusViewTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeRules, FromUSBTheDataMenuAndTheBandwidthFollowTheMode) {
    const auto &c = GetParam();
    // Both places are set: the controller's selection counts before connecting, and the settings
    // supply the model for the connection.
    settings.setRigModel(c.model);
    controller.setSelectedModel(c.model);
    connectAndOpen();
    // Starting in USB, with the data menu enabled and the slider showing, means that whatever
    // differs later was done by the second mode reply.
    reportMode(OperatingMode::usb);
    report(0x1A, {0x03, 0x20});
    ASSERT_TRUE(row().dataPicker().isEnabled());
    ASSERT_TRUE(row().bandwidthSlider().isVisibleTo(panel.get()));

    report(0x04, {c.modeCode, 0x01});
    EXPECT_EQ(row().dataPicker().isEnabled(), c.dataEnabled);
    // Slider and fixed text replace each other: exactly one is visible, whichever way the mode
    // goes.
    EXPECT_EQ(row().bandwidthSlider().isVisibleTo(panel.get()), c.widthRange.has_value());
    EXPECT_EQ(row().fixedBandwidth().isVisibleTo(panel.get()), !c.widthRange.has_value());
    if (c.widthRange) {
        EXPECT_EQ(row().bandwidthSlider().slider().minimum(), c.widthRange->first);
        EXPECT_EQ(row().bandwidthSlider().slider().maximum(), c.widthRange->second);
    }
}

// FM shows that the two rules are separate: it allows data and yet has a fixed width. DV is run on
// the one model here whose menu offers it. The code of no mode must leave USB's range of 0 to 40
// standing.
INSTANTIATE_TEST_SUITE_P(Modes, ModeRules,
                         ::testing::Values(ModeCase{"FM", 0x05, true, std::nullopt},
                                           ModeCase{"CW", 0x03, false, std::pair{0, 40}},
                                           ModeCase{"AM", 0x02, true, std::pair{0, 49}},
                                           ModeCase{"RTTY", 0x04, false, std::pair{0, 31}},
                                           ModeCase{"DV", 0x17, false, std::nullopt,
                                                    RadioModel::ic705},
                                           // A damaged reply: USB's controls stay.
                                           ModeCase{"CodeOfNoMode", 0x09, true, std::pair{0, 40}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The menus one model offers, entry by entry, and its power text at a raw level of 128.
struct ModelCase {
    RadioModel model;
    std::vector<QString> modes;
    std::vector<QString> dataModes;
    std::vector<QString> attenuators;
    // The same raw 128 gives 5.0, 50 or 100 W, as full scale is 10, 100 or 200 W: 128 / 255 is
    // about 0.502.
    QString powerAtHalf;
};

void PrintTo(const ModelCase &c, std::ostream *out) {
    *out << rawValue(c.model);
}

class ModelOptions : public RadioStatusViewTest, public ::testing::WithParamInterface<ModelCase> {};

// Shared by the two models without extra modes; the third adds WFM and DV after FM.
const std::vector<QString> eightModes = {"LSB", "USB", "AM", "CW", "CW-R", "RTTY", "RTTY-R", "FM"};

TEST_P(ModelOptions, MenusAndPowerFollowTheModel) {
    const auto &c = GetParam();
    // Selecting the model is enough to rebuild the menus, with no radio connected.
    controller.setSelectedModel(c.model);
    EXPECT_EQ(panel->modelName().text(), QString::fromLatin1(rawValue(c.model).data()));
    EXPECT_EQ(entries(row().modePicker()), c.modes);
    EXPECT_EQ(entries(row().dataPicker()), c.dataModes);
    EXPECT_EQ(entries(row().attenuatorPicker()), c.attenuators);
    // Connected, the model is the connection's.
    settings.setRigModel(c.model);
    // The power text is checked on the connection, because it needs a reported level as well as
    // the model.
    connectAndOpen();
    reportLevel(0x14, 0x0A, 128);
    EXPECT_EQ(row().powerSlider().valueText(), c.powerAtHalf);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelOptions,
    ::testing::Values(
        ModelCase{RadioModel::ic705,
                  {"LSB", "USB", "AM", "CW", "CW-R", "RTTY", "RTTY-R", "FM", "WFM", "DV"},
                  {"Off", "On"},
                  {"Off", "20 dB"},
                  "5.0 W"},
        ModelCase{RadioModel::ic7300, eightModes, {"Off", "On"}, {"Off", "20 dB"}, "50 W"},
        ModelCase{RadioModel::ic7760,
                  eightModes,
                  {"Off", "D1", "D2", "D3"},
                  {"Off", "6 dB", "12 dB", "18 dB"},
                  "100 W"}),
    [](const auto &info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "IC-7300"
        // becomes "IC7300".
        std::string name(rawValue(info.param.model));
        std::erase(name, '-');
        return name;
    });

// ---- What each control sends -------------------------------------------------------------

struct CommandCase {
    const char *name;
    // A function and not a pointer, because the table is made before there is a row to take the
    // control from.
    std::function<QWidget &(ControlsRow &)> control;
    Qt::Key key;
    // The command byte followed by its payload, as the controller hands it to the link.
    Bytes sent;
};

void PrintTo(const CommandCase &c, std::ostream *out) {
    *out << c.name;
}

class ControlCommands : public RadioStatusViewTest,
                        public ::testing::WithParamInterface<CommandCase> {};

// The settings must be known first: a key moves a control by one step from its current value, and
// an unknown one has no such starting point.
TEST_P(ControlCommands, AKeyOnTheFocusedControlSendsItsCommand) {
    const auto &c = GetParam();
    showPanel();
    connectAndOpen();
    reportEverySetting();
    auto &control = c.control(row());
    control.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control.hasFocus());
    // Marked after connecting and reporting, so that only what the key causes is counted.
    const auto from = link().sent.size();
    QTest::keyClick(&control, c.key);
    // The whole list is compared, so a second command or a repeat fails as surely as a wrong one.
    EXPECT_EQ(commandsAfterFlush(from), std::vector<Bytes>{c.sent});
}

// The keys go to the slider inside the level control, which is also what takes the focus.
QWidget &slider(LevelSlider &level) {
    return level.slider();
}

// Each expected command is one step from the reported settings. Power goes from 128 to 129, sent
// as 01 29, and RF gain from 255 to 254, sent as 02 54; it steps down because it already stands at
// the top. Mode and filter travel in one command, so changing either repeats the other: AM keeps
// FIL2, and FIL3 keeps USB. Switching data on carries the filter along too.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlCommands,
    ::testing::Values(
        CommandCase{"ModeToAM",
                    [](ControlsRow &r) -> QWidget & { return r.modePicker(); },
                    Qt::Key_Down,
                    {0x06, 0x02, 0x02}},
        CommandCase{"DataOn",
                    [](ControlsRow &r) -> QWidget & { return r.dataPicker(); },
                    Qt::Key_Down,
                    {0x1A, 0x06, 0x01, 0x02}},
        CommandCase{"Filter3",
                    [](ControlsRow &r) -> QWidget & { return r.filterPicker(); },
                    Qt::Key_Down,
                    {0x06, 0x01, 0x03}},
        CommandCase{"Preamp1",
                    [](ControlsRow &r) -> QWidget & { return r.preampPicker(); },
                    Qt::Key_Down,
                    {0x16, 0x02, 0x01}},
        CommandCase{"Attenuator20",
                    [](ControlsRow &r) -> QWidget & { return r.attenuatorPicker(); },
                    Qt::Key_Down,
                    {0x11, 0x20}},
        CommandCase{"AGCMid",
                    [](ControlsRow &r) -> QWidget & { return r.agcPicker(); },
                    Qt::Key_Down,
                    {0x16, 0x12, 0x02}},
        CommandCase{"BandwidthWider",
                    [](ControlsRow &r) -> QWidget & { return slider(r.bandwidthSlider()); },
                    Qt::Key_Right,
                    {0x1A, 0x03, 0x32}},
        CommandCase{"PowerUp",
                    [](ControlsRow &r) -> QWidget & { return slider(r.powerSlider()); },
                    Qt::Key_Right,
                    {0x14, 0x0A, 0x01, 0x29}},
        CommandCase{"RFGainDown",
                    [](ControlsRow &r) -> QWidget & { return slider(r.rfGainSlider()); },
                    Qt::Key_Left,
                    {0x14, 0x02, 0x02, 0x54}}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers a drag, where many positions come faster than they are worth sending.
TEST_F(RadioStatusViewTest, ASliderSendsWhileItMovesAndTheControllerCoalesces) {
    showPanel();
    connectAndOpen();
    reportEverySetting();
    auto &power = row().powerSlider().slider();
    const auto from = link().sent.size();
    // 140 goes out at once. 150 and 160 then fall into the same window, where the later replaces
    // the earlier, so 150 is not sent. The controller's own state takes on all three without
    // waiting.
    for (int level : {140, 150, 160}) {
        power.setSliderDown(true);
        power.setSliderPosition(level);
        EXPECT_EQ(controller.state().powerLevel, level) << "the state follows every position";
    }
    // Letting go must add nothing: the two commands below are the full list.
    power.setSliderDown(false);
    // The first position at once, then only the latest of the window.
    EXPECT_EQ(commandsAfterFlush(from),
              (std::vector<Bytes>{{0x14, 0x0A, 0x01, 0x40}, {0x14, 0x0A, 0x01, 0x60}}));
}

TEST_F(RadioStatusViewTest, TabReachesEveryControlAndAClickLeavesTheArrowsToTuning) {
    showPanel();
    connectAndOpen();
    reportEverySetting();
    std::vector<QWidget *> reached;
    // From the tuning step, whose next stop was Transmit: a stray Space there keys nothing.
    panel->frequencyControl().stepMenu().setFocus(Qt::TabFocusReason);
    // Records the widget holding the focus before each Tab, so the list begins with the step menu
    // itself and ends with the ninth control of the row.
    for (int i = 0; i < 10; ++i) {
        reached.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Takes the button out of the Tab order, which is what keeps the step menu's next stop from
    // being Transmit.
    EXPECT_EQ(panel->transmitButton().focusPolicy(), Qt::NoFocus);
    const std::vector<QWidget *> expected = {&panel->frequencyControl().stepMenu(),
                                             &row().modePicker(),
                                             &row().dataPicker(),
                                             &row().filterPicker(),
                                             &row().preampPicker(),
                                             &row().attenuatorPicker(),
                                             &row().agcPicker(),
                                             &row().bandwidthSlider().slider(),
                                             &row().powerSlider().slider(),
                                             &row().rfGainSlider().slider()};
    EXPECT_EQ(reached, expected);
    // Focus by Tab but not by click: after a mouse pick the arrow keys are still free for tuning.
    for (auto *control : expected)
        EXPECT_EQ(control->focusPolicy(), Qt::TabFocus);
}

TEST_F(RadioStatusViewTest, SpaceOnTheFocusedTransmitButtonKeys) {
    showPanel();
    connectAndOpen();
    reportMode(OperatingMode::usb);
    // The focus policy limits Tab and clicks, not a call from code, so the button can still be
    // given the focus here.
    panel->transmitButton().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&panel->transmitButton(), Qt::Key_Space);
    EXPECT_TRUE(controller.isTransmitRequested());
}

TEST_F(RadioStatusViewTest, SpaceOnTheFocusedMenuOpensIt) {
    showPanel();
    connectAndOpen();
    reportEverySetting();
    auto &mode = row().modePicker();
    mode.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&mode, Qt::Key_Space);
    // Waits for the list, as it may not be on screen directly after the key.
    EXPECT_TRUE(spinUntil([&] { return mode.view()->isVisible(); }));
    // Closes the list again so that the popup is not left open when the panel is destroyed.
    mode.hidePopup();
}

// ---- Transmit button and meters ----------------------------------------------------------

TEST_F(RadioStatusViewTest, TheButtonFollowsTheRequestAndPressesStartAndStop) {
    // The first checks run before connecting, so they see the resting button in a disabled panel.
    auto &button = panel->transmitButton();
    EXPECT_EQ(button.text(), QStringLiteral("Transmit"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Key the transmitter and send the microphone "
                                               "chosen in Settings \u203A Audio"));
    EXPECT_EQ(button.accessibleDescription(), QStringLiteral("Puts the radio into transmit"));
    // The colour comes from the palette's active group, so it does not depend on the window having
    // the focus.
    EXPECT_EQ(button.tint(), button.palette().color(QPalette::Active, QPalette::Highlight));
    connectAndOpen();
    reportMode(OperatingMode::usb);

    // The radio has reported nothing at this point: text, tip and tint change on the request
    // alone, while the meters wait for the radio.
    button.click();
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(button.text(), QStringLiteral("Stop Transmitting"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Return to receive"));
    EXPECT_EQ(button.accessibleDescription(), QStringLiteral("Returns the radio to receive"));
    EXPECT_GT(button.tint().red(), 200);
    EXPECT_FALSE(panel->powerMeter().isVisibleTo(panel.get())) << "the radio is not keyed yet";

    const auto from = link().sent.size();
    button.click();
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(button.text(), QStringLiteral("Transmit"));
    const auto sent = commandsAfterFlush(from);
    // Guards the access to the first element below. Other commands may follow the unkeying one, so
    // only the first is compared.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Bytes{0x1C, 0x00, 0x00}));
}

// Here nothing is requested through the controller: the radio's own report of being keyed is
// enough to exchange the meters and turn the badge.
TEST_F(RadioStatusViewTest, TransmittingShowsPowerSWRAndALCInsteadOfS) {
    connectAndOpen();
    reportLevel(0x15, 0x02, 120);
    EXPECT_EQ(panel->sMeter().text(), QStringLiteral("S9"));
    EXPECT_TRUE(panel->sMeter().isVisibleTo(panel.get()));

    report(0x1C, {0x00, 0x01});
    reportLevel(0x15, 0x11, 213);
    reportLevel(0x15, 0x12, 100);
    reportLevel(0x15, 0x13, 60);
    EXPECT_EQ(panel->badge().text(), QStringLiteral("TX"));
    EXPECT_FALSE(panel->sMeter().isVisibleTo(panel.get()));
    struct Expected {
        MeterBar *meter;
        QString title;
        double value;
        QString text;
    };
    // Traces the scales: raw 213 fills the power bar at 100 W, raw 100 puts the SWR of 2.5 at
    // three quarters, and raw 60 puts the ALC at half.
    for (const auto &[meter, title, value, text] :
         {Expected{&panel->powerMeter(), "Po", 1.0, "100 W"},
          Expected{&panel->swrMeter(), "SWR", 0.75, "2.5"},
          Expected{&panel->alcMeter(), "ALC", 0.5, "50%"}}) {
        EXPECT_TRUE(meter->isVisibleTo(panel.get())) << title.toStdString();
        EXPECT_EQ(meter->title(), title);
        EXPECT_DOUBLE_EQ(meter->value(), value) << title.toStdString();
        EXPECT_EQ(meter->text(), text);
    }

    report(0x1C, {0x00, 0x00});
    EXPECT_EQ(panel->badge().text(), QStringLiteral("RX"));
    EXPECT_TRUE(panel->sMeter().isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->swrMeter().isVisibleTo(panel.get()));
}

// Three meters replace one when the radio is keyed, so room for them has to be there in receive
// already.
TEST_F(RadioStatusViewTest, KeyingDoesNotChangeThePanelsHeight) {
    showPanel();
    connectAndOpen();
    const int receiving = panel->sizeHint().height();
    report(0x1C, {0x00, 0x01});
    EXPECT_EQ(panel->sizeHint().height(), receiving);
}

// The room kept for the three transmit meters is the height the frequency and its RIT row take
// anyway: no band is left empty above the controls row, before keying or after a key and an
// unkey, and no control moves while they come and go.
TEST_F(RadioStatusViewTest, KeyingAndUnkeyingMoveNoControlAndLeaveNoBandAboveTheControls) {
    connectAndOpen();
    // A narrow and a wide panel, as the rows may share out their space differently. The trace puts
    // the width into each failure message.
    for (const int width : {1040, 1920}) {
        SCOPED_TRACE(width);
        panel->resize(width, panel->sizeHint().height());
        panel->show();
        // Lets pending layout work finish, so that the positions measured below are the final
        // ones.
        QCoreApplication::processEvents();
        auto top = [&](const QWidget &w) { return w.mapTo(panel.get(), QPoint(0, 0)).y(); };
        auto bottom = [&](const QWidget &w) { return top(w) + w.height(); };
        const std::vector<const QWidget *> meters{&panel->sMeter(), &panel->powerMeter(),
                                                  &panel->swrMeter(), &panel->alcMeter()};
        // Where each visible widget lies within the panel, the meters left out because they are
        // meant to change. A widget that appears or vanishes alters the map as much as one that
        // moves.
        auto places = [&] {
            std::map<const QWidget *, QRect> result;
            for (const QWidget *w : panel->findChildren<QWidget *>())
                if (w->isVisibleTo(panel.get()) &&
                    std::find(meters.begin(), meters.end(), w) == meters.end())
                    result[w] = QRect(w->mapTo(panel.get(), QPoint(0, 0)), w->size());
            return result;
        };
        // The rows above the controls: the frequency's left column, and the button with its
        // meters on the right.
        auto band = [&] {
            int lowest = std::max(bottom(panel->vfoControls()), bottom(panel->transmitButton()));
            for (const QWidget *meter : meters)
                if (meter->isVisibleTo(panel.get()))
                    lowest = std::max(lowest, bottom(*meter));
            return top(panel->controls()) - lowest;
        };
        // The layout before keying is the reference for both passes at this width.
        const auto receiving = places();
        const int height = panel->sizeHint().height();
        EXPECT_LE(band(), 16) << "receiving";

        // Keyed first and unkeyed after, so the second pass also shows that everything returns to
        // where it was.
        for (const bool keyed : {true, false}) {
            report(0x1C, {0x00, static_cast<std::uint8_t>(keyed ? 0x01 : 0x00)});
            QCoreApplication::processEvents();
            // Makes sure that the report did switch the meters; without this the comparisons below
            // would hold simply because nothing had happened.
            ASSERT_EQ(panel->powerMeter().isVisibleTo(panel.get()), keyed);
            EXPECT_EQ(panel->sizeHint().height(), height) << (keyed ? "keyed" : "unkeyed");
            EXPECT_LE(band(), 16) << (keyed ? "keyed" : "unkeyed");
            EXPECT_GE(top(panel->controls()), bottom(panel->alcMeter()))
                << "the meters lie above the controls";
            EXPECT_TRUE(places() == receiving) << (keyed ? "keyed" : "unkeyed");
        }
    }
}

// ---- Accessibility -----------------------------------------------------------------------

TEST_F(RadioStatusViewTest, EachControlIsNamedAndSaysItsValue) {
    connectAndOpen();
    reportEverySetting();
    // Raw 241 reads S9+60 dB, the text the meter has to speak below.
    reportLevel(0x15, 0x02, 241);
    // Maps the short title on a control to the name a screen reader gives its content. Controls
    // with the same title fall into one entry.
    std::map<QString, QString> containers;
    for (auto *control : panel->findChildren<LabeledControl *>())
        containers[control->accessibleName()] = control->content()->accessibleName();
    const std::map<QString, QString> expected = {{"Mode", "Mode"},
                                                 {"Data", "Data Mode"},
                                                 {"Filter", "Filter"},
                                                 {"Preamp", "Preamp"},
                                                 {"ATT", "Attenuator"},
                                                 {"AGC", "AGC"},
                                                 {"Bandwidth", "Bandwidth"},
                                                 {"Power", "Power"},
                                                 {"RF Gain", "RF Gain"},
                                                 // The groups of the second row, open or closed.
                                                 {"Squelch", "Squelch"},
                                                 {"NB Level", "NB Level"},
                                                 {"NR Level", "NR Level"},
                                                 {"Notch At", "Manual notch position"},
                                                 {"PBT In", "PBT inside"},
                                                 {"PBT Out", "PBT outside"},
                                                 {"Radio Speaker", "Radio speaker"},
                                                 {"Mic Gain", "Microphone gain"},
                                                 {"COMP Level", "Compressor level"},
                                                 {"Speed", "Key speed"},
                                                 {"Pitch", "CW pitch"},
                                                 {"BK Delay", "Break-in delay"}};
    // Bandwidth twice, as a slider and as "Fixed", under one name.
    EXPECT_EQ(containers.size(), expected.size());
    for (const auto &[title, name] : expected) {
        // Two controls share this title, so the entry holds whichever was found last; the count
        // above still covers it.
        if (title != QStringLiteral("Bandwidth")) {
            EXPECT_EQ(containers[title], name) << title.toStdString();
        }
    }
    // The slider speaks its value in the operator's units through the description, as its own
    // number would be the raw 128.
    EXPECT_EQ(row().powerSlider().slider().accessibleDescription(), QStringLiteral("50 W"));
    EXPECT_EQ(row().bandwidthSlider().slider().accessibleDescription(), QStringLiteral("2.7 kHz"));

    // The meter is drawn by itself and so has to bring its own accessible interface; a null here
    // ends the test before it is used.
    auto *meter = QAccessible::queryAccessibleInterface(&panel->sMeter());
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->text(QAccessible::Name), QStringLiteral("S"));
    EXPECT_EQ(meter->text(QAccessible::Value), QStringLiteral("S9+60 dB"));
}

// ---- Repaints ----------------------------------------------------------------------------

struct MeterRepaintCase {
    const char *name;
    bool transmitting;
    std::uint8_t subCommand;
    // A member function pointer, because the table is made before there is a panel to ask.
    MeterBar &(RadioStatusView::*meter)() const;
};

void PrintTo(const MeterRepaintCase &c, std::ostream *out) {
    *out << c.name;
}

class MeterRepaints : public RadioStatusViewTest,
                      public ::testing::WithParamInterface<MeterRepaintCase> {};

// Meter readings keep arriving while connected, so a bar that took its surroundings along would
// repaint the panel over and over.
TEST_P(MeterRepaints, AMeterReplyRepaintsItsBarAlone) {
    const auto &c = GetParam();
    showPanel();
    connectAndOpen();
    reportEverySetting();
    if (c.transmitting)
        report(0x1C, {0x00, 0x01});
    PaintCounter paints;
    // The panel and the boxes around the meter too: the bar draws its own background.
    paints.watch(panel.get());
    // Every child is watched, so a repaint in a part with no link to the meter is caught as well.
    for (auto *widget : panel->findChildren<QWidget *>())
        paints.watch(widget);

    // The first paints of a new window trickle in for a while after it is shown and active:
    // count from the first quiet moment on.
    for (int quiet = 0; quiet < 50; ++quiet) {
        paints.reset();
        testing::spinFor(200ms);
        if (paints.counts().empty())
            break;
    }
    ASSERT_TRUE(paints.counts().empty()) << "the panel never stopped repainting";
    reportLevel(0x15, c.subCommand, 90);
    // The accessor is called on the panel itself, as the smart pointer has no operator for member
    // pointers.
    auto &meter = ((*panel).*c.meter)();
    // The bar slides there, and takes its new text along.
    ASSERT_TRUE(spinUntil([&] { return meter.shownValue() == meter.value(); }));
    // Delivers paints still queued, so a late one is counted too.
    QCoreApplication::processEvents();
    // A slide takes as many paints as it needs, so only the lower bound is fixed.
    EXPECT_GE(paints[&meter], 1);
    // Reports each widget that painted without cause by class and name, instead of stopping at the
    // first.
    for (const auto &[widget, count] : paints.counts())
        if (widget != &meter)
            ADD_FAILURE() << widget->metaObject()->className() << " "
                          << qobject_cast<QWidget *>(widget)->accessibleName().toStdString()
                          << " repainted " << count << " times";
}

// The S meter is run in receive and the other three keyed, because a hidden bar would not paint at
// all.
INSTANTIATE_TEST_SUITE_P(
    Meters, MeterRepaints,
    ::testing::Values(MeterRepaintCase{"S", false, 0x02, &RadioStatusView::sMeter},
                      MeterRepaintCase{"Po", true, 0x11, &RadioStatusView::powerMeter},
                      MeterRepaintCase{"SWR", true, 0x12, &RadioStatusView::swrMeter},
                      MeterRepaintCase{"ALC", true, 0x13, &RadioStatusView::alcMeter}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::testing
