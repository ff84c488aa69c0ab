// The VFO, split, RIT and ∆TX controls in the main window, driven by real clicks, keys, the
// wheel and drags offscreen; and how they look light and dark (ORVANE_UI_SCREENSHOTS saves the
// pictures; run again with QT_SCALE_FACTOR=2 for a HiDPI screen).

#include "ui/panel/VfoControls.h"
#include "session/ScopeSweep.h"
#include "support/EventLoop.h"
#include "ui/DesktopPalette.h"
#include "ui/help/HelpWindow.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrequencyDisplay.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/RitOffsetControl.h"
#include "ui/panel/TransmitButton.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/widgets/Announcer.h"
#include "ui/window/MainWindowFixture.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <functional>

namespace orvane::testing {
namespace {

// Runs the main window against a test link: frames pushed into the link play the radio, and input
// events play the operator. The tests then compare what the controls show and speak, what the
// controller's state holds and which commands reached the link. Most begin with showWithVfos(),
// which sets a known radio state and then marks the end of the earlier traffic in `from`, so that
// sent() reports only what the test itself caused. Time comes from a clock the tests advance by
// hand, and queued commands are collected after such an advance.
class VfoControlsTest : public MainWindowTest {
protected:
    RadioStatusView &panel() const {
        // The cast is unchecked, so it holds only while the window's controls panel really is a
        // RadioStatusView.
        return static_cast<RadioStatusView &>(window->controlsPanel());
    }
    VfoControls &vfos() const { return panel().vfoControls(); }

    /// Shown and connected to an IC-7300 on 14.200.000 USB whose other VFO is on 14.205.000
    /// USB, split off, RIT and ∆TX off at a 0 Hz offset.
    void showWithVfos() {
        showWindow();
        connectPlaying();
        // Frequencies travel as packed decimal digits, lowest pair first: 00 50 20 14 00 reads
        // backwards as 00 14 20 50 00, which is 14.205.000 Hz. The leading 01 in the 0x25 and 0x26
        // payloads names the other VFO. For 0x21 the first byte picks the offset (00), RIT (01) or
        // ∆TX (02).
        for (const auto &[command, payload] : std::vector<std::pair<std::uint8_t, Bytes>>{
                 {0x03, {0x00, 0x00, 0x20, 0x14, 0x00}},
                 {0x04, {0x01, 0x01}},
                 {0x25, {0x01, 0x00, 0x50, 0x20, 0x14, 0x00}},
                 {0x26, {0x01, 0x01, 0x00, 0x01}},
                 {0x0F, {0x00}},
                 {0x21, {0x00, 0x00, 0x00, 0x00}},
                 {0x21, {0x01, 0x00}},
                 {0x21, {0x02, 0x00}},
             })
            link().push(radioFrame(command, payload));
        // Taken last, so that whatever was sent while connecting and in answer to these frames is
        // left out of sent().
        from = link().sent.size();
    }

    /// Every command sent since `from`, after the flush, each as command byte and payload.
    std::vector<Bytes> sent() {
        // Moves the test's clock as a side effect, so a call also lets time pass for everything
        // else that runs on it.
        clock.advance(CommandQueue::flushDelay);
        return commandsSent(link(), from);
    }

