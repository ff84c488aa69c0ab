// The receive, transmit and CW groups under the row of settings, on a controller whose radio is
// scripted: the command each control sends for the operator's key, what each shows of the
// radio's replies, the headings that open and close them, the refusals, and which of them a
// meter reply repaints (none).

#include "ui/panel/FrontPanelGroups.h"
#include "protocol/BCD.h"
#include "session/SessionFixture.h"
#include "support/EventLoop.h"
#include "ui/PaintCounter.h"
#include "ui/panel/ControlsRow.h"
#include "ui/panel/LevelSlider.h"
#include "ui/panel/MeterBar.h"
#include "ui/panel/MorseControls.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/ReceiveControls.h"
#include "ui/panel/TransmitControls.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/SegmentButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// Runs the real panel on a real controller. The tests play the radio by pushing frames into the
// link and read the operator's side from what the link has sent.
class FrontPanelGroupsTest : public SessionTest {
protected:
    // The model and the open groups are set before the panel is built, so each test begins with
    // all three groups open on a model that has a tuner.
    FrontPanelGroupsTest() {
        controller.setSelectedModel(RadioModel::ic7300);
        settings.setPanelSections({true, true, true});
        panel = std::make_unique<RadioStatusView>(settings, controller);
    }
    // The panel works on the settings and the controller, so it is taken down here, before the
    // base fixture's own members go.
    ~FrontPanelGroupsTest() override {
        panel.reset();
        audio.reset();
    }

