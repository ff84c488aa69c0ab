// Quitting while the transmitter is keyed, against the radio simulator inside the test: the
// window's quit request and SIGTERM both go through the shutdown, and once the application's
// loop has been told to end, the controller goes as it does when main() returns. The radio must
// have been unkeyed all the same and, over the network, told goodbye, so that it takes the next
// login at once instead of holding the radio for the old one.

#include "Link.h"
#include "RadioSimulator.h"
#include "app/ApplicationShutdown.h"
#include "app/TerminationSignals.h"
#include "runtime/QtClock.h"
#include "session/NetworkRadio.h"
#include "session/RadioController.h"
#include "support/EventLoop.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"
#include "ui/window/MainWindow.h"

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>

namespace orvane::sim {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

enum class Trigger { window, sigterm };

struct QuitCase {
    Link link;
    Trigger trigger;
};

std::string caseName(const QuitCase &c) {
    return std::string(c.link == Link::serial ? "serial" : "network") +
           (c.trigger == Trigger::window ? "_window" : "_SIGTERM");
}

void PrintTo(const QuitCase &c, std::ostream *out) {
    *out << caseName(c);
}

const Bytes transmitOn{0x1C, 0x00, 0x01};
const Bytes transmitOff{0x1C, 0x00, 0x00};

class QuitWhileKeyed : public ::testing::TestWithParam<QuitCase> {
protected:
    void SetUp() override {
        auto options = networkIC7300();
        if (GetParam().link == Link::serial) {
            options.serial = true;
            options.lan = false;
        }
        simulator = std::make_unique<RadioSimulator>(options);
        ASSERT_FALSE(simulator->start());
        if (GetParam().link == Link::serial) {
            settings.setRigModel(RadioModel::ic7300);
            settings.setConnectionType(ConnectionType::usb);
            settings.setSerialPort(simulator->serialPath());
            settings.setBaudRate(115'200);
        } else {
            useNetworkRadio(settings, *simulator);
        }

        controller = std::make_unique<RadioController>(clock, makeTransport, audio);
        window = std::make_unique<MainWindow>(settings, *controller);
        shutdown = std::make_unique<app::ApplicationShutdown>(
            *controller, [this](int status) { exits.push_back(status); });
        QObject::connect(window.get(), &MainWindow::quitRequested, shutdown.get(),
                         &app::ApplicationShutdown::request);
        QObject::connect(&terminationSignals, &app::TerminationSignals::received, shutdown.get(),
                         &app::ApplicationShutdown::request);
        window->show();
    }

    void TearDown() override {
        endLikeMain();
        audio->reset();
    }

    /// What main() does once its loop has ended: the shutdown, the window and the controller go.
    void endLikeMain() {
        shutdown.reset();
        window.reset();
        controller.reset();
    }

    /// Every pending microphone question answered yes.
    void grantMicrophone() {
        while (!audio->permissions.empty())
            audio->answerPermission(true);
    }

    void keyTheRadio() {
        controller->connect(settings);
        ASSERT_TRUE(spinUntil([&] { return controller->status().isConnected(); }))
            << controller->status().message().toStdString();
        ASSERT_TRUE(spinUntil(
            [&] { return controller->state().modeCode && controller->state().dataMode; }));
        controller->startTransmit();
        ASSERT_TRUE(spinUntil([&] {
            grantMicrophone();
            return !audio->transmits.empty();
        }));
        audio->completeTransmit();
        ASSERT_TRUE(spinUntil([&] { return simulator->snapshot().state.isTransmitting; }))
            << controller->transmitIssue().value_or(QString()).toStdString();
    }

    /// The keying commands the radio received, in order.
    std::vector<Bytes> keyingReceived() const {
        std::vector<Bytes> result;
        for (const auto &frame : simulator->snapshot().commandLog) {
            if (frame.command != 0x1C || frame.payload.size() != 2 || frame.payload[0] != 0x00)
                continue;
            Bytes bytes{frame.command};
            bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
            result.push_back(bytes);
        }
        return result;
    }

    testing::TemporarySettings settings;
    QtClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    std::shared_ptr<testing::ScriptedAudio> audio = std::make_shared<testing::ScriptedAudio>();
    app::TerminationSignals terminationSignals;
    std::unique_ptr<RadioController> controller;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<app::ApplicationShutdown> shutdown;
    std::vector<int> exits;
};

TEST_P(QuitWhileKeyed, UnkeysAndSaysGoodbyeBeforeTheEnd) {
    keyTheRadio();
    if (GetParam().trigger == Trigger::window)
        window->close();
    else
        ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(spinUntil([&] { return !exits.empty(); }, 5s));
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(window->isVisible()) << "the window closed before the shutdown ended";
    endLikeMain();

    EXPECT_TRUE(spinUntil([&] { return !simulator->snapshot().state.isTransmitting; }, 5s));
    const auto keying = keyingReceived();
    ASSERT_FALSE(keying.empty());
    EXPECT_EQ(keying.back(), transmitOff);
    EXPECT_NE(std::find(keying.begin(), keying.end(), transmitOn), keying.end());

    if (GetParam().link == Link::network) {
        // Without the goodbye the radio would refuse every login for a minute.
        RadioController next{clock, makeTransport, std::make_shared<testing::NoAudio>()};
        next.connect(settings);
        EXPECT_TRUE(spinUntil([&] { return next.status().isConnected(); }, 5s))
            << next.status().message().toStdString();
        bool done = false;
        next.shutdown([&] { done = true; });
        spinUntil([&] { return done; }, 2s);
    }
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitWhileKeyed,
                         ::testing::Values(QuitCase{Link::serial, Trigger::window},
                                           QuitCase{Link::serial, Trigger::sigterm},
                                           QuitCase{Link::network, Trigger::window},
                                           QuitCase{Link::network, Trigger::sigterm}),
                         [](const auto &info) { return caseName(info.param); });

} // namespace
} // namespace orvane::sim
