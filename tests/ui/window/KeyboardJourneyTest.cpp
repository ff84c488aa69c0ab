// A session run from the keyboard alone, as a blind operator runs it: launch, connect, tune,
// change the mode, key and unkey, bookmark and quit, with every key sent to whatever has the
// focus and no pointer event at all.
#include "ui/window/MainWindowFixture.h"

#include "protocol/OperatingMode.h"
#include "session/CommandQueue.h"
#include "ui/menus/BookmarksMenu.h"
#include "ui/panel/ControlsRow.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrequencyDisplay.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/TransmitButton.h"
#include "ui/panel/TuningStepMenu.h"
#include "ui/widgets/Announcer.h"

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QSignalSpy>

namespace orvane::testing {
namespace {

class KeyboardJourney : public MainWindowTest {
public:
    RadioStatusView &panel() const {
        return *window->findChild<RadioStatusView *>(QString(), Qt::FindChildrenRecursively);
    }
    FrequencyDisplay &digits() const { return panel().frequencyControl().display(); }

    /// The key goes where a keyboard's would: to the widget with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the focus was lost before this key";
        QTest::keyClick(focus, key, modifiers);
    }

    /// Tab until `target` has the focus; false when a whole round of the window missed it.
    bool tabTo(QWidget &target) {
        for (int i = 0; i < 40 && !target.hasFocus(); ++i)
            press(Qt::Key_Tab);
        return target.hasFocus();
    }

    /// Every line the window spoke, in order.
    QStringList heard() const {
        QStringList lines;
        for (const auto &arguments : spoken)
            lines.append(arguments.at(0).toString());
        return lines;
    }
    QString lastSpoken() const { return heard().value(heard().size() - 1); }

    QSignalSpy spoken{&Announcer::of(window.get()), &Announcer::said};
};

TEST_F(KeyboardJourney, LaunchConnectTuneChangeModeTransmitBookmarkAndQuit) {
    settings.setTuningStepHz(1000);
    showWindow();
    // Not connected: the focus is on the window's named content, not on a button.
    auto *start = QApplication::focusWidget();
    ASSERT_EQ(start, window->centralWidget());
    EXPECT_EQ(start->accessibleName(), QStringLiteral("Radio"));
    EXPECT_TRUE(start->accessibleDescription().contains(QStringLiteral("Ctrl+K")));

    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(controller.status(), ConnectionStatus::connecting());
    link().completeOpen(OpenResult::opened());
    EXPECT_EQ(controller.status(), ConnectionStatus::connecting()) << "until the radio answers";
    keepAlive();
    audio.answerPermission(true);
    audio.completeCapture();
    audio.completePlayer();
    ASSERT_EQ(controller.status(), ConnectionStatus::connected());
    EXPECT_TRUE(heard().contains(QStringLiteral("Connected to IC-7300")))
        << heard().join(u'|').toStdString();
    EXPECT_TRUE(digits().hasFocus()) << "a connection brings the focus to the frequency";

    reportFrequency(14'200'000);
    const auto from = sentSoFar();
    press(Qt::Key_Up);
    press(Qt::Key_PageUp);
    press(Qt::Key_Down);
    EXPECT_EQ(frequenciesSent(from).back(), 14'210'000);
    reportFrequency(14'210'000);
    press(Qt::Key_F5);
    EXPECT_EQ(lastSpoken(), QStringLiteral("14.210.000 megahertz"));

    link().push(radioFrame(0x04, {code(OperatingMode::lsb), 0x01}));
    auto &mode = panel().controls().modePicker();
    ASSERT_TRUE(tabTo(mode));
    EXPECT_EQ(mode.accessibleDescription(), QStringLiteral("LSB"));
    press(Qt::Key_Down);
    clock.advance(CommandQueue::flushDelay);
    const auto modes = link().sentWith(0x06);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back().frame.payload.at(0), code(OperatingMode::usb));
    link().push(radioFrame(0x04, {code(OperatingMode::usb), 0x01}));

    auto &transmit = panel().transmitButton();
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_TRUE(transmit.isChecked());
    EXPECT_EQ(lastSpoken(), QStringLiteral("Transmitting"));
    EXPECT_TRUE(mode.hasFocus()) << "keying leaves the focus where it was";
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_FALSE(transmit.isChecked());
    EXPECT_EQ(lastSpoken(), QStringLiteral("Receiving"));

    const auto bookmarks = settings.bookmarks().size();
    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(settings.bookmarks().size(), bookmarks + 1);
    EXPECT_EQ(settings.bookmarks().back().frequency, 14'210'000);

    QSignalSpy quit(window.get(), &MainWindow::quitRequested);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.size(), 1);
}

TEST_F(KeyboardJourney, ASpaceOnTheWayFromStepToModeKeysNothing) {
    showWindow();
    connectPlaying();
    link().push(radioFrame(0x04, {code(OperatingMode::usb), 0x01}));
    ASSERT_TRUE(tabTo(panel().frequencyControl().stepMenu()));
    press(Qt::Key_Tab);
    EXPECT_TRUE(panel().controls().modePicker().hasFocus());
    press(Qt::Key_Space);
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller.isTransmitRequested());
}

TEST_F(KeyboardJourney, ArrowsInAnOpenMenuMoveInTheMenuAndTuneNothing) {
    settings.setTuningStepHz(1000);
    showWindow();
    connectPlaying();
    reportFrequency(7'084'000);
    // Opened from the menu bar, as F10 or Alt opens it: a menu passes ← and → to the bar.
    window->menuBar()->setActiveAction(window->bookmarksMenu().menuAction());
    auto *open = QApplication::activePopupWidget();
    ASSERT_NE(open, nullptr);
    for (auto key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
        QTest::keyClick(QApplication::activePopupWidget(), key);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the walk left the menus";
    }
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_EQ(controller.state().frequency, 7'084'000);
}

} // namespace
} // namespace orvane::testing
