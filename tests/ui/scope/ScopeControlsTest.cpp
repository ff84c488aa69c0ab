// The scope bar on a real controller whose radio is scripted: what it shows for each published
// sweep and status, and the CI-V commands its clicks and shortcuts send.

#include "ui/scope/ScopeControls.h"
#include "protocol/BCD.h"
#include "session/ScopeSweep.h"
#include "session/SessionFixture.h"
#include "ui/DesktopPalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace orvane::testing {
namespace {

/// The span command for a half-span given as its five BCD bytes, least significant first.
Bytes spanCommand(Bytes bcd) {
    // The prefix goes in front of the digits. 25 kHz is 0000025000 in ten digits, so its bytes are
    // 00 50 02 00 00 and the whole command is 27 15 00 00 50 02 00 00.
    bcd.insert(bcd.begin(), {0x27, 0x15, 0x00});
    return bcd;
}

/// The command sent `times` times, or nothing at all.
std::vector<Bytes> repeated(const std::optional<Bytes> &command, std::size_t times) {
    // An absent command stands for a disabled button, for which the expected list is empty however
    // often it is pressed.
    return command ? std::vector<Bytes>(times, *command) : std::vector<Bytes>();
}

// The two mode commands differ in their last byte alone: 00 for centre, 01 for fixed.
const Bytes centreCommand{0x27, 0x14, 0x00, 0x00};
const Bytes fixedCommand{0x27, 0x14, 0x00, 0x01};

// The sweep a case has the radio report; with none, report() sends nothing and the bar stays
// without a spectrum.
enum class Scope { none, fixed, centred };

/// The bar in a shown, active window, on the session fixture's controller.
class ScopeBar : public SessionTest {
protected:
    ScopeBar() {
        window.resize(480, 80);
        // The window owns the bar. As a member of this derived fixture the window is destroyed
        // before the base fixture's members, so the bar goes before the controller it refers to.
        bar = new ScopeControls(controller, &window);
        bar->move(6, 6);
        window.show();
        window.activateWindow();
        // Shortcuts fire in the active window, so press() depends on this wait having succeeded.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The mode buttons are found by their text and the zoom buttons by their accessible name.
        // Changing either in the bar leaves a pointer null, which the check at the end reports.
        auto buttons = bar->findChildren<QToolButton *>();
        for (auto *button : buttons) {
            if (button->text() == QStringLiteral("Center"))
                center = button;
            else if (button->text() == QStringLiteral("Fixed"))
                fixed = button;
            else if (button->accessibleName() == QStringLiteral("Zoom Out"))
                zoomOut = button;
            else if (button->accessibleName() == QStringLiteral("Zoom In"))
                zoomIn = button;
        }
        spanMenu = bar->findChild<QComboBox *>();
        EXPECT_TRUE(center && fixed && zoomOut && zoomIn && spanMenu);
    }

