// The application's wiring on a scripted radio: the settings it hands the controller, the quit
// requests it takes to the shutdown, connecting at start, and the status a failed screenshot
// leaves.

#include "ApplicationFixture.h"

#include <QAction>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <functional>
#include <ostream>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// ---- Settings handed to the controller -----------------------------------------------------

TEST_F(ApplicationTest, ModelAndDisplaySettingsGoOverOnFirstAppearanceAndOnEveryChange) {
    const SpectrumDisplaySettings stored{5, false, 0.5, 10};
    settings.setSpectrumDisplay(stored);
    make();
    // The controller must start out different from the settings; if they were equal already, the
    // checks after start() would pass without anything having been handed over.
    ASSERT_NE(controller().selectedModel(), settings.rigModel());
    ASSERT_NE(controller().spectrumDisplaySettings(), stored);

    application->start();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(controller().selectedModel(), RadioModel::ic7300);
    EXPECT_EQ(controller().model(), RadioModel::ic7300);
    EXPECT_EQ(controller().spectrumDisplaySettings(), stored);

    // Nothing is called on the application from here on: changing the stored settings must be
    // enough to reach the controller.
    settings.setRigModel(RadioModel::ic7760);
    const SpectrumDisplaySettings changed{1, true, 1.0, 0};
    settings.setSpectrumDisplay(changed);
    EXPECT_EQ(controller().selectedModel(), RadioModel::ic7760);
    EXPECT_EQ(controller().spectrumDisplaySettings(), changed);

    // Showing again after a minimise is not a first appearance.
    controller().setSelectedModel(RadioModel::ic705);
    // The controller now holds ic705 while the settings still say ic7760, so a second handover on
    // showing the window would put ic7760 back and be noticed.
    window().hide();
    window().show();
    EXPECT_EQ(controller().selectedModel(), RadioModel::ic705);
}

TEST_F(ApplicationTest, TheSpeakerGoesOverOnChangeOnly) {
    make();
    connectAndOpen();
    // Brings the receive audio up completely, so that there is a running player for the change of
    // speaker to replace.
    audio->answerPermission(true);
    audio->completeCapture();
    audio->completePlayer();
    const auto before = audio->events;
    application->start();
    // The window's first appearance hands over the model and the display, but must not touch a
    // player that is already running.
    EXPECT_EQ(audio->events, before);
    settings.setOutputDeviceUID(QStringLiteral("headphones"));
    // The stop has to finish before the new player can appear among the events; the expected order
    // is stop first, then build.
    audio->finishStops();
    auto expected = before;
    expected.insert(expected.end(), {"stop player ", "build player headphones"});
    EXPECT_EQ(audio->events, expected);
}

// ---- Quit --------------------------------------------------------------------------------

struct QuitCase {
    const char *name;
    std::function<void(ApplicationTest &)> ask;
};

void PrintTo(const QuitCase &c, std::ostream *out) {
    *out << c.name;
}

class ApplicationQuit : public ApplicationTest, public ::testing::WithParamInterface<QuitCase> {
public:
    void ask() { GetParam().ask(*this); }
    /// Until the request has arrived: a signal waits in the pipe for the event loop.
    bool waitForExit() {
        // The limit is in real time. An exit that never comes gives false after it instead of
        // hanging the test.
        return spinUntil([this] { return !exits.empty(); }, 5s);
    }
};

TEST_P(ApplicationQuit, EndsAtOnceWithoutAConnection) {
    make().start();
    ask();
    // A request may be served inside ask() or, for a signal, only once the event loop turns;
    // waiting covers both.
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_P(ApplicationQuit, WaitsForTheGoodbyeWhileConnected) {
    make().start();
    auto &radio = connectAndOpen();
    ask();
    ASSERT_TRUE(spinUntil([&] { return radio.goodbyes == 1; }, 5s));
    EXPECT_TRUE(exits.empty());
    // Matters most for closing_the_window: the close asks for the shutdown, but the window has to
    // stay until the goodbye is over.
    EXPECT_TRUE(window().isVisible()) << "the window closed before the shutdown ended";
    radio.finishGoodbye();
    EXPECT_EQ(exits, std::vector<int>{0});
}

// The signals are raised in the test process itself. One that the application had not taken over
// would end the whole test run, as that is the default action of all three.
INSTANTIATE_TEST_SUITE_P(
    Requests, ApplicationQuit,
    ::testing::Values(
        QuitCase{"quit_action",
                 [](ApplicationTest &t) { t.application->window().quitAction().trigger(); }},
        QuitCase{"closing_the_window", [](ApplicationTest &t) { t.application->window().close(); }},
        QuitCase{"SIGTERM", [](ApplicationTest &) { ::raise(SIGTERM); }},
        QuitCase{"SIGINT", [](ApplicationTest &) { ::raise(SIGINT); }},
        QuitCase{"SIGHUP", [](ApplicationTest &) { ::raise(SIGHUP); }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The command line's part ---------------------------------------------------------------

TEST_F(ApplicationTest, ConnectsAtStartFromTheEventLoopOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        // The application of the previous round goes before its links are cleared, so that the
        // count below covers only the transports built in this round.
        application.reset();
        links.clear();
        app::CommandLine commandLine;
        commandLine.connectAtStart = asked;
        make(commandLine).start();
        EXPECT_TRUE(links.empty()) << "connected before the event loop ran";
        // Zero-delay timers fire in the order they were started.
        bool loopRan = false;
        // Started after start() has queued its own work, so once this one has fired, a connect
        // queued there with no delay has had its turn. Without that, the empty list in the round
        // that did not ask would prove nothing.
        QTimer::singleShot(0, [&] { loopRan = true; });
        ASSERT_TRUE(spinUntil([&] { return loopRan; }, 5s));
        EXPECT_EQ(links.size(), asked ? 1u : 0u);
        EXPECT_EQ(controller().status().isConnecting(), asked);
    }
}

TEST_F(ApplicationTest, AScreenshotThatFailsEndsTheProgramWithStatus1AndTheReason) {
    QTemporaryDir directory;
    app::CommandLine commandLine;
    commandLine.connectAtStart = true;
    commandLine.screenshotFile = directory.filePath(QStringLiteral("window.png"));
    // Set before start(), so that the connect at start fails without building a transport and the
    // screenshot has no connection to wait for.
    buildError = TransportError::noSerialPort();
    make(commandLine).start();
    ASSERT_TRUE(spinUntil([&] { return !exits.empty(); }, 5s));
    EXPECT_EQ(exits, std::vector<int>{1});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().startsWith(
        QStringLiteral("orvane: no screenshot: the connection failed: ")))
        << reports.first().toStdString();
    // The directory is new for this test, so a file found here could only come from this run.
    EXPECT_FALSE(QFile::exists(*commandLine.screenshotFile));
}

} // namespace
} // namespace orvane::testing
