// The sound devices other programs use while the radio is on the network: there while the
// network connection lasts and only then, the receiver recorded from "Orvane receive audio",
// and what a program plays into "Orvane transmit audio" sent to the radio while it keys.

#include "RigctlSession.h"
#include "audio/VirtualAudioDevices.h"
#include "sharing/NetworkAudioSharing.h"

namespace orvane::sim {
namespace {

bool lists(const std::string &kind, const std::string &name) {
    std::istringstream lines(testing::pactl("list short " + kind));
    for (std::string line; std::getline(lines, line);) {
        if (const auto field = fields(line); field.size() > 1 && field[1] == name)
            return true;
    }
    return false;
}

class SharedSoundDevices : public RigctlEndToEnd {
protected:
    NetworkAudioSharing shared{controller, settings, *sharing};
};

TEST_P(SharedSoundDevices, ExistWhileConnectedOverTheNetworkOnly) {
    if (GetParam() == Link::serial) {
        passVirtualTime(1s);
        EXPECT_FALSE(shared.hasDevices());
        EXPECT_FALSE(lists("sinks", VirtualAudioDevices::transmitSink));
        return;
    }
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    EXPECT_TRUE(lists("sinks", VirtualAudioDevices::transmitSink));
    EXPECT_TRUE(lists("sources", VirtualAudioDevices::receiveSource));

    controller.disconnect();
    ASSERT_TRUE(realTimeUntil([&] { return !controller.isDisconnecting(); }));
    EXPECT_FALSE(shared.hasDevices());
    EXPECT_TRUE(realTimeUntil([&] {
        return !lists("sinks", VirtualAudioDevices::transmitSink) &&
               !lists("sources", VirtualAudioDevices::receiveSource);
    }));
}

/// Over USB programs use the radio's own sound device; these are for the network alone.
class NetworkSoundDevices : public SharedSoundDevices {};

TEST_P(NetworkSoundDevices, TheReceiverIsRecordedFromTheReceiveDevice) {
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    const auto recorded =
        listenUntil(VirtualAudioDevices::receiveSource, [](std::span<const float> s) {
            return !isSilence({s.begin(), s.end()});
        });
    EXPECT_GT(testing::peak(recorded), 1e-3);
    EXPECT_GT(testing::rms(heard()), 1e-3) << "the speaker goes on playing the receiver";
}

// A program decoding the receiver goes on hearing it while the operator has muted the speaker.
TEST_P(NetworkSoundDevices, MutingSilencesTheSpeakerButNotTheReceiveDevice) {
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    const auto hasSound = [](std::span<const float> s) { return testing::rms(s) > 1e-3; };
    ASSERT_TRUE(hasSound(listenUntil("speaker.monitor", hasSound)));

    controller.setMuted(true);
    const auto muted = listenUntil("speaker.monitor", isSilence);
    EXPECT_TRUE(isSilence(muted)) << "peak " << testing::peak(muted);
    EXPECT_TRUE(hasSound(listenUntil(VirtualAudioDevices::receiveSource, hasSound)));

    controller.setMuted(false);
    EXPECT_TRUE(hasSound(listenUntil("speaker.monitor", hasSound)));
}

TEST_P(NetworkSoundDevices, AnotherSpeakerChosenMeanwhileIsTheOneThatPlays) {
    const int headphones = testing::loadModule(
        "module-null-sink sink_name=headphones sink_properties=device.description=Headphones");
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    // As the windows do when the stored speaker changes.
    settings.setOutputDeviceUID(QStringLiteral("headphones"));
    controller.restartPlayback(QStringLiteral("headphones"));
    const auto hasSound = [](std::span<const float> s) { return testing::rms(s) > 1e-3; };
    EXPECT_TRUE(hasSound(listenUntil("headphones.monitor", hasSound)));
    EXPECT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    EXPECT_TRUE(hasSound(listenUntil(VirtualAudioDevices::receiveSource, hasSound)));
    controller.disconnect();
    ASSERT_TRUE(realTimeUntil([&] { return !controller.isDisconnecting(); }));
    EXPECT_TRUE(realTimeUntil([&] { return !lists("sinks", VirtualAudioDevices::transmitSink); }));
    testing::unloadModule(headphones);
}

TEST_P(NetworkSoundDevices, WhatAProgramPlaysIntoTheTransmitDeviceReachesTheRadioWhileKeyed) {
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    ASSERT_EQ(run({"F", "14074000", "M", "PKTUSB", "2400"}).size(), 0);
    const Tone program(VirtualAudioDevices::transmitSink, 1500, 0.5);
    passVirtualTime(1s);
    EXPECT_EQ(simulator->snapshot().radio.transmitAudioSamples, 0) << "nothing before the key";

    auto client = startInteractive();
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    ASSERT_TRUE(realTimeUntil([&] {
        return simulator->snapshot().radio.transmitAudioSamples >= 24'000;
    })) << simulator->snapshot().radio.transmitAudioSamples;
    EXPECT_NEAR(simulator->snapshot().radio.transmitAudioPeak, 0.5, 0.02);
    EXPECT_EQ(recordersOf("microphone"), 0U);
    client->write("T 0\nq\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
}

INSTANTIATE_TEST_SUITE_P(Links, SharedSoundDevices, ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) { return linkName(info.param); });
INSTANTIATE_TEST_SUITE_P(Network, NetworkSoundDevices, ::testing::Values(Link::network),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvane::sim
