// The sound devices other programs use while the radio is on the network: there while the
// network connection lasts and only then, the receiver recorded from "Orvane receive audio",
// and what a program plays into "Orvane transmit audio" sent to the radio while it keys.

#include "RigctlSession.h"
#include "audio/VirtualAudioDevices.h"
#include "sharing/NetworkAudioSharing.h"

#include <future>
#include <map>
#include <utility>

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

/// Name and description of every sink or source of the server (`kind` "sinks" or "sources").
std::map<std::string, std::string> described(const std::string &kind) {
    std::map<std::string, std::string> devices;
    std::istringstream lines(testing::pactl("list " + kind));
    std::string name;
    for (std::string line; std::getline(lines, line);) {
        const auto text = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (text.starts_with("Name: "))
            name = text.substr(6);
        else if (text.starts_with("Description: "))
            devices[name] = text.substr(13);
    }
    return devices;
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

// Every program's device list shows what we add: the two devices to pick, the monitor the
// server gives every sink, and a feed of our own that says it is not for picking.
TEST_P(NetworkSoundDevices, OtherProgramsListTheTwoDevicesAndNothingThatLooksPickable) {
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    std::map<std::string, std::string> added;
    for (const auto &devices : {described("sinks"), described("sources")})
        for (const auto &[name, description] : devices)
            if (name.find("orvane") != std::string::npos ||
                description.find("Orvane") != std::string::npos)
                added[name] = description;

    const std::string transmit = VirtualAudioDevices::transmitSink;
    const std::string receive = VirtualAudioDevices::receiveSource;
    EXPECT_EQ(added[transmit], "Orvane transmit audio");
    EXPECT_EQ(added[receive], "Orvane receive audio");
    EXPECT_EQ(added[transmit + ".monitor"], "Monitor of Orvane transmit audio");
    for (const auto &[name, description] : added) {
        if (name == transmit || name == receive || name == transmit + ".monitor")
            continue;
        EXPECT_TRUE(name.find("orvane_own") != std::string::npos &&
                    name.find("not_for_use") != std::string::npos)
            << name;
        EXPECT_TRUE(description.find("Orvane internal") != std::string::npos &&
                    description.find("not for use") != std::string::npos)
            << name << ": " << description;
    }
    EXPECT_LE(added.size(), 5U) << "one helper and its monitor at most";
}

// The operator's volume is for this computer's speaker: a program decoding the receiver keeps
// the level it set its decoder for. The receiver's level wanders, so the speaker is measured
// against the receive device over the same second.
TEST_P(NetworkSoundDevices, TheVolumeChangesTheSpeakerButNotTheReceiveDevice) {
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    const auto speakerShare = [&] {
        auto speaker = std::async(std::launch::async,
                                  [] { return testing::record("speaker.monitor", 1.0).samples; });
        auto device = std::async(std::launch::async, [] {
            return testing::record(VirtualAudioDevices::receiveSource, 1.0).samples;
        });
        realTimeUntil([&] { return device.wait_for(0s) == std::future_status::ready; });
        const double speakerLevel = testing::rms(speaker.get());
        const double deviceLevel = testing::rms(device.get());
        EXPECT_GT(deviceLevel, 1e-3) << "the receive device hears the receiver";
        return speakerLevel / std::max(deviceLevel, 1e-9);
    };
    const auto hasSound = [](std::span<const float> s) { return testing::rms(s) > 1e-3; };
    ASSERT_TRUE(hasSound(listenUntil("speaker.monitor", hasSound)));
    EXPECT_NEAR(speakerShare(), 1.0, 0.25);

    controller.setSpeakerVolume(50); // an eighth of the level: the desktop's cubic volume
    listenUntil("speaker.monitor", [](std::span<const float> s) { return testing::rms(s) < 0.02; });
    EXPECT_NEAR(speakerShare(), 0.125, 0.05);

    controller.setSpeakerVolume(0);
    EXPECT_TRUE(isSilence(listenUntil("speaker.monitor", isSilence)));
    EXPECT_TRUE(hasSound(listenUntil(VirtualAudioDevices::receiveSource, hasSound)));
}

// The chosen speaker comes from the settings file and goes into the sound server's module
// arguments: a name that is more than one device's name must not reach another device.
TEST_P(NetworkSoundDevices, ASpeakerNameThatIsNotOneDeviceIsNotPutIntoTheModulesArguments) {
    ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); }));
    const auto hasSound = [](std::span<const float> s) { return testing::rms(s) > 1e-3; };
    // The names that would split into arguments are refused before any lookup (see the table
    // below); these two are the ones a lookup alone would let through or the server would split.
    for (const char *name : {"speaker,orvane_transmit_audio", "orvane_transmit_audio"}) {
        settings.setOutputDeviceUID(QString::fromUtf8(name));
        ASSERT_TRUE(realTimeUntil([&] { return shared.hasDevices(); })) << name;
        EXPECT_TRUE(hasSound(listenUntil("speaker.monitor", hasSound)))
            << name << ": the default speaker plays instead";
        EXPECT_TRUE(isSilence(recorded(VirtualAudioDevices::transmitMonitor(), 0.5)))
            << name << ": the receiver reached the transmit device";
    }
}

TEST(PlainDeviceNames, AreTheServersOwnCharactersOnly) {
    for (const char *name : {"speaker", "alsa_output.pci-0000_00_1f.3.analog-stereo",
                             "bluez_sink.00_1B_66_AA_BB_CC.a2dp_sink"})
        EXPECT_TRUE(VirtualAudioDevices::isPlainDeviceName(name)) << name;
    for (const char *name : {"", "a,b", "a b", "a'b", "a\"b", "a=b", "a\\b", "a\nb", "ünï"})
        EXPECT_FALSE(VirtualAudioDevices::isPlainDeviceName(name)) << name;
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
