// The whole of Orvane on a laptop against the station server, which holds the simulated radio's
// pseudo-terminal and the simulator's own sound device on a private PulseAudio server, as a
// station holds a radio's USB port and its codec: the band's audio reaches the laptop's
// speaker, the scope its trace, and the laptop's microphone the keyed transmitter.
//
// The simulated radio is an IC-7300, the radio the server is for: it has no LAN port of its own.

#include "PasswordHash.h"
#include "StationServer.h"

#include "PulseServer.h"
#include "SignalMeasure.h"
#include "TemporarySettings.h"
#include "app/SimulatorProfile.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "transport/SerialTransport.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace orvane::server::testing {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

class StationSoundEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(orvane::testing::PulseServer::instance().address().empty());
        ASSERT_EQ(profile.start(), std::nullopt);
        ASSERT_EQ(profile.soundIssue(), std::nullopt);
        const auto &sound = *profile.soundDevice();

        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.controlPort = config.civPort = config.audioPort = 0;
        config.serialPort = profile.simulator().serialPath().toStdString();
        config.radioName = "IC-7300";
        config.audioInput = sound.inputName();
        config.audioOutput = sound.outputName();
        // Few iterations: the hash's strength is not what these cases are about.
        config.users = {{"alice", PasswordHash::make("alice's pass", 1000), true}};
        server = std::make_unique<StationServer>(
            config, std::make_unique<SerialTransport>(config.serialPort, 115200), clock,
            [](LogLevel, const std::string &) {});
        std::optional<std::string> error;
        server->start([&](const std::string &text) { error = text; });
        ASSERT_TRUE(spinUntil([&] { return error.has_value(); }));
        ASSERT_EQ(*error, "");

        laptop.setRigModel(RadioModel::ic7300);
        laptop.setConnectionType(ConnectionType::network);
        laptop.setHost(QStringLiteral("127.0.0.1"));
        laptop.setPort(server->port(station::LanPort::control));
        laptop.setUsername(QStringLiteral("alice"));
        laptop.setPassword(QStringLiteral("alice's pass"));
        controller.connect(laptop);
        ASSERT_TRUE(spinUntil([&] { return controller.status().isConnected(); }))
            << controller.status().message().toStdString();
        ASSERT_TRUE(spinUntil([&] { return !controller.activity(); }));
    }

    void TearDown() override {
        bool done = false;
        controller.shutdown([&] { done = true; });
        EXPECT_TRUE(spinUntil([&] { return done; }));
    }

    /// What the laptop's speaker plays over `seconds`, recorded while the event loop runs the
    /// server and the controller.
    std::vector<float> speakerPlays(double seconds) {
        auto recording = orvane::testing::startRecording("speaker.monitor", seconds);
        spinUntil([&] { return recording.wait_for(0s) == std::future_status::ready; });
        return recording.get().samples;
    }

    orvane::testing::SettingsFile file;
    app::SimulatorProfile profile{RadioModel::ic7300, file.path()};
    QtClock clock;
    std::unique_ptr<StationServer> server;
    orvane::testing::TemporarySettings laptop;
    RadioController controller{clock};
};

TEST_F(StationSoundEndToEnd, TheLaptopHearsTheBandAndSeesTheScope) {
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    // The band's noise at least: the codec source is rendered from the simulated receiver.
    EXPECT_GT(orvane::testing::rms(speakerPlays(0.4)), 1e-3);
    EXPECT_TRUE(spinUntil([&] { return controller.spectrum().has_value(); }, 3s));
}

TEST_F(StationSoundEndToEnd, TheLaptopsMicrophoneReachesTheKeyedTransmitter) {
    orvane::testing::MicrophoneVoice voice(orvane::testing::sine(1000, 0.4, 0.2));
    // Computer audio keys a voice mode only.
    ASSERT_TRUE(spinUntil([&] { return controller.state().modeCode.has_value(); }));
    controller.setMode(OperatingMode::usb);
    controller.startTransmit();
    EXPECT_TRUE(spinUntil([&] {
        const auto snapshot = profile.simulator().snapshot();
        return snapshot.state.isTransmitting && snapshot.radio.transmitAudioPeak > 0.2;
    })) << controller.transmitIssue().value_or(QString()).toStdString();
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    // The transmitter's power follows the voice, and the laptop's meter shows it.
    EXPECT_TRUE(spinUntil([&] { return controller.state().powerMeter.value_or(0) > 0; }, 3s));
    controller.stopTransmit();
    EXPECT_TRUE(spinUntil([&] { return !profile.simulator().snapshot().state.isTransmitting; }));
}

} // namespace
} // namespace orvane::server::testing