    std::size_t from = 0;
};

// One control with both of its ways in. The click comes first and the shortcut second, on the same
// window, so `again` is the command expected from the state the click left behind.
struct InputCase {
    const char *name;
    std::function<QAction &(VfoControls &)> action;
    Qt::Key key; // with Ctrl+Shift
    Bytes clicked;
    Bytes again;        // the shortcut after the click: a switch goes back off
    const char *spoken; // what the click says
};

class VfoInput : public VfoControlsTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(VfoInput, AClickAndThenTheShortcutEachSendTheCommand) {
    showWithVfos();
    auto &action = GetParam().action(vfos());
    // Attached after the setup, so that announcements made while connecting are not counted.
    QSignalSpy said(&Announcer::of(window.get()), &Announcer::said);
    QTest::mouseClick(&vfos().buttonFor(action), Qt::LeftButton);
    // Stops the test here if nothing was said, since front() on an empty spy is undefined. It also
    // comes before the key press, so the count covers the click alone.
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.front().front().toString(), QString::fromUtf8(GetParam().spoken));
    QTest::keyClick(window.get(), GetParam().key, Qt::ControlModifier | Qt::ShiftModifier);
    // The whole list is compared, so an extra or repeated command fails as well as a missing one.
    EXPECT_EQ(sent(), (std::vector<Bytes>{GetParam().clicked, GetParam().again}));
    EXPECT_TRUE(action.toolTip().contains(action.shortcut().toString(QKeySequence::NativeText)))
        << "the tooltip names the shortcut";
}

// The switches flip their last byte between the two inputs, as split does with 0F 01 and then 0F
// 00. The one-time actions, equalize, swap and clear, send the same bytes twice. Swap speaks
// 14.205.000 because the other VFO's frequency becomes the one in use.
INSTANTIATE_TEST_SUITE_P(
    VfoControlsTest, VfoInput,
    ::testing::Values(
        InputCase{
            "otherVfo", &VfoControls::abAction, Qt::Key_V, {0x07, 0x01}, {0x07, 0x00}, "VFO B"},
        InputCase{"equalize",
                  &VfoControls::equalizeAction,
                  Qt::Key_E,
                  {0x07, 0xA0},
                  {0x07, 0xA0},
                  "Other VFO set to this one"},
        InputCase{"swap",
                  &VfoControls::swapAction,
                  Qt::Key_W,
                  {0x07, 0xB0},
                  {0x07, 0xB0},
                  "VFOs exchanged, 14.205.000 megahertz"},
        InputCase{
            "split", &VfoControls::splitAction, Qt::Key_S, {0x0F, 0x01}, {0x0F, 0x00}, "Split on"},
        InputCase{"rit",
                  &VfoControls::ritAction,
                  Qt::Key_R,
                  {0x21, 0x01, 0x01},
                  {0x21, 0x01, 0x00},
                  "RIT on"},
        InputCase{"xit",
                  &VfoControls::xitAction,
                  Qt::Key_X,
                  {0x21, 0x02, 0x01},
                  {0x21, 0x02, 0x00},
                  "Delta TX on"},
        InputCase{"clearOffset",
                  &VfoControls::clearOffsetAction,
                  Qt::Key_C,
                  {0x21, 0x00, 0x00, 0x00, 0x00},
                  {0x21, 0x00, 0x00, 0x00, 0x00},
                  "Offset cleared"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VfoControlsTest, TheVfoLabelFollowsTheSelectionAndTheExchangeMovesTheFrequency) {
    showWithVfos();
    EXPECT_EQ(vfos().vfoLabel().text(), QStringLiteral("VFO")) << "not known before it is chosen";
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vfos().vfoLabel().text(), QStringLiteral("VFO B"));
    EXPECT_EQ(Announcer::of(window.get()).lastText(), QStringLiteral("VFO B"))
        << "said, as the focus stays where it was";
    // The radio answers the reads that follow: it was on A, and B is on 14.205.000.
    link().push(radioFrame(0x03, {0x00, 0x50, 0x20, 0x14, 0x00}));
    link().push(radioFrame(0x25, {0x01, 0x00, 0x00, 0x20, 0x14, 0x00}));
    EXPECT_EQ(panel().frequencyControl().display().text(), QStringLiteral("14.205.000"));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vfos().vfoLabel().text(), QStringLiteral("VFO A"));
    // No frame was pushed after this second key press, so the display shows the other VFO's
    // frequency as last reported, without waiting for the radio.
    EXPECT_EQ(panel().frequencyControl().display().text(), QStringLiteral("14.200.000"));
    QTest::mouseClick(&vfos().buttonFor(vfos().swapAction()), Qt::LeftButton);
    // The exchange likewise shows at once: 14.205.000 had become the other VFO's frequency with
    // the key press before.
    EXPECT_EQ(panel().frequencyControl().display().text(), QStringLiteral("14.205.000"));
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x07, 0x01}, {0x07, 0x00}, {0x07, 0xB0}}));
    EXPECT_FALSE(vfos().buttonFor(vfos().receiverAction()).isVisibleTo(window.get()))
        << "the IC-7300 has no sub receiver";
}