    /// The radio reports a sweep; the clock moves on far enough for it to be published.
    void report(Scope scope) {
        if (scope == Scope::fixed)
            reportSweep(false, 14'000'000, 14'350'000);
        else if (scope == Scope::centred)
            reportSweep(true, 14'074'000, 25'000);
    }
    void reportCentred(std::int64_t halfSpan) { reportSweep(true, 14'074'000, halfSpan); }
    // For a centred sweep `first` and `second` are the centre and half-span; for a fixed one they
    // are the lower and upper edges.
    void reportSweep(bool isCentered, std::int64_t first, std::int64_t second) {
        clock.advance(100ms);
        link().push(sweep(isCentered, first, second));
    }

    /// The scope commands the bar made the controller send since `from`: the scope switches of
    /// the session itself (27 10, 27 11) left out.
    std::vector<Bytes> scopeCommands(std::size_t from) const {
        // Rebuilds each frame as its command byte followed by the payload, the same form as
        // centreCommand, fixedCommand and spanCommand, so that the results compare directly.
        std::vector<Bytes> result;
        for (auto i = from; i < sentSoFar(); ++i) {
            // Reads the newest link, so `from` must have been taken after the latest connect. With
            // no link at all sentSoFar() is 0 and the loop body, with its back(), is not reached.
            const auto &frame = links.back()->sent[i].frame;
            // The test for an empty payload has to come first, because the comparisons after it
            // read the first byte.
            if (frame.command != 0x27 || frame.payload.empty() ||
                (frame.payload[0] != 0x14 && frame.payload[0] != 0x15))
                continue;
            Bytes bytes{frame.command};
            bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
            result.push_back(bytes);
        }
        return result;
    }

    std::size_t sentSoFar() const { return links.empty() ? 0 : links.back()->sent.size(); }

    // The key goes to the window and not to a button, so the tests exercise the shortcut without
    // anything in the bar having focus.
    void press(Qt::Key key) { QTest::keyClick(&window, key, Qt::ControlModifier); }

    bool showsZoom() const {
        return zoomOut->isVisible() && spanMenu->isVisible() && zoomIn->isVisible();
    }
    // Not the negation of showsZoom(): if some of the three controls were visible and others
    // hidden, both would be false and either expectation would fail.
    bool hidesZoom() const {
        return !zoomOut->isVisible() && !spanMenu->isVisible() && !zoomIn->isVisible();
    }

    QWidget window;
    ScopeControls *bar = nullptr;
    QToolButton *center = nullptr;
    QToolButton *fixed = nullptr;
    QToolButton *zoomOut = nullptr;
    QToolButton *zoomIn = nullptr;
    QComboBox *spanMenu = nullptr;
};

// ---- Mode ----------------------------------------------------------------------------------

struct ScopeModeCase {
    const char *name;
    Scope scope;
    // Also the negation of what the Fixed button shows, since exactly one of the two is checked.
    bool showsCentre;
    bool showsZoom;
};

void PrintTo(const ScopeModeCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeBarMode : public ScopeBar, public ::testing::WithParamInterface<ScopeModeCase> {};

// Without a spectrum the bar falls back to showing centre mode but still hides the zoom controls,
// since there is no span to change.
TEST_P(ScopeBarMode, ShowsTheSweepsModeAndZoomOnlyInCentreMode) {
    connectAndOpen();
    report(GetParam().scope);
    EXPECT_EQ(center->isChecked(), GetParam().showsCentre);
    EXPECT_EQ(fixed->isChecked(), !GetParam().showsCentre);
    EXPECT_TRUE(center->isVisible() && fixed->isVisible());
    EXPECT_TRUE(GetParam().showsZoom ? showsZoom() : hidesZoom());
}

INSTANTIATE_TEST_SUITE_P(ScopeControls, ScopeBarMode,
                         ::testing::Values(ScopeModeCase{"NoSpectrum", Scope::none, true, false},
                                           ScopeModeCase{"Fixed", Scope::fixed, false, false},
                                           ScopeModeCase{"Centred", Scope::centred, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SegmentCase {
    const char *name;
    Scope scope;
    bool clicksCentre;
    // What the click has to send; empty when the clicked segment is already the radio's mode.
    std::vector<Bytes> sent;
};

void PrintTo(const SegmentCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeBarSegments : public ScopeBar, public ::testing::WithParamInterface<SegmentCase> {};

// Follows one request from click to answer. The click sends a command and leaves the buttons as
// they were; the sweep reported afterwards is what changes them. In the two "Again" cases the
// click sends nothing and the same mode is confirmed.
TEST_P(ScopeBarSegments, AskTheRadioForTheOtherModeAndShowItOnlyOnceASweepCarriesIt) {
    connectAndOpen();
    report(GetParam().scope);
    // Both are recorded before the click: the mode to show that it does not change, and the count
    // so that commands sent while connecting are left out.
    const bool wasCentred = center->isChecked();
    const auto before = sentSoFar();
    QTest::mouseClick(GetParam().clicksCentre ? center : fixed, Qt::LeftButton);
    EXPECT_EQ(scopeCommands(before), GetParam().sent);
    EXPECT_EQ(center->isChecked(), wasCentred) << "a click is a request, not the radio's mode";
    EXPECT_FALSE(center->hasFocus() || fixed->hasFocus()) << "a click leaves the arrow keys";

    report(GetParam().clicksCentre ? Scope::centred : Scope::fixed);
    EXPECT_EQ(center->isChecked(), GetParam().clicksCentre);
    EXPECT_TRUE(GetParam().clicksCentre ? showsZoom() : hidesZoom());
}

INSTANTIATE_TEST_SUITE_P(
    ScopeControls, ScopeBarSegments,
    ::testing::Values(SegmentCase{"FixedToCentre", Scope::fixed, true, {centreCommand}},
                      SegmentCase{"CentreToFixed", Scope::centred, false, {fixedCommand}},
                      SegmentCase{"CentreAgain", Scope::centred, true, {}},
                      SegmentCase{"FixedAgain", Scope::fixed, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Span and zoom -------------------------------------------------------------------------

struct SpanCase {
    const char *name;
    std::int64_t halfSpan;
    /// The marked entry; -1 for none.
    int entry;
    // The text shown for the span: the current entry's, or the menu's placeholder when the span is
    // not in the list.
    const char *text;
    /// The span each zoom button asks for; none when the button is disabled.
    std::optional<Bytes> zoomedOut;
    std::optional<Bytes> zoomedIn;
};

void PrintTo(const SpanCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeBarSpan : public ScopeBar, public ::testing::WithParamInterface<SpanCase> {};

// Checks the entry and text for one reported span, then what each zoom control sends. Zooming from
// a listed span goes to the next entry; from an unlisted one it goes to the nearest entry on that
// side.
TEST_P(ScopeBarSpan, MarksTheSpanAndZoomsToTheNeighbouringEntries) {
    const auto &param = GetParam();
    connectAndOpen();
    reportCentred(param.halfSpan);
    EXPECT_EQ(spanMenu->currentIndex(), param.entry);
    // With no entry marked, currentText() is empty, so an unlisted span has to be read from the
    // placeholder.
    EXPECT_EQ(param.entry < 0 ? spanMenu->placeholderText() : spanMenu->currentText(),
              QString::fromUtf8(param.text));
    EXPECT_EQ(zoomOut->isEnabled(), param.zoomedOut.has_value());
    EXPECT_EQ(zoomIn->isEnabled(), param.zoomedIn.has_value());

    // Clicks and shortcuts alike; a disabled button's shortcut sends nothing.
    auto before = sentSoFar();
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    press(Qt::Key_Minus);
    // The click and the shortcut ask for the same span twice rather than stepping two entries. The
    // target is worked out from the last sweep, and none arrives in between.
    EXPECT_EQ(scopeCommands(before), repeated(param.zoomedOut, 2));
    before = sentSoFar();
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    // Zooming in answers to both Ctrl+= and Ctrl++, as the plus sign shares a key with the equals
    // sign on many keyboards. With the click that makes three commands.
    press(Qt::Key_Equal);
    press(Qt::Key_Plus);
    EXPECT_EQ(scopeCommands(before), repeated(param.zoomedIn, 3));
    EXPECT_EQ(spanMenu->currentIndex(), param.entry) << "the span changes with the next sweep";
}

// The cases imply the list 2.5, 5, 10, 25, 50, 100, 250 and 500 kHz, entries 0 to 7. From 30 kHz,
// which lies between entries 3 and 4, zooming out asks for 50 kHz (00 00 05 00 00) and zooming in
// for 25 kHz (00 50 02 00 00). At 1 MHz, beyond the list, zooming out is disabled and zooming in
// leads to 500 kHz.
INSTANTIATE_TEST_SUITE_P(
    ScopeControls, ScopeBarSpan,
    ::testing::Values(SpanCase{"Narrowest", 2'500, 0, "±2.5 kHz",
                               spanCommand({0x00, 0x50, 0x00, 0x00, 0x00}), std::nullopt},
                      SpanCase{"Middle", 25'000, 3, "±25 kHz",
                               spanCommand({0x00, 0x00, 0x05, 0x00, 0x00}),
                               spanCommand({0x00, 0x00, 0x01, 0x00, 0x00})},
                      SpanCase{"Widest", 500'000, 7, "±500 kHz", std::nullopt,
                               spanCommand({0x00, 0x00, 0x25, 0x00, 0x00})},
                      SpanCase{"BetweenEntries", 30'000, -1, "±30 kHz",
                               spanCommand({0x00, 0x00, 0x05, 0x00, 0x00}),
                               spanCommand({0x00, 0x50, 0x02, 0x00, 0x00})},
                      SpanCase{"BetweenTheNarrowest", 3'000, -1, "±3 kHz",
                               spanCommand({0x00, 0x50, 0x00, 0x00, 0x00}),
                               spanCommand({0x00, 0x25, 0x00, 0x00, 0x00})},
                      SpanCase{"WiderThanTheList", 1'000'000, -1, "±1 MHz", std::nullopt,
                               spanCommand({0x00, 0x00, 0x50, 0x00, 0x00})}),
    [](const auto &info) { return std::string(info.param.name); });

struct PickCase {
    const char *name;
    std::int64_t shownHalfSpan;
    // Index into ScopeControls::halfSpans as well as the row in the menu; the test relies on the
    // two having the same order.
    int entry;
    Bytes sent;
};

void PrintTo(const PickCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeBarPick : public ScopeBar, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ScopeBarPick, AnEntryPickedFromTheMenuAsksForThatSpan) {
    const auto &param = GetParam();
    connectAndOpen();
    reportCentred(param.shownHalfSpan);
    // This is -1 when the reported span is not in the list, and the menu has to return to that
    // state after the pick.
    const auto shownEntry = spanMenu->currentIndex();
    const auto before = sentSoFar();

    spanMenu->showPopup();
    auto *view = spanMenu->view();
    ASSERT_TRUE(view->isVisible());
    // visualRect gives viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the view itself.
    const auto item = view->visualRect(view->model()->index(param.entry, 0)).center();
    // Moves before clicking, as a real pointer would, so that the popup sees the entry hovered
    // before it is pressed.
    QTest::mouseMove(view->viewport(), item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(scopeCommands(before), std::vector<Bytes>{param.sent});
    // Picking an entry would normally make it current at once. The bar must put the old one back,
    // because the radio has not yet confirmed the new span.
    EXPECT_EQ(spanMenu->currentIndex(), shownEntry) << "the span changes with the next sweep";

    // Plays the radio's answer with the half-span listed at that entry, after which the menu may
    // show it.
    reportCentred(ScopeControls::halfSpans[static_cast<std::size_t>(param.entry)]);
    EXPECT_EQ(spanMenu->currentIndex(), param.entry);
}

INSTANTIATE_TEST_SUITE_P(
    ScopeControls, ScopeBarPick,
    ::testing::Values(PickCase{"Narrowest", 25'000, 0, spanCommand({0x00, 0x25, 0x00, 0x00, 0x00})},
                      PickCase{"Widest", 25'000, 7, spanCommand({0x00, 0x00, 0x50, 0x00, 0x00})},
                      PickCase{"FromASpanNotListed", 30'000, 4,
                               spanCommand({0x00, 0x00, 0x05, 0x00, 0x00})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScopeBar, ControlsAreNamedForAssistiveToolsAndExplainThemselves) {
    struct Expected {
        QWidget *widget;
        const char *name;
        const char *toolTip;
    };
    // The accessible name and tool tip of the mode belong to the widget around the two buttons,
    // not to the buttons.
    const auto *modeControl = center->parentWidget();
    EXPECT_EQ(modeControl->accessibleName(), QStringLiteral("Scope Mode"));
    EXPECT_EQ(modeControl->toolTip(),
              QStringLiteral("Center follows the VFO; Fixed keeps the band edges still"));
    // The tool tip for zooming out contains a true minus sign and not a hyphen, so the texts have
    // to be read as UTF-8.
    for (const auto &expected : {Expected{zoomOut, "Zoom Out", "Zoom out (Ctrl+−)"},
                                 Expected{spanMenu, "Span", "Scope span"},
                                 Expected{zoomIn, "Zoom In", "Zoom in (Ctrl++)"}}) {
        EXPECT_EQ(expected.widget->accessibleName(), QString::fromUtf8(expected.name));
        EXPECT_EQ(expected.widget->toolTip(), QString::fromUtf8(expected.toolTip));
    }
    // Focus by Tab alone keeps the controls reachable from the keyboard while a mouse click does
    // not take the focus away from where it was.
    for (QWidget *control :
         std::initializer_list<QWidget *>{center, fixed, zoomOut, spanMenu, zoomIn})
        EXPECT_EQ(control->focusPolicy(), Qt::TabFocus) << control->accessibleName().toStdString();
}

TEST_F(ScopeBar, SpansFollowALocaleChange) {
    connectAndOpen();
    // 7.5 kHz is not in the list, so it appears as the placeholder. The locale change then has to
    // rewrite both the entries and that placeholder without a new sweep.
    reportCentred(7'500);
    bar->setLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(spanMenu->itemText(0), QStringLiteral("±2,5 kHz"));
    EXPECT_EQ(spanMenu->placeholderText(), QStringLiteral("±7,5 kHz"));
    reportCentred(2'500);
    EXPECT_EQ(spanMenu->currentText(), QStringLiteral("±2,5 kHz"));
}

// While the operator tunes, sweeps arrive with a new centre but the same mode and span. Resetting
// the controls on each one would emit change signals for nothing.
TEST_F(ScopeBar, SweepsThatShowTheSameLeaveTheControlsAlone) {
    connectAndOpen();
    reportCentred(30'000);
    // The spies are attached after the first sweep, so the changes which that one rightly causes
    // are not counted.
    QSignalSpy spanChanges(spanMenu, &QComboBox::currentIndexChanged);
    QSignalSpy modeChanges(center, &QToolButton::toggled);
    for (int i = 0; i < 20; ++i)
        reportSweep(true, 14'074'000 + i * 100, 30'000); // tuning moves the centre only
    EXPECT_EQ(spanChanges.count(), 0);
    EXPECT_EQ(modeChanges.count(), 0);
    EXPECT_EQ(spanMenu->placeholderText(), QStringLiteral("±30 kHz"));
}

// ---- Status --------------------------------------------------------------------------------

struct StatusCase {
    const char *name;
    // Brings the bar into the state under test. It takes the base fixture because ScopeBarStatus
    // is declared further down; the cases cast back to it.
    std::function<void(ScopeBar &)> reach;
    bool isEnabled;
};

void PrintTo(const StatusCase &c, std::ostream *out) {
    *out << c.name;
}

// Wraps the fixture's protected members in public methods, since the case lambdas live outside the
// class and could not call them otherwise.
class ScopeBarStatus : public ScopeBar, public ::testing::WithParamInterface<StatusCase> {
public:
    void connectWithSweep() {
        connectAndOpen();
        report(Scope::centred);
    }
    void disconnectNow() { controller.disconnect(); }
    // A second connection needs its own opening: link() now means the new link, which has to
    // report itself opened before the bar is enabled again. connectOnly() leaves these steps out
    // and so stays at connecting.
    void connectAgain() {
        controller.connect(settings);
        link().completeOpen(OpenResult::opened());
        keepAlive();
    }
    void connectOnly() { controller.connect(settings); }
    // The link ends from its own side, as opposed to disconnectNow(), where the controller is
    // asked to disconnect.
    void loseLink() { link().end(); }
};

TEST_P(ScopeBarStatus, TheBarWorksOnlyWhileConnected) {
    GetParam().reach(*this);
    EXPECT_EQ(bar->isEnabled(), GetParam().isEnabled);
    // Counted after the state is reached, so that nothing sent on the way there is held against
    // the shortcuts.
    const auto before = sentSoFar();
    press(Qt::Key_Minus);
    press(Qt::Key_Equal);
    // For the enabled cases the test stops at isEnabled(); the commands themselves are checked by
    // ScopeBarSpan. A disabled bar must not send anything, even when its shortcuts are pressed.
    if (!GetParam().isEnabled) {
        EXPECT_EQ(scopeCommands(before), std::vector<Bytes>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScopeControls, ScopeBarStatus,
    ::testing::Values(
        StatusCase{"BeforeAnyConnection", [](ScopeBar &) {}, false},
        StatusCase{"Connecting",
                   [](ScopeBar &t) { static_cast<ScopeBarStatus &>(t).connectOnly(); }, false},
        StatusCase{"Connected",
                   [](ScopeBar &t) { static_cast<ScopeBarStatus &>(t).connectWithSweep(); }, true},
        StatusCase{"DisconnectedWithTheLastSpectrumShown",
                   [](ScopeBar &t) {
                       auto &s = static_cast<ScopeBarStatus &>(t);
                       s.connectWithSweep();
                       s.disconnectNow();
                   },
                   false},
        StatusCase{"LinkLost",
                   [](ScopeBar &t) {
                       auto &s = static_cast<ScopeBarStatus &>(t);
                       s.connectWithSweep();
                       s.loseLink();
                   },
                   false},
        StatusCase{"ConnectedAgain",
                   [](ScopeBar &t) {
                       auto &s = static_cast<ScopeBarStatus &>(t);
                       s.connectWithSweep();
                       s.disconnectNow();
                       s.connectAgain();
                   },
                   true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Appearance ----------------------------------------------------------------------------

struct ControlsLookCase {
    const char *name;
    bool darkDesktop;
    // Device pixels per point of the pixmap the bar is drawn into.
    qreal pixelRatio;
    /// The half-span of a centred sweep; none for a fixed-edge sweep.
    std::optional<std::int64_t> halfSpan = 30'000;
    // False gives the disabled look: the sweep is still shown but the controller has disconnected.
    bool staysConnected = true;
};

void PrintTo(const ControlsLookCase &c, std::ostream *out) {
    *out << c.name;
}

class ScopeBarLook : public ScopeBar, public ::testing::WithParamInterface<ControlsLookCase> {};

TEST_P(ScopeBarLook, IsDarkOnAnyDesktop) {
    // The palette belongs to the whole application, so it is put back as soon as the bar is drawn,
    // before any check. Left changed, it would carry over into later tests.
    const auto savedPalette = QApplication::palette();
    // The bar was already built by the fixture under the earlier palette, so this also covers a
    // desktop that changes its colours while the bar exists.
    QApplication::setPalette(desktopPalette(GetParam().darkDesktop));
    connectAndOpen();
    if (GetParam().halfSpan)
        reportCentred(*GetParam().halfSpan);
    else
        report(Scope::fixed);
    if (!GetParam().staysConnected)
        controller.disconnect();

    const auto ratio = GetParam().pixelRatio;
    QPixmap shot(bar->size() * ratio);
    shot.setDevicePixelRatio(ratio);
    // Has to be read while the case's palette is still set; it is both the fill and the colour
    // expected at the corner.
    const auto desktop = QApplication::palette().color(QPalette::Window);
    shot.fill(desktop);
    // As laid over the scope: the bar paints its own background, nothing fills behind it.
    bar->render(&shot, {}, {}, QWidget::DrawChildren);
    QApplication::setPalette(savedPalette);

    const auto image = shot.toImage();
    // Inside the padding, half-way down: the bar's own background, not the desktop's.
    const QColor background = image.pixelColor(qRound(2 * ratio), image.height() / 2);
    EXPECT_LT(background.lightness(), 70);
    // Outside the rounded corner the desktop shows.
    EXPECT_EQ(image.pixelColor(0, 0), desktop);

    // Saves the picture for a person to look at when the variable names a directory; otherwise the
    // test writes nothing.
    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty())
        image.convertToFormat(QImage::Format_RGB888)
            .save(QDir(directory).filePath(
                QStringLiteral("ui-controls-%1.png").arg(QString::fromLatin1(GetParam().name))));
}

// The plain cases use the default 30 kHz, which is not in the list, and so draw the placeholder;
// the 25 kHz ones draw a marked entry. Without a half-span the sweep is fixed and the zoom
// controls are gone.
INSTANTIATE_TEST_SUITE_P(ScopeControls, ScopeBarLook,
                         ::testing::Values(ControlsLookCase{"light-1x", false, 1.0},
                                           ControlsLookCase{"light-2x", false, 2.0},
                                           ControlsLookCase{"dark-1x", true, 1.0},
                                           ControlsLookCase{"dark-2x", true, 2.0},
                                           ControlsLookCase{"listed-2x", true, 2.0, 25'000},
                                           ControlsLookCase{"fixed-2x", false, 2.0, std::nullopt},
                                           ControlsLookCase{"disconnected-2x", false, 2.0, 25'000,
                                                            false}),
                         [](const auto &info) {
                             auto name = std::string(info.param.name);
                             // The hyphens suit the screenshot's file name but are not allowed in
                             // a googletest name: "light-1x" becomes "light1x".
                             std::erase(name, '-');
                             return name;
                         });

// ---- Texts ---------------------------------------------------------------------------------

struct SpanTextCase {
    const char *locale;
    std::int64_t halfSpan;
    const char *text;
};

void PrintTo(const SpanTextCase &c, std::ostream *out) {
    *out << c.locale << " " << c.halfSpan;
}

class SpanTexts : public ::testing::TestWithParam<SpanTextCase> {};

// Expected texts are read as UTF-8 because of the plus-minus sign.
TEST_P(SpanTexts, ReadInTheUsersLocaleWithoutTrailingZeros) {
    EXPECT_EQ(ScopeControls::spanText(GetParam().halfSpan,
                                      QLocale(QString::fromLatin1(GetParam().locale))),
              QString::fromUtf8(GetParam().text));
}

// The unit changes to MHz at 1 000 000 Hz, so 500 000 still reads ±500 kHz and 1 500 000 reads
// ±1.5 MHz. German puts a comma where English has a point, and whole numbers carry no decimals in
// either.
INSTANTIATE_TEST_SUITE_P(ScopeControls, SpanTexts,
                         ::testing::Values(SpanTextCase{"en_US", 2'500, "±2.5 kHz"},
                                           SpanTextCase{"en_US", 10'000, "±10 kHz"},
                                           SpanTextCase{"en_US", 500'000, "±500 kHz"},
                                           SpanTextCase{"en_US", 1'000'000, "±1 MHz"},
                                           SpanTextCase{"en_US", 1'500'000, "±1.5 MHz"},
                                           SpanTextCase{"de_DE", 2'500, "±2,5 kHz"},
                                           SpanTextCase{"de_DE", 250'000, "±250 kHz"}),
                         [](const auto &info) {
                             // Locale and half-span together keep the names unique, as 2 500
                             // occurs in both locales: "en_US_2500" and "de_DE_2500".
                             return std::string(info.param.locale) + "_" +
                                    std::to_string(info.param.halfSpan);
                         });

} // namespace
} // namespace orvane::testing
