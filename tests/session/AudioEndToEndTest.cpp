// The receive audio with the real audio objects and a network connection to the radio
// simulator, while no audio server can be reached: the busy retries run on virtual time while
// the builds really fail off the GUI thread.

#include "NetworkRadio.h"
#include "RadioSimulator.h"
#include "audio/ServerStopped.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "support/TemporarySettings.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvane::sim {
namespace {

using orvane::testing::spinUntil;

using namespace std::chrono_literals;

const QString notRespondingText = QStringLiteral(
    "Receiver audio unavailable: the audio system didn't respond. Click Retry Audio, or check the "
    "speaker chosen in Settings \u203A Audio.");

QString retryText(int attempt) {
    return QStringLiteral("Starting receiver audio\u2026 The audio system is busy; retrying (%1 "
                          "of 4).")
        .arg(attempt);
}

class NoAudioServer : public ::testing::Test {
protected:
    ~NoAudioServer() override {
        bool done = false;
        controller.shutdown([&] { done = true; });
        spinUntil([&] { return done && !controller.isDisconnecting(); }, 2s);
    }

    void SetUp() override {
        simulator = std::make_unique<RadioSimulator>(networkIC7300());
        ASSERT_FALSE(simulator->start());
        useNetworkRadio(settings, *simulator);
        controller.connect(settings);
        ASSERT_TRUE(spinUntil([&] { return controller.status().isConnected(); }, 10s))
            << controller.status().message().toStdString();
    }

    /// Waits, in real time, for the failed build of `attempt` to show its retry text.
    bool retryShown(int attempt) {
        return spinUntil([&] { return controller.activity() == retryText(attempt); }, 10s);
    }

    /// Moves virtual time on one poll interval at a time, letting the radio answer in between, so
    /// that the connection stays alive.
    void pause(Duration total) {
        testing::passVirtualTime(clock, total, {.step = RadioController::pollInterval});
    }

    // First in, last out: no audio server for the controller's whole life.
    testing::ServerStopped noServer;
    testing::TemporarySettings settings;
    testing::ManualClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    RadioController controller{clock};
};

TEST_F(NoAudioServer, TheBuilderRetriesFourTimesThenSaysTheAudioSystemDidNotRespond) {
    for (int attempt = 1; attempt <= 4; ++attempt) {
        ASSERT_TRUE(retryShown(attempt))
            << attempt << ": " << controller.activity().value_or(QString()).toStdString() << " / "
            << controller.audioIssue().value_or(QString()).toStdString() << " / "
            << controller.status().message().toStdString();
        EXPECT_EQ(controller.audioIssue(), std::nullopt);
        pause(RadioController::audioRetryPause);
    }
    ASSERT_TRUE(spinUntil([&] { return controller.audioIssue().has_value(); }, 10s));
    EXPECT_EQ(controller.audioIssue(), notRespondingText);
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_TRUE(controller.status().isConnected());
}

TEST_F(NoAudioServer, ADisconnectDuringTheRetryPauseEndsWithoutAMessage) {
    ASSERT_TRUE(retryShown(1));
    controller.disconnect();
    clock.advance(RadioController::audioRetryPause);
    spinUntil([] { return false; }, 300ms);
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    EXPECT_EQ(controller.activity(), std::nullopt);
}

} // namespace
} // namespace orvane::sim
