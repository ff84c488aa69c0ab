// The session with the real audio objects against the radio simulator and the private audio
// server: the radio's audio on the speaker over either link and muting it, the audio server or
// the chosen speaker going away under a running session, and transmit control as the radio sees
// it, including the radio that refuses to key out of band.

#include "AudioSession.h"

#include <utility>

namespace orvane::sim {
namespace {

/// What means the same on both links.
class AudioSessionEndToEnd : public AudioSession, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override { connectOver(GetParam()); }
};

class NetworkAudioSessionEndToEnd : public AudioSession {
protected:
    void SetUp() override { connectOver(Link::network); }
};

class USBAudioSessionEndToEnd : public AudioSession {
protected:
    void SetUp() override { connectOver(Link::serial); }
};

TEST_F(NetworkAudioSessionEndToEnd, TheRadiosAudioReachesTheSpeakerAndMuteSilencesIt) {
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

// No radio audio device is stored: the controller finds the radio's input among the devices by
// its name, and the speaker is the default output.
TEST_F(USBAudioSessionEndToEnd, TheRadiosUSBAudioReachesTheSpeakerAndMuteSilencesIt) {
    ASSERT_TRUE(settings.radioAudioDeviceUID().isEmpty());
    const Tone radio("radio", 700, 0.5);
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    ASSERT_EQ(controller.audioIssue(), std::nullopt);

    const auto isTheTone = [](std::span<const float> samples) {
        return std::fabs(testing::frequency(samples) - 700) < 0.5 &&
               std::fabs(testing::dBFS(testing::steadyRMS(samples)) -
                         testing::dBFS(0.5 / std::sqrt(2.0))) < 0.1;
    };
    const auto expectTheTone = [](std::span<const float> samples) {
        EXPECT_NEAR(testing::frequency(samples), 700.0, 0.5);
        EXPECT_NEAR(testing::dBFS(testing::steadyRMS(samples)), testing::dBFS(0.5 / std::sqrt(2.0)),
                    0.1);
    };
    expectTheTone(listenUntil("speaker.monitor", isTheTone));

    controller.setMuted(true);
    const auto muted = listenUntil("speaker.monitor", isSilence);
    EXPECT_TRUE(isSilence(muted)) << "peak " << testing::peak(muted);
    // And it stays silent while the radio goes on.
    const auto stillMuted = recorded("speaker.monitor", 0.5);
    EXPECT_TRUE(isSilence(stillMuted)) << "peak " << testing::peak(stillMuted);

    controller.setMuted(false);
    expectTheTone(listenUntil("speaker.monitor", isTheTone));
}

// The volume is this computer's: the radio's tone plays an eighth as loud at 50 % (the
// desktop's cubic volume), and the radio's own AF gain is not touched.
TEST_F(USBAudioSessionEndToEnd, TheSpeakerVolumeScalesWhatThisComputerPlaysAndNotTheRadio) {
    const Tone radio("radio", 700, 0.5);
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    const auto afGain = simulator->snapshot().state.afGain;
    const double full = 0.5 / std::sqrt(2.0);
    const auto atLevel = [](double rms) {
        return [rms](std::span<const float> samples) {
            return std::fabs(testing::steadyRMS(samples) - rms) < rms * 0.02;
        };
    };
    EXPECT_NEAR(testing::steadyRMS(listenUntil("speaker.monitor", atLevel(full))), full, 0.01);
    controller.setSpeakerVolume(50);
    EXPECT_NEAR(testing::steadyRMS(listenUntil("speaker.monitor", atLevel(full / 8))), full / 8,
                0.002);
    controller.setSpeakerVolume(100);
    EXPECT_NEAR(testing::steadyRMS(listenUntil("speaker.monitor", atLevel(full))), full, 0.01);
    passVirtualTime(2s);
    EXPECT_EQ(simulator->snapshot().state.afGain, afGain) << "the radio's own level is its own";
}

TEST_P(AudioSessionEndToEnd, TheRadioSeesDataModeThenKeyingAndTheReverseOnRelease) {
    selectUSBVoice();
    const auto before = settingsReceived().size();

    keyAndWait();
    // Past the 2 s check with the radio reporting transmitting: still keyed.
    passVirtualTime(3s);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);

    controller.stopTransmit();
    ASSERT_TRUE(virtualTimeUntil([&] { return settingsReceived().size() >= before + 4; }, 2s));
    auto received = settingsReceived();
    received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(received.size(), 4U) << hex(received);
    EXPECT_EQ(Bytes(received[0].begin(), received[0].begin() + 3), (Bytes{0x1A, 0x06, 0x01}));
    EXPECT_EQ(received[1], (Bytes{0x1C, 0x00, 0x01}));
    EXPECT_EQ(received[2], (Bytes{0x1C, 0x00, 0x00}));
    EXPECT_EQ(received[3], (Bytes{0x1A, 0x06, 0x00, 0x00}));
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

TEST_P(AudioSessionEndToEnd, ARadioOutOfBandIsUnkeyedWithTheMessage) {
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

// The audio server going away under a running session: the radio session stays up and says
// why the audio stopped; once the server is back, Retry Audio brings the audio back.
TEST_P(AudioSessionEndToEnd, AnAudioServerThatGoesAwayIsReportedAndRetryAudioRecovers) {
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    ASSERT_EQ(controller.audioIssue(), std::nullopt);

    testing::PulseServer::instance().stop();
    ASSERT_TRUE(realTimeUntil([&] { return controller.audioIssue().has_value(); }));
    EXPECT_EQ(controller.audioIssue(),
              QStringLiteral("Receiver audio unavailable: the audio system didn't respond. Click "
                             "Retry Audio, or check the speaker chosen in Settings \u203A Audio."));
    EXPECT_TRUE(controller.status().isConnected());
    controller.setFrequency(14'074'000);
    EXPECT_TRUE(
        virtualTimeUntil([&] { return simulator->snapshot().state.frequency == 14'074'000; }));

    testing::PulseServer::instance().start();
    controller.retryAudio();
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    // Over USB the radio's receiver is the tone on its USB audio output.
    std::optional<Tone> radio;
    if (GetParam() == Link::serial)
        radio.emplace("radio", 700, 0.5);
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    const auto sound = listenUntil("speaker.monitor", [](std::span<const float> samples) {
        return testing::rms(samples) > 1e-3;
    });
    EXPECT_GT(testing::rms(sound), 1e-3);
}

/// Playing on a speaker of its own, chosen in the settings, that the test can unplug.
class UnpluggedSpeakerEndToEnd : public AudioSession {
protected:
    void SetUp() override {
        module_ = testing::loadModule("module-null-sink sink_name=headphones "
                                      "sink_properties=device.description=Headphones");
        settings.setOutputDeviceUID(QStringLiteral("headphones"));
        connectOver(Link::network);
    }
    void TearDown() override {
        AudioSession::TearDown();
        if (module_ >= 0)
            testing::unloadModule(module_);
    }

    bool hasSound(std::span<const float> samples) const { return testing::rms(samples) > 1e-3; }

    int module_ = -1;
};

TEST_F(UnpluggedSpeakerEndToEnd, SaysWhyTheSoundStoppedAndRetryAudioPlaysOnTheDefaultSpeaker) {
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    const auto before =
        listenUntil("headphones.monitor", [&](std::span<const float> s) { return hasSound(s); });
    ASSERT_TRUE(hasSound(before)) << "nothing on the chosen speaker";

    testing::unloadModule(std::exchange(module_, -1));
    ASSERT_TRUE(realTimeUntil([&] { return controller.audioIssue().has_value(); }));
    EXPECT_EQ(controller.audioIssue(),
              QStringLiteral("Receiver audio unavailable: Couldn't keep playing on the output "
                             "device (error -12: Entity killed)."));
    EXPECT_TRUE(controller.status().isConnected());

    controller.retryAudio();
    ASSERT_TRUE(realTimeUntil([&] { return controller.activity() == std::nullopt; }));
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    const auto after =
        listenUntil("speaker.monitor", [&](std::span<const float> s) { return hasSound(s); });
    EXPECT_TRUE(hasSound(after)) << "nothing on the default speaker after Retry Audio";
}

INSTANTIATE_TEST_SUITE_P(Session, AudioSessionEndToEnd,
                         ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvane::sim