TEST_F(VfoControlsTest, SplitShowsTheTransmitFrequencyWhichTunesTheOtherVfo) {
    showWithVfos();
    auto &transmit = vfos().transmitFrequency();
    EXPECT_FALSE(transmit.isVisibleTo(window.get()));
    link().push(radioFrame(0x0F, {0x01}));
    ASSERT_TRUE(transmit.isVisibleTo(window.get()));
    EXPECT_TRUE(vfos().splitAction().isChecked());
    // Lets the layout run for the field that has just appeared. The height and the digit rectangle
    // used below are valid only after that.
    QCoreApplication::processEvents();
    auto &digits = transmit.display();
    EXPECT_EQ(digits.text(), QStringLiteral("14.205.000"));
    EXPECT_LT(digits.height(), panel().frequencyControl().display().height()) << "smaller";

    // The wheel on its kilohertz digit.
    const auto *kilohertz = digits.digits().cell(3);
    ASSERT_NE(kilohertz, nullptr);
    const QPoint at = kilohertz->rect.center().toPoint();
    QTest::mouseMove(&digits, at);
    // An angle delta of 120 is one notch of an ordinary wheel. The event is sent straight to the
    // digits, with the position that decides which digit turns.
    QWheelEvent wheel(at, digits.mapToGlobal(QPointF(at)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&digits, &wheel);
    EXPECT_EQ(controller.state().otherFrequency, 14'206'000);
    EXPECT_EQ(controller.state().frequency, 14'200'000) << "the receive frequency stays";

    // Typed entry by its own shortcut.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(transmit.isEditing());
    // The entry is read in megahertz, with missing decimals as zeros: 14.21 becomes 14'210'000 Hz.
    transmit.entryField().setText(QStringLiteral("14.21"));
    QTest::keyClick(&transmit.entryField(), Qt::Key_Return);
    EXPECT_FALSE(transmit.isEditing());
    EXPECT_EQ(controller.state().otherFrequency, 14'210'000);
    EXPECT_FALSE(panel().frequencyControl().isEditing());

    const auto frames = sent();
    ASSERT_GE(frames.size(), 2U);
    // Only the last command is pinned to exact bytes. After the 01 for the other VFO, 00 00 21 14
    // 00 reads backwards as 14.210.000.
    EXPECT_EQ(frames.back(), (Bytes{0x25, 0x01, 0x00, 0x00, 0x21, 0x14, 0x00}));

    // The frequency's spoken text and the transmit button's tooltip name where keying goes.
    auto *spoken = QAccessible::queryAccessibleInterface(&panel().frequencyControl().display());
    ASSERT_NE(spoken, nullptr);
    ASSERT_NE(spoken->textInterface(), nullptr);
    EXPECT_EQ(spoken->textInterface()->text(0, spoken->textInterface()->characterCount()),
              QStringLiteral("14.200.000 megahertz, transmit 14.210.000"));
    EXPECT_TRUE(
        panel().transmitButton().toolTip().contains(QStringLiteral("on 14.210.000 MHz (split)")));

    link().push(radioFrame(0x0F, {0x00}));
    EXPECT_FALSE(transmit.isVisibleTo(window.get()));
    // The same accessible interface is asked again, so its text has to be built from the current
    // state and drop the transmit part once split is off.
    EXPECT_EQ(spoken->textInterface()->text(0, spoken->textInterface()->characterCount()),
              QStringLiteral("14.200.000 megahertz"));
}

TEST_F(VfoControlsTest, TheOffsetMovesByWheelDragAndKeysWithinItsLimitsAndClears) {
    showWithVfos();
    auto &offset = vfos().offset();
    EXPECT_EQ(offset.text(), QStringLiteral("0.000 kHz"));
    const QPoint middle = offset.rect().center();
    // One line is one wheel notch, and a negative count turns down. A plain notch is 10 Hz and one
    // with Shift 100 Hz, so three up give 30 and two down with Shift give 30 - 200 = -170.
    auto turn = [&](int lines, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent wheel(middle, offset.mapToGlobal(QPointF(middle)), {}, {0, 120 * lines},
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&offset, &wheel);
    };
    turn(3);
    EXPECT_EQ(controller.state().ritOffset, 30);
    turn(-2, Qt::ShiftModifier);
    EXPECT_EQ(controller.state().ritOffset, -170);
    EXPECT_EQ(offset.text(), QStringLiteral("-0.170 kHz"));

    // A drag 40 points upward: ten steps of 10 Hz from where it began.
    QTest::mousePress(&offset, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&offset, middle - QPoint(0, 40));
    QTest::mouseRelease(&offset, Qt::LeftButton, {}, middle - QPoint(0, 40));
    // Four points make one step, and the drag adds to the value it began with: -170 + 10 * 10 =
    // -70.
    EXPECT_EQ(controller.state().ritOffset, -70);

    offset.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&offset, Qt::Key_PageUp);
    QTest::keyClick(&offset, Qt::Key_Up);
    // Page Up adds 100 Hz and Up adds 10 Hz: -70 + 100 + 10 = 40.
    EXPECT_EQ(controller.state().ritOffset, 40);
    link().push(radioFrame(0x21, {0x00, 0x90, 0x99, 0x00})); // the radio: +9.990 kHz
    // A report that arrives just after the operator's own change may be held back in favour of
    // that change. The same frame is therefore pushed again once the window has passed, and only
    // then must the state follow it.
    clock.advance(CommandQueue::suppressionWindow);
    link().push(radioFrame(0x21, {0x00, 0x90, 0x99, 0x00}));
    ASSERT_EQ(controller.state().ritOffset, 9'990);
    QTest::keyClick(&offset, Qt::Key_PageUp);
    // 9'990 + 100 would be 10'090, which does not fit the four decimal digits the command carries,
    // so the value stops at the limit.
    EXPECT_EQ(controller.state().ritOffset, 9'999) << "held to 9.999 kHz";
    QTest::keyClick(&offset, Qt::Key_Delete);
    EXPECT_EQ(controller.state().ritOffset, 0);

    auto *element = QAccessible::queryAccessibleInterface(&offset);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->valueInterface(), nullptr);
    element->valueInterface()->setCurrentValue(-250);
    EXPECT_EQ(controller.state().ritOffset, -250) << "a screen reader sets it in hertz";
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("RIT offset"));
    // After the 00 for the offset, 50 02 is 0250 with the lowest pair first, and the closing 01
    // marks it as negative.
    EXPECT_EQ(sent().back(), (Bytes{0x21, 0x00, 0x50, 0x02, 0x01}));
}