    // Keyboard focus needs an active window, so tests that press keys call this first. Those that
    // only ask what would be visible or enabled do without it.
    void showPanel() {
        panel->resize(1400, panel->sizeHint().height());
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void report(std::uint8_t command, const Bytes &payload) {
        link().push(radioFrame(command, payload));
    }
    // The value follows the sub-command as two BCD bytes, high digits first: 100 becomes 01 00.
    // The command is a parameter because levels (0x14) and meters (0x15) share this form.
    void reportLevel(std::uint8_t command, std::uint8_t subCommand, std::int64_t value) {
        Bytes payload{subCommand};
        const auto digits = bcdBigEndian(value, 2);
        payload.insert(payload.end(), digits.begin(), digits.end());
        report(command, payload);
    }
    /// USB at 2.7 kHz on 14.2 MHz, every level of the groups at 100 and every switch off.
    void reportEverySetting() {
        // The frequency is BCD with the lowest pair of digits first: 00 00 20 14 00 reads
        // backwards as 14.200000 MHz.
        report(0x03, {0x00, 0x00, 0x20, 0x14, 0x00});
        report(0x04, {0x01, 0x01});
        report(0x1A, {0x03, 0x31});
        for (std::uint8_t sub :
             {0x01, 0x03, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x12})
            reportLevel(0x14, sub, 100);
        // With the switches known to be off, one press of a key on any of them has to ask for on.
        for (std::uint8_t sub : {0x22, 0x40, 0x41, 0x44, 0x46, 0x47, 0x48})
            report(0x16, {sub, 0x00});
        report(0x1C, {0x01, 0x00});
    }
    // The controller holds changes back for a moment, so the test clock is moved past that delay
    // before the link is read. `from` is the number of frames already sent when the action began.
    std::vector<Bytes> commandsAfterFlush(std::size_t from) {
        clock.advance(RadioController::flushDelay);
        return commandsSent(link(), from);
    }

    FrontPanelGroups &groups() const { return panel->groups(); }
    ReceiveControls &receive() const { return groups().receive(); }
    TransmitControls &transmit() const { return groups().transmit(); }
    MorseControls &morse() const { return groups().morse(); }

    /// The keyer takes what it was given and sends it, the radio answering the polls meanwhile.
    void finishSending() {
        // Moves the clock by up to 30 seconds, one at a time. The polls are answered before each,
        // so that the connection is not given up for a silent radio while the keyer works.
        for (int second = 0; second < 30 && controller.isSendingMorse(); ++second) {
            keepAlive();
            clock.advance(1s);
        }
        ASSERT_FALSE(controller.isSendingMorse());
    }

    std::unique_ptr<RadioStatusView> panel;
};

// The control is given as a function because the table is made before there is a panel; the test
// calls it on the groups it has just built. `sent` is the complete list of commands the key may
// cause.
struct KeyCase {
    const char *name;
    std::function<QWidget &(FrontPanelGroups &)> control;
    Qt::Key key;
    std::vector<Bytes> sent;
};

void PrintTo(const KeyCase &c, std::ostream *out) {
    *out << c.name;
}

class GroupCommands : public FrontPanelGroupsTest, public ::testing::WithParamInterface<KeyCase> {};

// The settings are reported first, so that each control has a known value to step from. The whole
// list is compared, which also catches a key that sends more than its own command.
TEST_P(GroupCommands, AKeyOnTheFocusedControlSendsItsCommand) {
    const auto &c = GetParam();
    showPanel();
    connectAndOpen();
    reportEverySetting();
    auto &control = c.control(groups());
    control.setFocus(Qt::TabFocusReason);
    // A hidden or disabled control does not take the focus, so this stops the test before a key
    // press that would prove nothing.
    ASSERT_TRUE(control.hasFocus()) << "reached by Tab";
    const auto from = link().sent.size();
    QTest::keyClick(&control, c.key);
    EXPECT_EQ(commandsAfterFlush(from), c.sent);
}

// The level control wraps a slider with its label and value; the slider inside is what takes the
// focus and the keys.
QWidget &sliderIn(LevelSlider &level) {
    return level.slider();
}
// 100 and a page (a tenth of 0...255) up: 125.
const Bytes up125 = {0x01, 0x25};
// Builds the expected frame: the level command, the sub-command of the control, then the value in
// BCD.
Bytes levelCommand(std::uint8_t sub, const Bytes &value) {
    Bytes bytes{0x14, sub};
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

// Levels start at 100 and a page is 25, so Page Up gives 125 and Page Down 75; End and Home give
// the ends, 255 and 0. Centring the PBT is one key but two commands, inner then outer, both at
// 128. The tuner switch and the tune button share a sub-command and differ in the value, 1 for on
// and 2 for tuning. Down in the break-in list goes from off to the next entry, semi.
INSTANTIATE_TEST_SUITE_P(
    Controls, GroupCommands,
    ::testing::Values(
        KeyCase{"Squelch",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().squelch()); },
                Qt::Key_PageUp,
                {levelCommand(0x03, up125)}},
        KeyCase{"RadioSpeaker",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().radioSpeaker()); },
                Qt::Key_PageUp,
                {levelCommand(0x01, up125)}},
        KeyCase{"NoiseBlankerOn",
                [](auto &g) -> QWidget & { return g.receive().noiseBlanker(); },
                Qt::Key_Space,
                {{0x16, 0x22, 0x01}}},
        KeyCase{"NoiseBlankerLevel",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().noiseBlankerLevel()); },
                Qt::Key_PageUp,
                {levelCommand(0x12, up125)}},
        KeyCase{"NoiseReductionOn",
                [](auto &g) -> QWidget & { return g.receive().noiseReduction(); },
                Qt::Key_Space,
                {{0x16, 0x40, 0x01}}},
        KeyCase{"NoiseReductionLevel",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().noiseReductionLevel()); },
                Qt::Key_PageDown,
                {levelCommand(0x06, {0x00, 0x75})}},
        KeyCase{"AutoNotchOn",
                [](auto &g) -> QWidget & { return g.receive().autoNotch(); },
                Qt::Key_Space,
                {{0x16, 0x41, 0x01}}},
        KeyCase{"ManualNotchOn",
                [](auto &g) -> QWidget & { return g.receive().manualNotch(); },
                Qt::Key_Space,
                {{0x16, 0x48, 0x01}}},
        KeyCase{"NotchPosition",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().notchPosition()); },
                Qt::Key_PageUp,
                {levelCommand(0x0D, up125)}},
        KeyCase{"PbtInner",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().pbtInner()); },
                Qt::Key_End,
                {levelCommand(0x07, {0x02, 0x55})}},
        KeyCase{"PbtOuter",
                [](auto &g) -> QWidget & { return sliderIn(g.receive().pbtOuter()); },
                Qt::Key_Home,
                {levelCommand(0x08, {0x00, 0x00})}},
        KeyCase{"PbtCentre",
                [](auto &g) -> QWidget & { return g.receive().pbtCentreButton(); },
                Qt::Key_Space,
                {levelCommand(0x07, {0x01, 0x28}), levelCommand(0x08, {0x01, 0x28})}},
        KeyCase{"MicGain",
                [](auto &g) -> QWidget & { return sliderIn(g.transmit().micGain()); },
                Qt::Key_PageUp,
                {levelCommand(0x0B, up125)}},
        KeyCase{"CompressorOn",
                [](auto &g) -> QWidget & { return g.transmit().compressor(); },
                Qt::Key_Space,
                {{0x16, 0x44, 0x01}}},
        KeyCase{"CompressorLevel",
                [](auto &g) -> QWidget & { return sliderIn(g.transmit().compressorLevel()); },
                Qt::Key_PageUp,
                {levelCommand(0x0E, up125)}},
        KeyCase{"TunerOn",
                [](auto &g) -> QWidget & { return g.transmit().tuner(); },
                Qt::Key_Space,
                {{0x1C, 0x01, 0x01}}},
        KeyCase{"Tune",
                [](auto &g) -> QWidget & { return g.transmit().tune(); },
                Qt::Key_Space,
                {{0x1C, 0x01, 0x02}}},
        KeyCase{"KeySpeed",
                [](auto &g) -> QWidget & { return sliderIn(g.morse().keySpeed()); },
                Qt::Key_PageUp,
                {levelCommand(0x0C, up125)}},
        KeyCase{"Pitch",
                [](auto &g) -> QWidget & { return sliderIn(g.morse().pitch()); },
                Qt::Key_PageUp,
                {levelCommand(0x09, up125)}},
        KeyCase{"SemiBreakIn",
                [](auto &g) -> QWidget & { return g.morse().breakIn(); },
                Qt::Key_Down,
                {{0x16, 0x47, 0x01}}},
        KeyCase{"BreakInDelay",
                [](auto &g) -> QWidget & { return sliderIn(g.morse().breakInDelay()); },
                Qt::Key_PageUp,
                {levelCommand(0x0F, up125)}}),
    [](const auto &info) { return std::string(info.param.name); });

