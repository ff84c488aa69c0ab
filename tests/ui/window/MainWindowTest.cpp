// The main window on a real controller whose radio and audio are scripted: the banner, the
// title, the toolbar and how it answers a close.

#include "MainWindowFixture.h"
#include "session/ScopeSweep.h"
#include "support/NoKeyring.h"
#include "ui/panel/ControlsRow.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrontPanelGroups.h"
#include "ui/panel/LevelSlider.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/SpeakerVolume.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/widgets/BannerProgress.h"
#include "ui/window/Banner.h"

#include <QAccessible>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

namespace orvane::testing {
namespace {

using Kind = BannerContent::Kind;
using Reach = std::function<void(MainWindowTest &)>;

const QString openingText =
    QStringLiteral("Opening USB serial port usb-IC-7300\u2026 This can take several seconds.");
const QString startingAudioText = QStringLiteral("Starting receiver audio\u2026");
const QString disconnectingText = QStringLiteral("Disconnecting\u2026");
const QString lostText = QStringLiteral("The connection to the radio was lost.");
// Ends in the message that Steps::refused hands to openFailed(), so the two must change together.
const QString refusedText = QStringLiteral("Couldn't open the connection: Device busy");
// Expected after causeTransmitIssue(), which has the radio report CW, a mode that is not among the
// four named.
const QString modeText =
    QStringLiteral("Select LSB, USB, AM, or FM before transmitting computer audio.");

// The places a test reaches through the controller's own operations, named by the tables below.
namespace Steps {
// Leaves the open pending: the state lasts until a test completes the open or disconnects.
void connecting(MainWindowTest &t) {
    t.controller.connect(t.settings);
}
void refused(MainWindowTest &t) {
    connecting(t);
    t.link().completeOpen(OpenResult::failed(TransportError::openFailed("Device busy")));
}
// The link is open but the microphone request is still unanswered, which keeps the audio start,
// and with it the progress banner, in place.
void startingAudio(MainWindowTest &t) {
    t.connectAndOpen();
}
void playing(MainWindowTest &t) {
    t.connectPlaying();
}
void audioIssue(MainWindowTest &t) {
    t.connectWithAudioIssue();
}
// The order counts: the connection has to exist before the radio can report the mode that causes
// the transmit issue.
void bothIssues(MainWindowTest &t) {
    t.connectWithAudioIssue();
    t.causeTransmitIssue();
}
// The closing expectation shows that both issues outlive the lost link. Without it, a banner
// showing the failure would not prove that the failure outranks them.
void bothIssuesThenLinkLost(MainWindowTest &t) {
    bothIssues(t);
    t.link().end();
    EXPECT_TRUE(t.controller.transmitIssue() && t.controller.audioIssue());
}
// The controller keeps the audio issue after the disconnect, so an empty banner afterwards is the
// banner's own choice and not a cleared issue.
void audioIssueThenDisconnected(MainWindowTest &t) {
    t.connectWithAudioIssue();
    t.controller.disconnect();
    EXPECT_TRUE(t.controller.audioIssue());
}
// Both issues are raised before the disconnect, and the transmit issue is still held after it.
// Unlike the audio issue, it is expected to stay on show.
void transmitIssueThenDisconnected(MainWindowTest &t) {
    bothIssues(t);
    t.controller.disconnect();
    EXPECT_TRUE(t.controller.transmitIssue());
}
/// The link is lost while the speaker plays: the failure and the stopping audio at once.
void playingThenLinkLost(MainWindowTest &t) {
    t.connectPlaying();
    t.link().end();
}
// The audio's stop is left unfinished, so the window remains in its disconnecting state;
// disconnectedAndStopped goes on from here.
void playingThenDisconnected(MainWindowTest &t) {
    t.connectPlaying();
    t.controller.disconnect();
}
void disconnectedAndStopped(MainWindowTest &t) {
    playingThenDisconnected(t);
    t.audio.finishStops();
}
// completeOpen() is not called, so the cancelled open is still outstanding and the window has to
// wait for it.
void cancelledWhileOpening(MainWindowTest &t) {
    connecting(t);
    t.controller.disconnect();
}
/// Connected, with the radio answering every poll but its scope sending nothing for longer
/// than the stall limit.
void scopeSilent(MainWindowTest &t) {
    // The times are counted from a fixed start, in steps of 500 ms, up to one step beyond the
    // limit, so the stall is well past due. Answering after each step keeps the silence confined
    // to the scope and the connection alive.
    const auto from = t.clock.now();
    for (auto passed = 500ms; passed <= RadioController::scopeStallLimit + 500ms; passed += 500ms) {
        t.clock.advanceTo(from + passed);
        t.keepAlive();
    }
}
void scopeStalled(MainWindowTest &t) {
    t.connectPlaying();
    scopeSilent(t);
}
void scopeStalledThenBack(MainWindowTest &t) {
    scopeStalled(t);
    // A single sweep is enough to end the stall.
    t.link().push(sweep(true, 14'074'000, 25'000));
}
void scopeStalledThenDisconnected(MainWindowTest &t) {
    scopeStalled(t);
    t.controller.disconnect();
    // With the stop still unfinished, the progress banner would appear and hide whether the stall
    // notice had gone.
    t.audio.finishStops();
}
void audioIssueAndScopeStalled(MainWindowTest &t) {
    t.connectWithAudioIssue();
    scopeSilent(t);
}
void overTheNetwork(MainWindowTest &t) {
    // The type is set before connecting, so that the connection is a network one from the start.
    t.settings.setConnectionType(ConnectionType::network);
    t.connectAndOpen();
}
} // namespace Steps

// ---- Banner --------------------------------------------------------------------------------

struct BannerCase {
    // Used as the test's suffix, so it takes letters, digits and underscores only and must be
    // unique within the table.
    const char *name;
    Reach reach;
    Kind kind;
    QString text;
};

void PrintTo(const BannerCase &c, std::ostream *out) {
    *out << c.name;
}

class MainWindowBanner : public MainWindowTest, public ::testing::WithParamInterface<BannerCase> {
protected:
    // Shown before any state is reached, since isVisible() is false for every child of a window
    // that is not on screen, and the tests below ask just that.
    MainWindowBanner() { showWindow(); }

    Banner &banner() const { return window->banner(); }
    // Finds hidden buttons too, which is what lets a test ask whether one is visible. The text is
    // matched exactly and read as UTF-8, because one caption holds an ellipsis character. The
    // result is null when no button has that caption.
    QPushButton *button(const char *text) const {
        for (auto *button : banner().findChildren<QPushButton *>())
            if (button->text() == QString::fromUtf8(text))
                return button;
        return nullptr;
    }
    // The text a person would read: the progress element's when it is visible, otherwise that of
    // the first visible label that is not empty. An empty string means that neither was found.
    QString shownText() const {
        auto *progress = banner().findChild<BannerProgress *>();
        if (progress->isVisible())
            return progress->text();
        for (auto *label : banner().findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return {};
    }
};

// Each case starts from a fresh window and reaches one state. Besides the kind and the text, the
// test checks that the parts belonging to the other kinds are hidden.
TEST_P(MainWindowBanner, ShowsTheMostPressingTextAlone) {
    const auto &param = GetParam();
    param.reach(*this);
    EXPECT_EQ(banner().content().kind, param.kind);
    EXPECT_EQ(banner().isVisible(), param.kind != Kind::none);
    // With no banner on show there is no text or button left to compare.
    if (param.kind == Kind::none)
        return;
    EXPECT_EQ(shownText(), param.text);
    EXPECT_EQ(banner().findChild<BannerProgress *>()->isVisible(), param.kind == Kind::activity);
    // Each of the three buttons belongs to a single kind, so at most one of them is visible at a
    // time, and none for progress, a failure or a stalled scope.
    EXPECT_EQ(button("Dismiss")->isVisible(), param.kind == Kind::transmitIssue);
    EXPECT_EQ(button("Retry Audio")->isVisible(), param.kind == Kind::audioIssue);
    EXPECT_EQ(button("Enter Password…")->isVisible(), param.kind == Kind::passwordIssue);
    EXPECT_EQ(banner().width(), window->centralWidget()->width());
}

const QString stalledText =
    QStringLiteral("The radio's scope has stopped sending, so the spectrum and the waterfall "
                   "stand still. Orvane asks it to start again every 3 s.");

// Together the cases fix the order of precedence: progress, then a failure, then the transmit
// issue, the audio issue and last the stalled scope. Playing, then losing the link, for instance,
// raises a failure and a stopping audio at once, and the progress text wins. A new kind needs a
// case against its neighbours in that order.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, MainWindowBanner,
    ::testing::Values(
        BannerCase{"BeforeAnyConnection", [](MainWindowTest &) {}, Kind::none, {}},
        BannerCase{"Connecting", Steps::connecting, Kind::activity, openingText},
        BannerCase{"StartingAudio", Steps::startingAudio, Kind::activity, startingAudioText},
        BannerCase{"Playing", Steps::playing, Kind::none, {}},
        BannerCase{"Refused", Steps::refused, Kind::failed, refusedText},
        BannerCase{"FailureHidesBothIssues", Steps::bothIssuesThenLinkLost, Kind::failed, lostText},
        BannerCase{"ProgressHidesTheFailure", Steps::playingThenLinkLost, Kind::activity,
                   disconnectingText},
        BannerCase{"TransmitIssueHidesTheAudioIssue", Steps::bothIssues, Kind::transmitIssue,
                   modeText},
        BannerCase{"TransmitIssueStaysAfterADisconnect", Steps::transmitIssueThenDisconnected,
                   Kind::transmitIssue, modeText},
        BannerCase{"AudioIssue", Steps::audioIssue, Kind::audioIssue,
                   QStringLiteral("Receiver audio unavailable: ") +
                       QString::fromStdString(
                           ReceiveAudioError(ReceiveAudioError::Kind::microphoneAccessDenied)
                               .description())},
        BannerCase{
            "AudioIssueOnlyWhileConnected", Steps::audioIssueThenDisconnected, Kind::none, {}},
        BannerCase{"ScopeStalled", Steps::scopeStalled, Kind::scopeStalled, stalledText},
        BannerCase{"ScopeBackAfterAStall", Steps::scopeStalledThenBack, Kind::none, {}},
        BannerCase{"StalledScopeGoesWithTheConnection",
                   Steps::scopeStalledThenDisconnected,
                   Kind::none,
                   {}},
        BannerCase{"AudioIssueHidesTheStalledScope", Steps::audioIssueAndScopeStalled,
                   Kind::audioIssue,
                   QStringLiteral("Receiver audio unavailable: ") +
                       QString::fromStdString(
                           ReceiveAudioError(ReceiveAudioError::Kind::microphoneAccessDenied)
                               .description())}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowBanner, DismissClearsTheTransmitIssueAndUncoversTheAudioIssue) {
    Steps::bothIssues(*this);
    auto *dismiss = button("Dismiss");
    // Focus by Tab alone means that a mouse click on the button does not take the focus away from
    // where the operator was working.
    EXPECT_EQ(dismiss->focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    // The click has to clear the issue in the controller and not merely hide the text; the audio
    // issue beneath it can then come up.
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    EXPECT_EQ(banner().content().kind, Kind::audioIssue);
    EXPECT_FALSE(dismiss->isVisible());
}

TEST_F(MainWindowBanner, RetryAudioStartsTheReceiveAudioAgain) {
    Steps::audioIssue(*this);
    auto *retry = button("Retry Audio");
    EXPECT_EQ(retry->focusPolicy(), Qt::TabFocus);
    // Counted just before the click, so that the single event added can be put down to the retry.
    const auto asked = audio.events.size();
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(audio.events.size(), asked + 1) << "a new microphone request";
    EXPECT_EQ(banner().content(), (BannerContent{Kind::activity, startingAudioText}));
    EXPECT_FALSE(QApplication::focusWidget() == retry) << "a click leaves the arrow keys";

    // The same three answers, in the same order, as for a first start: permission, capture,
    // player. The progress goes once the player has started.
    audio.answerPermission(true);
    audio.completeCapture();
    audio.completePlayer();
    EXPECT_FALSE(banner().isVisible());
}

// A desktop without a keyring: the banner says the password cannot be kept while the network
// is chosen, takes one typed for the session, and tells a failed login within it.
class PasswordBanner : public MainWindowTest {
protected:
    // This banner stands apart from the window's: it shares the fixture's controller but follows
    // settings that have no keyring. It is not shown, so it gets a size by hand to give the
    // simulated clicks a real area to land in.
    PasswordBanner() {
        banner.followSettings(noKeyring);
        banner.resize(800, banner.sizeHint().height());
    }

    // Searches afresh on each call and returns null when the button is absent, which the first
    // test asserts against before clicking.
    QPushButton *enterPassword() const {
        for (auto *button : banner.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Enter Password…"))
                return button;
        return nullptr;
    }

    // The order of the members matters: the file lies in the folder, the settings refer to the
    // file and the keyring, and the banner follows the settings. Destruction runs the other way,
    // so the banner goes first and the folder last.
    QTemporaryDir folder;
    QSettings file{folder.filePath(QStringLiteral("Orvane.conf")), QSettings::IniFormat};
    NoKeyring keyring;
    AppSettings noKeyring{file, keyring};
    Banner banner{controller};
};

TEST_F(PasswordBanner, AppearsForTheNetworkAndTakesAPasswordForTheSession) {
    EXPECT_EQ(banner.content().kind, Kind::none) << "USB needs no password";
    noKeyring.setConnectionType(ConnectionType::network);
    ASSERT_EQ(banner.content().kind, Kind::passwordIssue);
    EXPECT_EQ(banner.content().text, *noKeyring.passwordIssue());
    ASSERT_NE(enterPassword(), nullptr);
    // isVisible() would be false here whatever the banner did, because the banner itself is not on
    // screen. isHidden() tells whether the button was hidden on its own account.
    EXPECT_FALSE(enterPassword()->isHidden());

    // The click must return with the dialog still open. A dialog run in a loop of its own would
    // hold the test here, with nobody to answer it.
    QTest::mouseClick(enterPassword(), Qt::LeftButton);
    auto *dialog = banner.findChild<QInputDialog *>(QStringLiteral("sessionPassword"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
    dialog->setTextValue(QStringLiteral("s3cret"));
    // Accepting hands the password to the settings for the session, and the banner clears without
    // any further call.
    dialog->accept();
    EXPECT_EQ(noKeyring.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(banner.content().kind, Kind::none);
}

TEST_F(PasswordBanner, APasswordTypedInTheSettingsIsKeptForTheSessionByOneClick) {
    noKeyring.setRigModel(RadioModel::ic705);
    noKeyring.setConnectionType(ConnectionType::network);
    // Setting the password does not settle the matter by itself: without a keyring the issue
    // stays, now worded for a password that would be lost at the end of the session.
    noKeyring.setPassword(QStringLiteral("typed"));
    ASSERT_EQ(banner.content().kind, Kind::passwordIssue);
    EXPECT_TRUE(banner.content().text.contains(QStringLiteral("must be typed again")));
    QPushButton *keep = nullptr;
    for (auto *button : banner.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Keep for This Session"))
            keep = button;
    ASSERT_NE(keep, nullptr);
    // One click keeps the password already typed. The checks after it make sure that the value is
    // unchanged and that no dialog was opened to ask for it again.
    QTest::mouseClick(keep, Qt::LeftButton);
    EXPECT_EQ(banner.content().kind, Kind::none);
    EXPECT_EQ(noKeyring.password(), QStringLiteral("typed"));
    EXPECT_EQ(banner.findChild<QInputDialog *>(), nullptr) << "nothing more to type";
}

TEST_F(PasswordBanner, AKeyringThatKeepsItNeedsNoBanner) {
    // A second banner on the same controller, following the fixture's ordinary settings instead of
    // those without a keyring.
    Banner kept{controller};
    kept.followSettings(settings); // the password in memory, as the simulator keeps it
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    // Makes sure that the network was really accepted. Had the type remained USB, the banner would
    // be empty for that reason and the test would prove nothing.
    ASSERT_EQ(settings.connectionType(), ConnectionType::network);
    settings.setPassword(QStringLiteral("kept"));
    EXPECT_EQ(kept.content().kind, Kind::none);
}

TEST_F(PasswordBanner, TellsAFailureWithinIt) {
    noKeyring.setConnectionType(ConnectionType::network);
    // The refused connection uses the fixture's settings, while the banner watches the ones
    // without a keyring. The failure reaches it through the controller they share.
    Steps::refused(*this);
    EXPECT_EQ(banner.content().kind, Kind::passwordIssue);
    // The password issue outranks the failure but does not swallow it: the failure is the first
    // line and the issue the second.
    EXPECT_EQ(banner.content().text, refusedText + QLatin1Char('\n') + *noKeyring.passwordIssue());
    // Once the keyring works the password issue is gone, and the failure, still current, is left
    // as the whole content.
    keyring.fix();
    EXPECT_EQ(banner.content(), (BannerContent{Kind::failed, refusedText}));
}

// A screen reader should meet one named, busy element and not a spinner and a label apart, so the
// element reports no children of its own.
TEST_F(MainWindowBanner, ProgressIsOneElementForAssistiveTools) {
    Steps::connecting(*this);
    auto *progress = banner().findChild<BannerProgress *>();
    auto *accessible = QAccessible::queryAccessibleInterface(progress);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), openingText);
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_TRUE(accessible->state().busy);
    EXPECT_TRUE(progress->isSpinning());
    // The search is recursive, so it covers widgets inside the progress element as well: nothing
    // but the element itself may be visible.
    for (auto *child : banner().findChildren<QWidget *>())
        EXPECT_TRUE(child == progress || !child->isVisible()) << child->metaObject()->className();

    // The failure replaces the progress in the same banner, and the spinner has to stop with it
    // instead of running on unseen.
    Steps::refused(*this);
    EXPECT_FALSE(progress->isSpinning()) << "a hidden spinner costs nothing";
}

// ---- Title, toolbar and controls by status -------------------------------------------------

struct StatusCase {
    // What the title bar, the toolbar's connect item and the controls should show in one state of
    // the connection. The name is the test's suffix, under the same limits as in the banner's
    // table.
    const char *name;
    Reach reach;
    QString title;
    QString connectText;
    QString connectToolTip;
    bool connectEnabled;
    // 1.0 while connected and 0.5 in the other states of the table, which include connecting and
    // disconnecting.
    double controlsOpacity;
};

void PrintTo(const StatusCase &c, std::ostream *out) {
    *out << c.name;
}

class MainWindowStatus : public MainWindowTest, public ::testing::WithParamInterface<StatusCase> {};

const QString connectText = QStringLiteral("Connect");
const QString connectTip = QStringLiteral("Connect to the radio");
const QString disconnectText = QStringLiteral("Disconnect");
const QString disconnectTip = QStringLiteral("Disconnect from the radio");

TEST_P(MainWindowStatus, TitleAndConnectItemSayWhereTheConnectionStands) {
    const auto &param = GetParam();
    showWindow();
    param.reach(*this);
    EXPECT_EQ(window->windowTitle(), param.title);
    EXPECT_EQ(connectAction().text(), param.connectText);
    // The text is checked on the action and again on its button, since the button is what the
    // operator sees and could carry a text of its own.
    EXPECT_EQ(buttonFor(connectAction())->text(), param.connectText);
    EXPECT_EQ(buttonFor(connectAction())->toolTip(), param.connectToolTip);
    EXPECT_EQ(buttonFor(connectAction())->isEnabled(), param.connectEnabled);
    EXPECT_DOUBLE_EQ(window->controlsOpacity(), param.controlsOpacity);
}

// A pending connection can be cancelled, so the item already reads Disconnect while connecting.
// While a disconnect is still under way it reads Connect but is disabled, whether the wait is for
// the audio to stop or for a cancelled open to return. The title says connected as soon as the
// link is open, before the audio plays.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, MainWindowStatus,
    ::testing::Values(StatusCase{"BeforeAnyConnection", [](MainWindowTest &) {},
                                 QStringLiteral("Disconnected \u2014 Orvane"), connectText,
                                 connectTip, true, 0.5},
                      StatusCase{"Connecting", Steps::connecting,
                                 QStringLiteral("Connecting\u2026 \u2014 Orvane"), disconnectText,
                                 disconnectTip, true, 0.5},
                      StatusCase{"ConnectedOverUsb", Steps::startingAudio,
                                 QStringLiteral("Connected via USB \u2014 Orvane"), disconnectText,
                                 disconnectTip, true, 1.0},
                      StatusCase{"ConnectedOverTheNetwork", Steps::overTheNetwork,
                                 QStringLiteral("Connected via Network \u2014 Orvane"),
                                 disconnectText, disconnectTip, true, 1.0},
                      StatusCase{"Failed", Steps::refused,
                                 QStringLiteral("Connection failed \u2014 Orvane"), connectText,
                                 connectTip, true, 0.5},
                      StatusCase{"StoppingAudio", Steps::playingThenDisconnected,
                                 QStringLiteral("Disconnecting\u2026 \u2014 Orvane"), connectText,
                                 connectTip, false, 0.5},
                      StatusCase{"CancellingAnOpen", Steps::cancelledWhileOpening,
                                 QStringLiteral("Disconnecting\u2026 \u2014 Orvane"), connectText,
                                 connectTip, false, 0.5},
                      StatusCase{"Disconnected", Steps::disconnectedAndStopped,
                                 QStringLiteral("Disconnected \u2014 Orvane"), connectText,
                                 connectTip, true, 0.5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, TitleFollowsTheConnectionTypeWhileConnected) {
    showWindow();
    connectAndOpen();
    // The change comes with the connection already open, so the title has to listen to the
    // settings as well as to the status.
    settings.setConnectionType(ConnectionType::network);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Connected via Network \u2014 Orvane"));
}

TEST_F(MainWindowTest, ConnectOpensTheTransportAndDisconnectClosesIt) {
    showWindow();
    QTest::mouseClick(buttonFor(connectAction()), Qt::LeftButton);
    ASSERT_EQ(links.size(), 1U);
    EXPECT_TRUE(link().isOpenCalled);
    EXPECT_EQ(controller.status(), ConnectionStatus::connecting());
    link().completeOpen(OpenResult::opened());

    // The same button now disconnects. A second link in the list would mean that the click had
    // started another connection instead.
    QTest::mouseClick(buttonFor(connectAction()), Qt::LeftButton);
    EXPECT_EQ(controller.status(), ConnectionStatus::disconnected());
    EXPECT_EQ(link().closes, 1);
    EXPECT_EQ(links.size(), 1U) << "a disconnect opens nothing";
}

TEST_F(MainWindowTest, DisconnectCancelsAnOpenAndConnectWaitsForItToReturn) {
    showWindow();
    auto *button = buttonFor(connectAction());
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click comes while the open is pending. The status turns to disconnected at once,
    // yet the button stays disabled until the open has returned.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(controller.status(), ConnectionStatus::disconnected());
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(links.size(), 1U) << "no second connection while the first is still opening";

    // The cancelled open succeeds late. The result must not bring the connection back; it merely
    // frees the button for the next attempt, which makes the second link.
    link().completeOpen(OpenResult::opened());
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(links.size(), 2U);
}

TEST_F(MainWindowTest, MuteToggleFollowsAndSetsIsMuted) {
    showWindow();
    auto *button = buttonFor(muteAction());
    EXPECT_EQ(button->text(), QStringLiteral("Mute"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Mute receiver audio"));
    EXPECT_FALSE(button->isChecked());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(controller.isMuted());
    EXPECT_EQ(button->text(), QStringLiteral("Unmute"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Unmute receiver audio"));
    EXPECT_TRUE(button->isChecked());

    // Now the change comes from the controller and not from the button, which must follow it all
    // the same.
    controller.setMuted(false);
    EXPECT_EQ(button->text(), QStringLiteral("Mute"));
    EXPECT_FALSE(button->isChecked());
}

TEST_F(MainWindowTest, ToolbarHoldsMuteVolumeConnectAndSettingsWhichTakeFocusByTabOnly) {
    auto &toolBar = window->mainToolBar();
    auto actions = toolBar.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0], &muteAction());
    // The volume sits beside Mute.
    EXPECT_EQ(toolBar.widgetForAction(actions[1]), &toolBar.speakerVolume());
    // The Tab stop is the slider inside the volume widget. The widget around it refuses the focus,
    // or Tab would halt there once more for nothing.
    EXPECT_EQ(toolBar.speakerVolume().slider().slider().focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(toolBar.speakerVolume().focusPolicy(), Qt::NoFocus)
        << "no Tab stop that does nothing";
    // The volume's widget is not a tool button, so buttonFor() would give null for it in the loop
    // below. With it removed, the connect action moves from index 2 to 1 and the settings action
    // from 3 to 2.
    actions.removeAt(1);
    EXPECT_EQ(actions[1], &connectAction());
    EXPECT_EQ(actions[2], &window->settingsAction());
    EXPECT_EQ(buttonFor(window->settingsAction())->text(), QStringLiteral("Settings"));
    for (auto *action : actions)
        EXPECT_EQ(buttonFor(*action)->focusPolicy(), Qt::TabFocus);
}

TEST_F(MainWindowTest, ControlsPanelShowsTheRadiosMode) {
    showWindow();
    auto *panel = qobject_cast<RadioStatusView *>(&window->controlsPanel());
    ASSERT_NE(panel, nullptr);
    auto &mode = panel->controls().modePicker();
    // No entry is selected until the radio has reported a mode, so the picker does not claim one
    // it cannot know.
    EXPECT_EQ(mode.currentIndex(), -1);
    connectAndOpen();
    link().push(radioFrame(0x04, {0x01, 0x02}));
    EXPECT_EQ(mode.currentText(), QStringLiteral("USB"));
}

TEST_F(MainWindowTest, AtItsLeastSizeThePanelLeavesTheScopeItsRoom) {
    showWindow();
    connectAndOpen();
    // Keyed, with all three transmit meters: the tallest the panel gets.
    link().push(radioFrame(0x1C, {0x00, 0x01}));
    // The size is set after the radio is keyed, so that the minimum is worked out with the
    // transmit meters on show.
    window->resize(window->minimumSizeHint());
    QCoreApplication::processEvents();
    // Here the least content size is an upper bound: if the panel asked for more, the window would
    // be forced above it and this would fail.
    EXPECT_LE(window->centralWidget()->height(), MainWindow::minimumContentSize.height());
    // Spectrum, ruler and the waterfall's least height.
    EXPECT_GE(window->scopeArea().height(), 220 + 20 + 150);
}

// At both sizes, a key and an unkey leave the scope where it was: the meters trade places in
// room the panel keeps for them.
TEST_F(MainWindowTest, KeyingAndUnkeyingLeaveTheScopeInPlace) {
    showWindow();
    connectAndOpen();
    for (const QSize size : {QSize(1040, 700), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QCoreApplication::processEvents();
        // Taken afresh at each size while unkeyed, then compared after the key and again after the
        // unkey, so a shift that is undone later still fails.
        const QRect scope = window->scopeArea().geometry();
        for (const std::uint8_t keyed : {0x01, 0x00}) {
            link().push(radioFrame(0x1C, {0x00, keyed}));
            QCoreApplication::processEvents();
            EXPECT_EQ(window->scopeArea().geometry(), scope) << (keyed ? "keyed" : "unkeyed");
        }
    }
}

TEST_F(MainWindowTest, TypingAFrequencyKeepsTheWindowsSize) {
    showWindow();
    connectAndOpen();
    // The digits come in pairs, lowest pair first: 00 00 07 14 00 reads backwards as 00 14 07 00
    // 00, which is 14,070,000 Hz.
    link().push(radioFrame(0x03, {0x00, 0x00, 0x07, 0x14, 0x00}));
    window->resize(window->minimumSizeHint());
    QCoreApplication::processEvents();
    const QSize before = window->size();
    auto *panel = qobject_cast<RadioStatusView *>(&window->controlsPanel());
    ASSERT_NE(panel, nullptr);
    // The entry is opened at the least size, where a field taller or wider than the digits would
    // push the window larger. Cancelling must not change the size either.
    panel->frequencyControl().beginEntry();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), before) << "while typing";
    panel->frequencyControl().cancelEntry();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), before) << "after typing";
}

struct BannerRoomCase {
    const char *name;
    // A QSize made with {} is -1 by -1, which isEmpty() reports as empty.
    QSize size; ///< the window's; empty for its least size
    /// Where the operator stands before the banner.
    std::function<void(MainWindowTest &)> reach;
    // Has to be set in each case and must leave a banner on show; the steps before and after it
    // may be empty functions, which the test skips.
    std::function<void(MainWindowTest &)> raise;
    /// Takes the banner away again, where the operator can.
    std::function<void(MainWindowTest &)> lower;
};

void PrintTo(const BannerRoomCase &c, std::ostream *out) {
    *out << c.name;
}

class MainWindowBannerRoom : public MainWindowTest,
                             public ::testing::WithParamInterface<BannerRoomCase> {};

// A banner that comes and goes moves nothing the operator points at: the window keeps its size,
// the controls and the spectrum their place and height, and the banner takes its room from the
// waterfall, which gives it back when the banner goes.
TEST_P(MainWindowBannerRoom, TakesItsRoomFromTheWaterfallAndTheWindowKeepsItsSize) {
    const auto &param = GetParam();
    showWindow();
    // Run before anything is measured, so that the progress banner shown while connecting has come
    // and gone and does not distort the heights taken as the starting point.
    if (param.reach)
        param.reach(*this);
    QCoreApplication::processEvents();
    window->resize(param.size.isEmpty() ? window->minimumSizeHint() : param.size);
    QCoreApplication::processEvents();
    const QSize before = window->size();
    auto &scope = window->scopeArea();
    // Positions are mapped to the window, because the widgets sit in different parents and their
    // own coordinates could not be compared.
    auto placeOf = [&](QWidget &widget) { return widget.mapTo(window.get(), QPoint(0, 0)); };
    const QPoint panelBefore = placeOf(window->controlsPanel());
    const QRect spectrumBefore(placeOf(scope.spectrum()), scope.spectrum().size());
    const int waterfallBefore = scope.waterfall().height();

    param.raise(*this);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->banner().isVisible());
    EXPECT_EQ(window->size(), before);
    EXPECT_EQ(placeOf(window->controlsPanel()), panelBefore);
    EXPECT_EQ(QRect(placeOf(scope.spectrum()), scope.spectrum().size()), spectrumBefore)
        << "the trace, its noise floor with it, keeps its place and height";
    const QRect banner(placeOf(window->banner()), window->banner().size());
    const QRect content(placeOf(*window->centralWidget()), window->centralWidget()->size());
    EXPECT_TRUE(content.contains(banner)) << "wholly in the window";
    // The waterfall's top plus its height is the first row below it: at y 300 and 200 high, the
    // banner may start at 500 or lower. It must not lie over the picture.
    EXPECT_GE(banner.top(), placeOf(scope.waterfall()).y() + scope.waterfall().height());
    EXPECT_LT(scope.waterfall().height(), waterfallBefore);

    // The failure case has no step that takes its banner away, so the room given back is checked
    // for the transmit issue alone.
    if (!param.lower)
        return;
    param.lower(*this);
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->banner().isVisible());
    EXPECT_EQ(window->size(), before);
    EXPECT_EQ(scope.waterfall().height(), waterfallBefore) << "the room given back";
}

// The first case sets a long message in the smallest window, where it is hardest to keep the
// banner wholly inside. The same transmit issue is then tried at the least size and in a large
// window, with playback reached beforehand so that no other banner is up.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, MainWindowBannerRoom,
    ::testing::Values(
        BannerRoomCase{"FailureAtTheLeastSize",
                       {},
                       {},
                       [](MainWindowTest &t) {
                           t.controller.connect(t.settings);
                           t.link().completeOpen(OpenResult::failed(TransportError::openFailed(
                               "Device busy: the port is held by another program, which must let "
                               "it go before Orvane can open it; close that program and connect "
                               "again")));
                       },
                       {}},
        BannerRoomCase{"TransmitIssueAtTheLeastSize",
                       {},
                       [](MainWindowTest &t) { t.connectPlaying(); },
                       [](MainWindowTest &t) { t.causeTransmitIssue(); },
                       [](MainWindowTest &t) { t.controller.clearTransmitIssue(); }},
        BannerRoomCase{"TransmitIssueAtFullHD",
                       {1920, 1000},
                       [](MainWindowTest &t) { t.connectPlaying(); },
                       [](MainWindowTest &t) { t.causeTransmitIssue(); },
                       [](MainWindowTest &t) { t.controller.clearTransmitIssue(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, MuteTurningToUnmuteMovesNoToolbarButton) {
    showWindow();
    connectPlaying();
    // "Unmute" is wider than "Mute"; a button sized to its current text would push its neighbours
    // along, and their geometry would show it.
    auto placeOf = [&](QAction &action) { return buttonFor(action)->geometry(); };
    const QRect connect = placeOf(window->mainToolBar().connectAction());
    const QRect settingsButton = placeOf(window->settingsAction());
    controller.setMuted(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller.isMuted());
    EXPECT_EQ(placeOf(window->mainToolBar().connectAction()), connect);
    EXPECT_EQ(placeOf(window->settingsAction()), settingsButton);
}

// The divider between the trace and the waterfall stays where the operator put it: as the
// window grows, and in the next window made from the same settings.
TEST_F(MainWindowTest, TheScopesDividerKeepsItsShareInTheSettings) {
    showWindow();
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    auto &splitter = window->scopeArea().splitter();
    // Handle 1 is the one between the first two panes. Qt also keeps a handle 0, which is always
    // hidden and cannot be dragged.
    auto *handle = splitter.handle(1);
    ASSERT_NE(handle, nullptr);
    const int above = splitter.sizes().value(0);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(handle->width() / 2, 1));
    // The drag goes 60 pixels down, from 1 to 61. The check after it asks for a gain of more than
    // 30, which leaves room for the start threshold and for rounding.
    QTest::mouseMove(handle, QPoint(handle->width() / 2, 61));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(handle->width() / 2, 61));
    QCoreApplication::processEvents();
    ASSERT_GT(splitter.sizes().value(0), above + 30);
    // The upper pane's part of the whole, so that windows of different heights can be compared:
    // 300 over 500 pixels gives 0.375.
    auto share = [](const QSplitter &s) {
        return double(s.sizes().value(0)) / (s.sizes().value(0) + s.sizes().value(1));
    };
    const double dragged = share(splitter);
    // The share must reach the settings through the drag itself, because the next window has no
    // other way to learn it.
    EXPECT_NEAR(settings.scopeSplit(), dragged, 0.01);

    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_NEAR(share(splitter), dragged, 0.01) << "kept as the window grows";

    // The new window is built before the assignment destroys the old one, so the share has to be
    // in the settings already and may not wait for the old window to close.
    window = std::make_unique<MainWindow>(settings, controller);
    showWindow();
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_NEAR(share(window->scopeArea().splitter()), dragged, 0.01) << "in the next window";
}

// ---- Menu, settings and quitting -----------------------------------------------------------

TEST_F(MainWindowTest, FileMenuHoldsSettingsAndQuit) {
    const auto actions = window->fileMenu().actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Settings\u2026"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Quit"));
    // The title may carry an & that marks the menu's access key, so it is taken out before the
    // comparison.
    EXPECT_EQ(window->fileMenu().title().remove(u'&'), QStringLiteral("File"));
    EXPECT_TRUE(
        window->settingsAction().shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    EXPECT_TRUE(window->quitAction().shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
}

TEST_F(MainWindowTest, SettingsOpensOneWindowThatEscapeHidesAndTheNextRequestBringsBack) {
    showWindow();
    ASSERT_TRUE(window->settingsAction().isEnabled());
    // The settings window is created on the first request, so until then callers of
    // settingsWindow() get null.
    EXPECT_EQ(window->settingsWindow(), nullptr) << "made before it was asked for";

    QTest::mouseClick(buttonFor(window->settingsAction()), Qt::LeftButton);
    auto *settingsWindow = window->settingsWindow();
    ASSERT_NE(settingsWindow, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(settingsWindow));
    EXPECT_EQ(settingsWindow->windowTitle(), QStringLiteral("Orvane Settings"));
    auto &tabs = settingsWindow->tabs();
    ASSERT_EQ(tabs.count(), 5);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Connection"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("Audio"));
    EXPECT_EQ(tabs.tabText(2), QStringLiteral("Display"));
    EXPECT_EQ(tabs.tabText(3), QStringLiteral("Sharing"));
    EXPECT_EQ(tabs.tabText(4), QStringLiteral("CW"));
    EXPECT_EQ(tabs.width(), SettingsWindow::tabsWidth);
    EXPECT_GE(tabs.height(), SettingsWindow::tabsMinimumHeight);
    // Moved off the first tab, so that the last check can tell a window kept from one built again.
    tabs.setCurrentIndex(2);

    // The key goes to the native window and not to a widget, so it takes the usual way through
    // focus and shortcuts.
    QTest::keyClick(settingsWindow->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(settingsWindow->isVisible());

    // The main window has to be active again for its Ctrl+comma shortcut to act. The same pointer
    // afterwards shows that Escape hid the window and did not delete it.
    showWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(window->settingsWindow(), settingsWindow);
    EXPECT_TRUE(QTest::qWaitForWindowActive(settingsWindow));
    EXPECT_EQ(tabs.currentIndex(), 2) << "the tab last shown";
}

TEST_F(MainWindowTest, CloseAsksToQuitAndKeepsTheWindow) {
    showWindow();
    QSignalSpy quits(window.get(), &MainWindow::quitRequested);
    // close() returns false because the window refuses the event and emits quitRequested instead;
    // whoever receives that decides whether to quit.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    window->quitAction().trigger();
    // One request each from the close, the Ctrl+Q shortcut and the triggered action.
    EXPECT_EQ(quits.count(), 3);

    // From here a close is accepted and asks nothing more, so the count stays at 3. Without this
    // call the window would go on turning each close into another request.
    window->allowClose();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(quits.count(), 3);
}

} // namespace
} // namespace orvane::testing
