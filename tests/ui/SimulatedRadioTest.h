#pragma once

// A window's widgets on a controller connected to the radio simulator over its pseudo-terminal,
// in real time: a simulated IC-7300 on USB, with settings of the test's own.

#include "RadioSimulator.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "support/EventLoop.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::sim {

class SimulatedRadioTest : public ::testing::Test {
protected:
    static constexpr std::int64_t tunedAtStart = 14'200'000;

    explicit SimulatedRadioTest(
        std::shared_ptr<AudioFactory> audio = std::make_shared<orvane::testing::NoAudio>())
        : controller(clock, makeTransport, std::move(audio)) {}

    /// Starts the simulated radio tuned to `tunedAtStart` and points the settings at its line.
    void startRadio() {
        SimulatorOptions options;
        options.radio.model = RadioModel::ic7300;
        options.radio.initialFrequency = tunedAtStart;
        options.lan = false;
        simulator = std::make_unique<RadioSimulator>(options);
        ASSERT_FALSE(simulator->start());
        settings.setRigModel(RadioModel::ic7300);
        settings.setConnectionType(ConnectionType::usb);
        settings.setSerialPort(simulator->serialPath());
        settings.setBaudRate(115'200);
        controller.setSelectedModel(RadioModel::ic7300);
    }

    void connectToRadio() {
        using namespace std::chrono_literals;
        controller.connect(settings);
        ASSERT_TRUE(
            orvane::testing::spinUntil([&] { return controller.status().isConnected(); }, 10s))
            << controller.status().message().toStdString();
    }

    void TearDown() override {
        bool done = false;
        controller.shutdown([&] { done = true; });
        orvane::testing::spinUntil([&] { return done; }, std::chrono::seconds(3));
    }

    bool radioTunedTo(std::int64_t hertz) const {
        return simulator->snapshot().state.frequency == hertz;
    }

    orvane::testing::TemporarySettings settings;
    QtClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    RadioController controller;
};

} // namespace orvane::sim