// The rows run in order on one panel and build on each other: "50%, open" needs the squelch level
// of the row before, the wider filter needs the PBT left at the top, and the end of a tune needs
// the tuning before it. Moving or removing a row can change what later ones show.
TEST_F(FrontPanelGroupsTest, EachControlShowsWhatTheRadioReports) {
    connectAndOpen();
    reportEverySetting();
    struct Case {
        const char *what;
        std::uint8_t command;
        Bytes payload;
        // A function and not a text, since it has to be read after the row's report has been
        // pushed.
        std::function<QString()> shown;
        QString expected;
    };
    // Gives back a reader bound to the slider. A slider without a value reads as an empty text, so
    // the comparison fails plainly instead of dereferencing nothing.
    const auto text = [](LevelSlider &slider) {
        return [&slider] { return slider.valueText().value_or(QString()); };
    };
    // Joins the checked state and the accessible description, so that the look and what a screen
    // reader says must both follow the radio.
    const auto onOff = [](SegmentButton &button) {
        return [&button] {
            return (button.isChecked() ? QStringLiteral("checked, ") : QString()) +
                   button.accessibleDescription();
        };
    };
    // The PBT is centred at 128. With a 2.7 kHz filter half the width is 1.35 kHz: at 0 the shift
    // is all of it, shown as 1.4, while 255 is only 127 steps above the centre, about 1.34, shown
    // as 1.3. A squelch of 128 out of 255 is 50%. The table reports no SWR, so the tuner texts
    // show a dash in its place.
    const Case cases[] = {
        {"squelch", 0x14, {0x03, 0x01, 0x28}, text(receive().squelch()), "50%"},
        {"squelch open", 0x15, {0x01, 0x01}, text(receive().squelch()), "50%, open"},
        {"squelch closed", 0x15, {0x01, 0x00}, text(receive().squelch()), "50%, closed"},
        {"noise blanker on", 0x16, {0x22, 0x01}, onOff(receive().noiseBlanker()), "checked, On"},
        {"noise reduction off", 0x16, {0x40, 0x00}, onOff(receive().noiseReduction()), "Off"},
        {"PBT inside at the top: half the 2.7 kHz up",
         0x14,
         {0x07, 0x02, 0x55},
         text(receive().pbtInner()),
         "+1.3 kHz"},
        {"PBT outside at the bottom",
         0x14,
         {0x08, 0x00, 0x00},
         text(receive().pbtOuter()),
         QStringLiteral("\u22121.4 kHz")},
        {"a wider filter widens the shift",
         0x1A,
         {0x03, 0x40},
         text(receive().pbtInner()),
         "+1.8 kHz"},
        {"radio speaker", 0x14, {0x01, 0x02, 0x55}, text(receive().radioSpeaker()), "100%"},
        {"key speed at the top", 0x14, {0x0C, 0x02, 0x55}, text(morse().keySpeed()), "48 wpm"},
        {"key speed at the bottom", 0x14, {0x0C, 0x00, 0x00}, text(morse().keySpeed()), "6 wpm"},
        {"pitch at the bottom", 0x14, {0x09, 0x00, 0x00}, text(morse().pitch()), "300 Hz"},
        {"full break-in",
         0x16,
         {0x47, 0x02},
         [this] { return morse().breakIn().currentText(); },
         "Full BK"},
        {"tuning",
         0x1C,
         {0x01, 0x02},
         [this] { return transmit().tunerStatus().text(); },
         QStringLiteral("Tuning\u2026 SWR \u2014")},
        {"the tune ends with its SWR",
         0x1C,
         {0x01, 0x01},
         [this] { return transmit().tunerStatus().text(); },
         QStringLiteral("Tuned: SWR \u2014")},
        {"VOX on at the radio: only Off is offered",
         0x16,
         {0x46, 0x01},
         [this] { return transmit().voxOff().accessibleDescription(); },
         "VOX on"},
    };
    for (const auto &c : cases) {
        report(c.command, c.payload);
        EXPECT_EQ(c.shown(), c.expected) << c.what;
    }
    // The VOX row comes after the tune and is not announced here, so the last text is still the
    // tuner's.
    EXPECT_EQ(Announcer::of(&transmit()).lastText(), QStringLiteral("Tuned: SWR \u2014"))
        << "the tune's end is said";
    // VOX was left on by the last row of the table, so the button to switch it off is offered
    // until the radio reports it off.
    EXPECT_TRUE(transmit().voxOff().isEnabled());
    report(0x16, {0x46, 0x00});
    EXPECT_FALSE(transmit().voxOff().isEnabled()) << "nothing to switch off";
}

