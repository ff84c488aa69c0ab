// The simulated radio's sound device on a private PulseAudio server: there, under a name that
// says whose it is, while the simulator runs; the receiver heard from it and transmit audio
// reaching the keyed radio through it; gone when the simulator stops, and what a killed program
// left behind gone at the next start; and the simulator's network side for a model without a
// port of its own.

#include "PulseServer.h"
#include "SignalMeasure.h"
#include "TemporarySettings.h"
#include "app/SimulatorProfile.h"
#include "audio/AudioDevice.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;

/// The devices of one kind ("sinks", "sources") the server lists, by server name.
std::vector<std::string> listed(const std::string &kind) {
    std::vector<std::string> names;
    std::istringstream lines(testing::pactl("list short " + kind));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index, name;
        if (fields >> index >> name)
            names.push_back(name);
    }
    return names;
}

bool lists(const std::string &kind, const std::string &name) {
    const auto names = listed(kind);
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// Waits on the wall clock, up to 5 s, for what the simulator's thread reports.
template <typename Done> bool within(Done done) {
    for (auto waited = 0ms; waited < 5s; waited += 20ms) {
        if (done())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

class SimulatorSound : public ::testing::Test {
protected:
    testing::SettingsFile file;
    std::unique_ptr<SimulatorProfile> profile =
        std::make_unique<SimulatorProfile>(RadioModel::ic7300, file.path());

    const SimulatorSoundDevice &started() {
        EXPECT_EQ(profile->start(), std::nullopt);
        EXPECT_EQ(profile->soundIssue(), std::nullopt);
        return *profile->soundDevice();
    }
};

TEST_F(SimulatorSound, IsChosenAsTheRadiosDeviceUnderANameThatSaysWhoseItIs) {
    const auto &device = started();
    const auto sources = testing::pactl("list sources");
    EXPECT_NE(sources.find("Orvane radio simulator IC-7300: receive audio"), std::string::npos);
    EXPECT_NE(testing::pactl("list sinks").find("Orvane radio simulator IC-7300: transmit audio"),
              std::string::npos);
    EXPECT_TRUE(lists("sources", device.inputName()));
    EXPECT_TRUE(lists("sinks", device.outputName()));
    EXPECT_EQ(profile->settings().radioAudioDeviceUID().toStdString(), device.inputName());
    // Transmit looks for the radio's output from that one choice.
    const auto output = outputDevice(device.inputName());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->uid, device.outputName());
}

TEST_F(SimulatorSound, TheReceiverIsHeardFromItsInput) {
    const auto &device = started();
    // The band's noise at least, as soon as the radio is on.
    const auto heard = testing::record(device.inputName(), 0.3);
    EXPECT_GT(testing::rms(heard.samples), 1e-4);
}

TEST_F(SimulatorSound, WhatIsPlayedIntoItsOutputReachesTheKeyedTransmitter) {
    const auto &device = started();
    // Keyed over its own USB port, as the program keys it.
    const int port =
        ::open(profile->simulator().serialPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    const std::uint8_t key[] = {0xFE, 0xFE, 0x94, 0xE0, 0x1C, 0x00, 0x01, 0xFD};
    ASSERT_EQ(::write(port, key, sizeof key), static_cast<ssize_t>(sizeof key));
    ASSERT_TRUE(within([&] { return profile->simulator().snapshot().state.isTransmitting; }));

    std::vector<float> tone(audioSamplesIn(300));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * double(i) / 48'000.0));
    testing::play(device.outputName(), tone);
    EXPECT_TRUE(
        within([&] { return profile->simulator().snapshot().radio.transmitAudioPeak > 0.35; }));
    EXPECT_LT(profile->simulator().snapshot().radio.transmitAudioPeak, 0.45);
    ::close(port);
}

TEST_F(SimulatorSound, IsGoneWhenTheSimulatorStops) {
    const auto names =
        SimulatorSoundDevice::Names{started().inputName(), started().outputName(), {}};
    profile.reset();
    EXPECT_FALSE(lists("sources", names.input));
    EXPECT_FALSE(lists("sinks", names.output));
    for (const auto &name : listed("sinks"))
        EXPECT_EQ(name.find("orvane_simulator_"), std::string::npos) << name;
}

// What a newcomer trying the simulator meets: connected, the receiver plays with no audio
// issue, and transmit reaches the simulated radio through its sound device.
TEST_F(SimulatorSound, TheProgramHearsItAndTransmitsThroughIt) {
    started();
    QtClock clock;
    RadioController controller(clock);
    controller.connect(profile->settings());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.status().isConnected(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.activity(); }, 5000));
    EXPECT_EQ(controller.audioIssue(), std::nullopt);

    // Computer audio keys a voice mode only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().modeCode.has_value(); }, 5000));
    controller.setMode(OperatingMode::usb);
    controller.startTransmit();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto snapshot = profile->simulator().snapshot();
            return snapshot.state.isTransmitting && snapshot.radio.transmitAudioSamples > 0;
        },
        5000));
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    controller.stopTransmit();
    bool done = false;
    controller.shutdown([&] { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
}

// Network can be chosen for an IC-7300, which a station server puts on the network: the
// simulator then plays that server, and the program connects and tunes through it.
TEST_F(SimulatorSound, AnIC7300OnTheNetworkIsServedAsAStationServerServesIt) {
    started();
    profile->settings().setConnectionType(ConnectionType::network);
    QtClock clock;
    RadioController controller(clock);
    controller.connect(profile->settings());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.status().isConnected(); }, 5000))
        << controller.status().message().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().frequency.has_value(); }, 5000));
    controller.setFrequency(7'074'000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return profile->simulator().snapshot().state.frequency == 7'074'000; }, 5000));
    bool done = false;
    controller.shutdown([&] { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
}

// A program killed outright cannot unload its devices; the next simulator does, and leaves
// those of a program still running.
TEST_F(SimulatorSound, ALeftoverOfAKilledProgramGoesAtTheNextStart) {
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto killed = SimulatorSoundDevice::namesFor(gone);
    const auto running = SimulatorSoundDevice::namesFor(1);
    testing::loadModule("module-null-sink sink_name=" + killed.feed);
    testing::loadModule("module-remap-source source_name=" + killed.input +
                        " master=" + killed.feed + ".monitor");
    const int stillThere = testing::loadModule("module-null-sink sink_name=" + running.output);

    started();
    EXPECT_FALSE(lists("sinks", killed.feed));
    EXPECT_FALSE(lists("sources", killed.input));
    EXPECT_TRUE(lists("sinks", running.output));
    testing::unloadModule(stillThere);
}

} // namespace
} // namespace orvane::app

int main(int argc, char **argv) {
    // The simulator's thread and its timers are Qt's.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