TEST_F(VfoControlsTest, TheIc7760OffersItsSubReceiver) {
    // Model and address are set before the window connects, so that the connection is made as this
    // radio.
    settings.setRigModel(RadioModel::ic7760);
    settings.setCivAddress(0xB2);
    showWindow();
    connectPlaying();
    auto &button = vfos().buttonFor(vfos().receiverAction());
    EXPECT_TRUE(button.isVisibleTo(window.get()));
    from = link().sent.size();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(controller.state().selectedReceiver, 1);
    // Reads the link directly and does not advance the clock, so the command must have gone out
    // with the click itself. at() throws if nothing was sent, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(link().sent.at(from).frame.payload, Bytes{0xD1});
    EXPECT_EQ(button.text(), QStringLiteral("Sub"));
}

// A shortcut moved without Help following would send the operator to a key that does nothing.
TEST_F(VfoControlsTest, HelpListsEveryShortcut) {
    // The labels exist as soon as the window is constructed, so it need not be shown for its text
    // to be collected.
    HelpWindow help;
    QString page;
    for (const auto *label : help.findChildren<QLabel *>())
        page += label->text() + QLatin1Char(' ');
    std::vector<QAction *> actions{&vfos().abAction(),
                                   &vfos().equalizeAction(),
                                   &vfos().swapAction(),
                                   &vfos().splitAction(),
                                   &vfos().ritAction(),
                                   &vfos().xitAction(),
                                   &vfos().clearOffsetAction(),
                                   &vfos().receiverAction(),
                                   &vfos().transmitFrequency().editAction()};
    for (const auto *action : actions) {
        // The portable form spells the keys the same way on every platform, so the help page has
        // to use that spelling, such as Ctrl+Shift+V.
        const auto key = action->shortcut().toString(QKeySequence::PortableText);
        // Checked on its own because every string contains the empty one: an action without a
        // shortcut would otherwise pass the search below.
        EXPECT_FALSE(key.isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(page.contains(key)) << key.toStdString();
    }
}

// Light or dark, and the model: the IC-705's frequencies have the most digits, the IC-7760 has
// the Main/Sub button as well.
class SplitLook : public VfoControlsTest,
                  public ::testing::WithParamInterface<std::tuple<bool, RadioModel>> {
protected:
    // The old palette is copied before the body replaces it. The window is then built anew, so
    // that it is constructed under the new palette and with the chosen model and address.
    SplitLook()
        : savedPalette(QApplication::palette()) {
        QApplication::setPalette(desktopPalette(std::get<0>(GetParam())));
        settings.setRigModel(std::get<1>(GetParam()));
        settings.setCivAddress(defaultCIVAddress(std::get<1>(GetParam())));
        window = std::make_unique<MainWindow>(settings, controller);
    }
    ~SplitLook() override {
        // The window goes before the palette is restored, so it never has to restyle itself for a
        // change meant for the next test.
        window.reset();
        QApplication::setPalette(savedPalette);
    }
    QPalette savedPalette;
};

// At the smallest window, with split, RIT and ∆TX on: every control keeps its size and none
// overlaps another, and the scope keeps its room.
TEST_P(SplitLook, AtTheSmallestWindowNothingCrowds) {
    showWithVfos();
    // Turns on split, RIT and ∆TX and sets the offset: 00 03 01 is 0300 with the negative mark, so
    // -300 Hz.
    for (const auto &[command, payload] :
         std::vector<std::pair<std::uint8_t, Bytes>>{{0x0F, {0x01}},
                                                     {0x21, {0x01, 0x01}},
                                                     {0x21, {0x02, 0x01}},
                                                     {0x21, {0x00, 0x00, 0x03, 0x01}}})
        link().push(radioFrame(command, payload));
    // Makes the label read VFO B, which is longer than the bare VFO shown before a choice. No new
    // frequency is pushed afterwards, and the marker check below still counts on 14.200.000 for
    // receive and 14.205.000 for transmit.
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    window->resize(window->minimumSizeHint());
    // The resize takes full effect only once the pending layout events have run, and the geometry
    // checks below need the final positions.
    QCoreApplication::processEvents();
    EXPECT_LE(window->centralWidget()->height(), MainWindow::minimumContentSize.height());

    std::vector<QWidget *> shown;
    for (auto *widget :
         {static_cast<QWidget *>(&vfos().vfoLabel()), static_cast<QWidget *>(&vfos().offset()),
          static_cast<QWidget *>(&vfos().transmitFrequency()),
          static_cast<QWidget *>(&panel().frequencyControl()),
          static_cast<QWidget *>(&panel().transmitButton())})
        shown.push_back(widget);
    for (auto *action :
         {&vfos().abAction(), &vfos().equalizeAction(), &vfos().swapAction(), &vfos().splitAction(),
          &vfos().ritAction(), &vfos().xitAction(), &vfos().clearOffsetAction()})
        shown.push_back(&vfos().buttonFor(*action));
    // The button is expected only on this model. On the others it would fail the visibility check.
    if (std::get<1>(GetParam()) == RadioModel::ic7760)
        shown.push_back(&vfos().buttonFor(vfos().receiverAction()));
    // Rectangles are taken in window coordinates, because positions relative to different parents
    // could not be compared.
    auto frame = [&](QWidget *w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i]->isVisible()) << shown[i]->objectName().toStdString();
        EXPECT_GE(shown[i]->width(), shown[i]->minimumSizeHint().width())
            << shown[i]->objectName().toStdString();
        EXPECT_TRUE(window->rect().contains(frame(shown[i])))
            << shown[i]->objectName().toStdString();
        // Starting at i + 1 tests each pair once and no widget against itself. Rectangles that
        // merely touch share no pixel and do not count as overlapping.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(frame(shown[i]).intersects(frame(shown[j])))
                << shown[i]->objectName().toStdString() << " and "
                << shown[j]->objectName().toStdString();
    }

    // A sweep of ±25 kHz about the receive frequency: the transmit frequency 5 kHz up, moved
    // 300 Hz down by ∆TX, is marked a tenth of the width right of the middle, less 0.6%.
    clock.advance(100ms);
    link().push(sweep(true, 14'200'000, 25'000));
    // The spectrum is not there as soon as the frame is pushed, so the event loop runs until the
    // controller has one.
    ASSERT_TRUE(spinUntil([&] { return controller.spectrum().has_value(); }));
    auto &spectrum = window->scopeArea().spectrum();
    EXPECT_EQ(spectrum.transmitFrequency(), 14'204'700);
    QCoreApplication::processEvents();
    const auto shot = window->grab();
    const auto image = shot.toImage();
    // The sweep spans 50'000 Hz, and 4'700 Hz above its middle is 0.5 + 0.094 = 0.594 of the
    // width: x is 594 for a view 1'000 wide.
    const double x = spectrum.width() * (0.5 + 4'700.0 / 50'000.0);
    bool marked = false;
    // One column to either side is accepted, since the fraction is cut off and the drawn line may
    // round the other way. The rows near the top and bottom edges are left out.
    for (int dx = -1; dx <= 1 && !marked; ++dx) {
        for (int y = 30; y < spectrum.height() - 10 && !marked; ++y) {
            // The view's point is mapped to the window and then scaled, because the grabbed image
            // is in device pixels: at a ratio of 2, point (594, 30) is read at (1188, 60).
            const auto c =
                image.pixelColor(spectrum.mapTo(window.get(), QPoint(static_cast<int>(x) + dx, y)) *
                                 shot.devicePixelRatio());
            marked = c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 60;
        }
    }
    EXPECT_TRUE(marked) << "the orange transmit marker at x " << x;

    // An unset variable reads as empty, so an ordinary run saves nothing. The name carries model,
    // look and pixel ratio, which keeps the pictures of different runs from overwriting each
    // other.
    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty())
        shot.save(QDir(directory).filePath(
            QStringLiteral("split-panel-%1-%2x.png")
                .arg(QString::fromLatin1(rawValue(std::get<1>(GetParam())).data()) +
                     (std::get<0>(GetParam()) ? QStringLiteral("-dark") : QStringLiteral("-light")))
                .arg(shot.devicePixelRatio())));
}

// Two looks times three models make six runs.
INSTANTIATE_TEST_SUITE_P(Desktops, SplitLook,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(RadioModel::ic7300, RadioModel::ic705,
                                                              RadioModel::ic7760)),
                         [](const auto &info) {
                             std::string model(rawValue(std::get<1>(info.param)));
                             // Test names may hold only letters, digits and underscores, so the
                             // dash has to go: a raw value of IC-705 would give LightIC705.
                             std::erase(model, '-');
                             return (std::get<0>(info.param) ? "Dark" : "Light") + model;
                         });

} // namespace
} // namespace orvane::testing