// `isVisibleTo` asks whether the meter would show if the panel did, so the panel itself need not
// be on the screen.
TEST_F(FrontPanelGroupsTest, TheCompressionMeterShowsWhileTransmittingOnly) {
    connectAndOpen();
    reportEverySetting();
    auto &meter = transmit().compressionMeter();
    EXPECT_FALSE(meter.isVisibleTo(panel.get()));
    // The radio reports transmitting; a meter reading of 128 out of 255 is then shown as 50%. The
    // report of the end of transmission hides the meter again.
    report(0x1C, {0x00, 0x01});
    reportLevel(0x15, 0x14, 128);
    EXPECT_TRUE(meter.isVisibleTo(panel.get()));
    EXPECT_EQ(meter.text(), QStringLiteral("50%"));
    report(0x1C, {0x00, 0x00});
    EXPECT_FALSE(meter.isVisibleTo(panel.get()));
}

// Covers both directions: a heading writes the open state to the settings, and a change of the
// settings moves the panel.
TEST_F(FrontPanelGroupsTest, HeadingsOpenAndCloseTheGroupsAndTheSettingsKeepThem) {
    showPanel();
    connectAndOpen();
    settings.setPanelSections({false, false, false});
    // The height with everything closed is the measure for the two comparisons below.
    const auto panelHeight = panel->sizeHint().height();
    // In the order of the headings, so that one index serves for a heading and its contents.
    QWidget *contents[] = {&receive(), &transmit(), &morse()};
    for (std::size_t group = 0; group < 3; ++group) {
        EXPECT_FALSE(contents[group]->isVisibleTo(panel.get())) << group;
        auto &heading = groups().heading(group);
        EXPECT_EQ(heading.focusPolicy(), Qt::TabFocus);
        heading.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&heading, Qt::Key_Space);
        EXPECT_TRUE(contents[group]->isVisibleTo(panel.get())) << group;
        EXPECT_EQ(heading.accessibleDescription(), QStringLiteral("Open"));
    }
    EXPECT_EQ(settings.panelSections(), (PanelSections{true, true, true}));
    EXPECT_GT(panel->sizeHint().height(), panelHeight) << "open groups take rows of their own";
    // The mouse closes just the middle group; the other two flags must stay as they were.
    QTest::mouseClick(&groups().heading(1), Qt::LeftButton);
    EXPECT_EQ(settings.panelSections(), (PanelSections{true, false, true}));
    EXPECT_FALSE(transmit().isVisibleTo(panel.get()));
    // Closed, nothing in them is in the Tab chain.
    for (auto *widget : transmit().findChildren<QWidget *>())
        EXPECT_FALSE(widget->isVisibleTo(panel.get()) && widget->focusPolicy() & Qt::TabFocus)
            << widget->accessibleName().toStdString();
    // Closes them through the settings and not the headings. The height has to come back exactly,
    // so closed groups leave no spacing behind.
    settings.setPanelSections({false, false, false});
    EXPECT_EQ(panel->sizeHint().height(), panelHeight) << "closed groups take no room";
}

