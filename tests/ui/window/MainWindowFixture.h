#pragma once

#include "protocol/BCD.h"
#include "session/SessionFixture.h"
#include "ui/window/MainToolBar.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace orvane::testing {

/// The main window on the session fixture's controller and settings, built but not yet shown:
/// a test that cares about the first appearance changes the settings first. Everything is
/// public, so that the tables of cases can name the steps that reach a state.
class MainWindowTest : public SessionTest {
public:
    using SessionTest::audio;
    using SessionTest::clock;
    using SessionTest::connectAndOpen;
    using SessionTest::controller;
    using SessionTest::keepAlive;
    using SessionTest::link;
    using SessionTest::links;
    using SessionTest::settings;

    MainWindowTest()
        : window(std::make_unique<MainWindow>(settings, controller)) {}

    ~MainWindowTest() override { window.reset(); }

    void showWindow() {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    /// Connected with the receive audio playing, so no progress is left to show.
    void connectPlaying() {
        connectAndOpen();
        audio.answerPermission(true);
        audio.completeCapture();
        audio.completePlayer();
    }

    /// Connected; the receive audio failed because the microphone was refused.
    void connectWithAudioIssue() {
        connectAndOpen();
        audio.answerPermission(false);
        EXPECT_TRUE(controller.audioIssue());
    }

    /// The radio reports CW, where the computer's audio may not key it: a press of transmit
    /// leaves a transmit issue.
    void causeTransmitIssue() {
        link().push(radioFrame(0x04, {0x03, 0x02}));
        controller.startTransmit();
        if (!audio.permissions.empty())
            audio.answerPermission(true);
        EXPECT_TRUE(controller.transmitIssue());
    }

    /// The radio reports its frequency.
    void reportFrequency(std::int64_t hertz) {
        link().push(radioFrame(0x03, bcdLittleEndian(hertz, 5)));
        EXPECT_EQ(controller.state().frequency, hertz);
    }

    QToolButton *buttonFor(QAction &action) const {
        return qobject_cast<QToolButton *>(window->mainToolBar().widgetForAction(&action));
    }
    QAction &muteAction() const { return window->mainToolBar().muteAction(); }
    QAction &connectAction() const { return window->mainToolBar().connectAction(); }

    std::unique_ptr<MainWindow> window;
};

} // namespace orvane::testing
