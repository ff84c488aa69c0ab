// The session with the real audio objects against the radio simulator over the network and the
// private audio server: the radio's audio on the speaker and muting it; transmit control with
// the microphone path, the commands as the radio receives them, and the radio that refuses to
// key out of band. The controller runs on virtual time; the radio and the audio on real time.

#include "NetworkRadio.h"
#include "RadioSimulator.h"
#include "audio/PulseServer.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentials.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>

namespace orvane::sim {
namespace {

using orvane::testing::MemoryCredentials;

using namespace std::chrono_literals;

class AudioSessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        simulator = std::make_unique<RadioSimulator>(networkIC7300());
        ASSERT_FALSE(simulator->start());
        useNetworkRadio(settings, *simulator);
        controller.connect(settings);
        ASSERT_TRUE(realTimeUntil([&] { return controller.status().isConnected(); }));
        // The poll loop learns the mode and the data mode.
        ASSERT_TRUE(virtualTimeUntil([&] {
            return controller.state().modeCode.has_value() &&
                   controller.state().dataMode.has_value();
        }));
    }

    void TearDown() override {
        bool done = false;
        controller.shutdown([&] { done = true; });
        realTimeUntil([&] { return done && !controller.isDisconnecting(); });
    }

    /// Runs the event loop, without moving virtual time, until `done` (at most 10 s).
    template <typename Done> bool realTimeUntil(Done done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        return done();
    }

    /// Moves virtual time on one poll interval at a time, letting the radio answer in between,
    /// until `done` or `limit` of virtual time.
    template <typename Done> bool virtualTimeUntil(Done done, Duration limit = 10s) {
        const auto until = clock.now() + limit;
        while (!done() && clock.now() < until) {
            clock.advance(RadioController::pollInterval);
            QElapsedTimer elapsed;
            elapsed.start();
            while (elapsed.elapsed() < 3)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return done();
    }

    /// Half a second of the speaker, recorded while the event loop runs; the first 0.1 s, which
    /// may still hold what played before, left out.
    std::vector<float> heard() {
        auto recording = std::async(std::launch::async,
                                    [] { return testing::record("speaker.monitor", 0.6).samples; });
        realTimeUntil([&] { return recording.wait_for(0s) == std::future_status::ready; });
        auto samples = recording.get();
        return std::vector<float>(samples.begin() + 4'800, samples.end());
    }

    /// The keying and data-mode settings the radio received, in order (reads left out).
    std::vector<Bytes> settingsReceived() const {
        std::vector<Bytes> result;
        for (const auto &frame : simulator->snapshot().commandLog) {
            const bool keying =
                frame.command == 0x1C && frame.payload.size() == 2 && frame.payload[0] == 0x00;
            const bool dataMode =
                frame.command == 0x1A && frame.payload.size() == 3 && frame.payload[0] == 0x06;
            if (!keying && !dataMode)
                continue;
            Bytes bytes{frame.command};
            bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
            result.push_back(bytes);
        }
        return result;
    }

    QTemporaryDir dir;
    QSettings store{dir.filePath(QStringLiteral("Orvane.conf")), QSettings::IniFormat};
    MemoryCredentials credentials;
    AppSettings settings{store, credentials};
    testing::ManualClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    RadioController controller{clock};
};

TEST_F(AudioSessionEndToEnd, TheRadiosAudioReachesTheSpeakerAndMuteSilencesIt) {
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    ASSERT_EQ(controller.audioIssue(), std::nullopt);
    const auto level = [](const std::vector<float> &samples) {
        double sum = 0;
        for (float sample : samples)
            sum += double(sample) * sample;
        return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
    };
    EXPECT_GT(level(heard()), 1e-3);
    controller.setMuted(true);
    const auto muted = heard();
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](float x) { return x == 0.0f; }));
    controller.setMuted(false);
    EXPECT_GT(level(heard()), 1e-3);
}

TEST_F(AudioSessionEndToEnd, TheRadioSeesDataModeThenKeyingAndTheReverseOnRelease) {
    controller.setMode(OperatingMode::usb);
    controller.setDataMode(0);
    ASSERT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.modeCode == code(OperatingMode::usb) && state.dataMode == 0;
    }));
    const auto before = settingsReceived().size();

    controller.startTransmit();
    ASSERT_TRUE(realTimeUntil([&] { return controller.state().isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }, 1s));
    // Past the 2 s check with the radio reporting transmitting: still keyed.
    virtualTimeUntil([] { return false; }, 3s);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);

    controller.stopTransmit();
    ASSERT_TRUE(virtualTimeUntil([&] { return settingsReceived().size() >= before + 4; }, 2s));
    auto received = settingsReceived();
    received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(received.size(), 4U);
    EXPECT_EQ(Bytes(received[0].begin(), received[0].begin() + 3), (Bytes{0x1A, 0x06, 0x01}));
    EXPECT_EQ(received[1], (Bytes{0x1C, 0x00, 0x01}));
    EXPECT_EQ(received[2], (Bytes{0x1C, 0x00, 0x00}));
    EXPECT_EQ(received[3], (Bytes{0x1A, 0x06, 0x00, 0x00}));
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

TEST_F(AudioSessionEndToEnd, ARadioOutOfBandIsUnkeyedWithTheMessage) {
    controller.setMode(OperatingMode::usb);
    controller.setFrequency(9'000'000); // between the 40 m and 30 m bands
    ASSERT_TRUE(
        virtualTimeUntil([&] { return simulator->snapshot().state.frequency == 9'000'000; }));

    controller.startTransmit();
    ASSERT_TRUE(realTimeUntil([&] { return controller.state().isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    ASSERT_TRUE(virtualTimeUntil([&] { return !controller.isTransmitRequested(); }, 3s));
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("The radio didn't go into transmit. Check it's on a band and mode "
                             "where transmitting is allowed."));
    ASSERT_TRUE(virtualTimeUntil(
        [&] {
            return settingsReceived().back() == Bytes{0x1A, 0x06, 0x00, 0x00};
        },
        1s));
    const auto received = settingsReceived();
    EXPECT_EQ(received[received.size() - 2], (Bytes{0x1C, 0x00, 0x00}));
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

} // namespace
} // namespace orvane::sim