// The transmit group in the middle is closed, which shows that the focus order leaps over it and
// still goes on into CW.
TEST_F(FrontPanelGroupsTest, TabGoesFromTheHeadingsIntoTheOpenGroupsInOrder) {
    showPanel();
    connectAndOpen();
    settings.setPanelSections({true, false, true});
    // The last stop of the row of settings, from which the next Tab has to reach the first
    // heading.
    panel->controls().rfGainSlider().slider().setFocus(Qt::TabFocusReason);
    for (std::size_t group = 0; group < 3; ++group) {
        // Each key goes to the widget that holds the focus at that moment, as a real press would.
        // All three headings come first, that of the closed group included, or it could not be
        // opened from the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &groups().heading(group))
            << "from the row of settings to the headings";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &receive().squelch().slider())
        << QApplication::focusWidget()->accessibleName().toStdString();
    // Through the receive group, past the closed transmit group, into CW.
    std::vector<QString> reached;
    // Stops at the first control of the CW group, or after 40 presses if the order never leads
    // there. The names passed on the way are kept for the checks below.
    for (int press = 0; press < 40 && reached.size() < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget()->accessibleName());
        if (QApplication::focusWidget() == &morse().keySpeed().slider())
            break;
    }
    EXPECT_EQ(QApplication::focusWidget(), &morse().keySpeed().slider());
    for (const auto &name : {QStringLiteral("Noise blanker"), QStringLiteral("PBT outside"),
                             QStringLiteral("Centre PBT"), QStringLiteral("Radio speaker")})
        EXPECT_NE(std::find(reached.begin(), reached.end(), name), reached.end())
            << name.toStdString();
    EXPECT_EQ(std::find(reached.begin(), reached.end(), QStringLiteral("Microphone gain")),
              reached.end())
        << "the closed group is skipped";
}

// The change is followed at once in both directions, without a new panel or a connection.
TEST_F(FrontPanelGroupsTest, TheRadioSpeakerIsOfferedOverUsbOnly) {
    EXPECT_TRUE(receive().radioSpeaker().isVisibleTo(panel.get()));
    settings.setConnectionType(ConnectionType::network);
    EXPECT_FALSE(receive().radioSpeaker().isVisibleTo(panel.get()));
    settings.setConnectionType(ConnectionType::usb);
    EXPECT_TRUE(receive().radioSpeaker().isVisibleTo(panel.get()));
}

// There is no connection in this test. `isEnabledTo` looks at the controls below the panel and
// leaves the panel's own state out, so what is seen here comes from the model.
TEST_F(FrontPanelGroupsTest, AModelWithoutATunerSaysSoAndOffersNoTune) {
    controller.setSelectedModel(RadioModel::ic705);
    EXPECT_FALSE(transmit().tune().isEnabledTo(panel.get()));
    EXPECT_FALSE(transmit().tuner().isEnabledTo(panel.get()));
    EXPECT_EQ(transmit().tunerStatus().text(), QStringLiteral("No tuner in the IC-705"));
    // Going back to a model with a tuner must also clear the sentence, not just enable the
    // buttons.
    controller.setSelectedModel(RadioModel::ic7300);
    EXPECT_TRUE(transmit().tune().isEnabledTo(panel.get()));
    EXPECT_EQ(transmit().tunerStatus().text(), QString());
}

// The keyer in CW on 20 m: what is typed goes out, in 30-character messages.
TEST_F(FrontPanelGroupsTest, TheEntrySendsWhatIsTypedAndStopStopsIt) {
    showPanel();
    connectAndOpen();
    reportEverySetting();
    // Moves the radio from the USB of the common settings to CW at 14.030 MHz; the entry refuses
    // text in other modes.
    report(0x03, {0x00, 0x00, 0x03, 0x14, 0x00});
    report(0x04, {0x03, 0x01});
    auto &entry = morse().entry();
    entry.setFocus(Qt::TabFocusReason);
    const auto from = link().sent.size();
    // 33 characters, three more than one message holds, so the text has to be split.
    QTest::keyClicks(&entry, QStringLiteral("cq test de n0call n0call n0call k"));
    QTest::keyClick(&entry, Qt::Key_Return);
    const auto sent = commandsAfterFlush(from);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().front(), 0x17);
    // 31 bytes are the command byte and 30 characters.
    EXPECT_LE(sent.front().size(), 31U) << "one message of 30 characters at most at a time";
    EXPECT_EQ(entry.text(), QString()) << "taken";
    EXPECT_TRUE(morse().stop().isEnabled());

    const auto beforeStop = link().sent.size();
    morse().stop().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&morse().stop(), Qt::Key_Space);
    // The stop is the same command with the single byte FF. The exact list shows that the rest of
    // the text is not sent along with it.
    EXPECT_EQ(commandsAfterFlush(beforeStop), (std::vector<Bytes>{{0x17, 0xFF}}));
    EXPECT_FALSE(morse().stop().isEnabled());
}

// The mode is checked when the text is sent, not while it is typed: the letters go in, Return
// sends no command, and the text stays in the field.
TEST_F(FrontPanelGroupsTest, TextOutsideCwIsRefusedSaidAndKept) {
    showPanel();
    connectAndOpen();
    reportEverySetting(); // USB
    auto &entry = morse().entry();
    entry.setFocus(Qt::TabFocusReason);
    const auto from = link().sent.size();
    QTest::keyClicks(&entry, QStringLiteral("TEST"));
    QTest::keyClick(&entry, Qt::Key_Return);
    EXPECT_EQ(commandsAfterFlush(from), std::vector<Bytes>{});
    EXPECT_EQ(entry.text(), QStringLiteral("TEST")) << "kept, to send once in CW";
    // Asserted before it is dereferenced. The groups must show the controller's own sentence and
    // not a wording of their own.
    ASSERT_TRUE(controller.panelIssue());
    EXPECT_EQ(groups().issue().text(), *controller.panelIssue());
}

TEST_F(FrontPanelGroupsTest, StoredMessagesGoOutOnTheirKeysWhichTheButtonsShow) {
    // Messages are counted from 0, so this is the second one. It is set before the radio connects,
    // while the first keeps the key it had.
    settings.setStoredMessage(1, {QStringLiteral("TU 5NN"), QStringLiteral("Ctrl+Alt+E")});
    showPanel();
    connectAndOpen();
    reportEverySetting();
    report(0x03, {0x00, 0x00, 0x03, 0x14, 0x00});
    report(0x04, {0x03, 0x01});
    EXPECT_EQ(morse().storedMessage(0).text(), QStringLiteral("CQ  Alt+1"));
    EXPECT_EQ(morse().storedMessage(1).text(), QStringLiteral("Exchange  Ctrl+Alt+E"));
    auto from = link().sent.size();
    // Sent to the panel and not to a button, since the keys must work wherever the focus is in it.
    // The text goes out as plain characters after the command byte.
    QTest::keyClick(panel.get(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(commandsAfterFlush(from), (std::vector<Bytes>{{0x17, 'T', 'U', ' ', '5', 'N', 'N'}}));

    // The keys work with the CW group closed too.
    settings.setPanelSections({false, false, false});
    // The keyer has to be done with the message before, so that what the next key sends can be
    // counted on its own.
    finishSending();
    from = link().sent.size();
    QTest::keyClick(panel.get(), Qt::Key_1, Qt::AltModifier);
    ASSERT_EQ(commandsAfterFlush(from).size(), 1U) << "the CQ message";
    settings.setPanelSections({true, true, true});
    finishSending();

    // Another key set in the settings takes over at once.
    settings.setStoredMessage(1, {QStringLiteral("TU 5NN"), QStringLiteral("Ctrl+9")});
    EXPECT_EQ(morse().storedMessage(1).text(), QStringLiteral("Exchange  Ctrl+9"));
    finishSending();
    from = link().sent.size();
    // The old key is pressed first and then the new one. Exactly one message in the list means
    // that the old key no longer does anything; had both worked, there would be two.
    QTest::keyClick(panel.get(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(panel.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(commandsAfterFlush(from), (std::vector<Bytes>{{0x17, 'T', 'U', ' ', '5', 'N', 'N'}}));
}

// Meter replies arrive many times a second, so a repaint of the groups for each would cost the
// interface dearly. The group container and all widgets below it are watched.
TEST_F(FrontPanelGroupsTest, AnSMeterReplyRepaintsNoneOfTheGroups) {
    showPanel();
    connectAndOpen();
    reportEverySetting();
    PaintCounter paints;
    paints.watch(&groups());
    for (auto *widget : groups().findChildren<QWidget *>())
        paints.watch(widget);
    // Showing the panel and the reports cause repaints of their own. This waits for 200 ms without
    // any, for up to 50 rounds or about ten seconds, and starts the count afresh each round.
    for (int quiet = 0; quiet < 50; ++quiet) {
        paints.reset();
        testing::spinFor(200ms);
        if (paints.counts().empty())
            break;
    }
    // If the groups never came to rest, later paints could not be laid to the meter.
    ASSERT_TRUE(paints.counts().empty()) << "the groups never stopped repainting";
    // Ten different readings, 60 to 150, so that none is passed over as a repeat of the one
    // before.
    for (int reply = 0; reply < 10; ++reply)
        reportLevel(0x15, 0x02, 60 + reply * 10);
    // Repaints are delivered by the event loop, so it has to run before the counts mean anything.
    testing::spinFor(200ms);
    // Reports each widget that painted by class and accessible name, so that a failure points at
    // the one to look into.
    for (const auto &[widget, count] : paints.counts())
        ADD_FAILURE() << widget->metaObject()->className() << " "
                      << qobject_cast<QWidget *>(widget)->accessibleName().toStdString()
                      << " repainted " << count << " times";
}

} // namespace
} // namespace orvane::testing
