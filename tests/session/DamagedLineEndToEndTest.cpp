// The controller with its real serial transport against the radio simulator on a line that
// loses one byte in 500 in each direction, in real time. The radio stays where it is; what the
// window would show must never leave it, though the line damages frames all along.

#include "RadioSimulator.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"

#include <QObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::sim {
namespace {

using orvane::testing::spinUntil;

using namespace std::chrono_literals;

/// Long enough for the line to damage a few dozen replies and many scope divisions.
constexpr auto watched = 20s;

TEST(DamagedLineEndToEnd, TheShownStateNeverLeavesTheRadiosOwn) {
    SimulatorOptions options;
    options.lan = false;
    options.radio.model = RadioModel::ic7300;
    options.serialLine.dropProbability = 0.002;
    options.serialLine.seed = 25; // the same lost bytes on every run
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    const RadioState radio = simulator.snapshot().state;
    ASSERT_TRUE(radio.frequency && radio.modeCode && radio.filter);

    testing::TemporarySettings settings;
    settings.setRigModel(RadioModel::ic7300);
    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(simulator.serialPath());
    settings.setBaudRate(115'200);
    QtClock clock;
    RadioController controller{clock, makeTransport, std::make_shared<testing::NoAudio>()};

    std::vector<std::string> wrong;
    const auto note = [&](const std::string &what) {
        if (wrong.size() < 10)
            wrong.push_back(what);
    };
    QObject::connect(&controller, &RadioController::stateChanged, [&] {
        const auto &shown = controller.state();
        if (shown.frequency && shown.frequency != radio.frequency)
            note("frequency " + frequencyText(shown));
        if (shown.modeCode && shown.modeCode != radio.modeCode)
            note("mode code " + std::to_string(*shown.modeCode));
        if (shown.filter && shown.filter != radio.filter)
            note("filter " + std::to_string(*shown.filter));
    });
    bool sawSpectrum = false;
    QObject::connect(&controller, &RadioController::spectrumChanged, [&] {
        const auto &spectrum = controller.spectrum();
        if (!spectrum || !spectrum->isCentered)
            return;
        sawSpectrum = true;
        const auto centre = (spectrum->lowerEdge + spectrum->upperEdge) / 2;
        if (centre != *radio.frequency)
            note("scope centre " + std::to_string(centre));
    });

    controller.connect(settings);
    ASSERT_TRUE(spinUntil([&] { return controller.status().isConnected(); }, 10s))
        << controller.status().message().toStdString();
    spinUntil([] { return false; }, watched);

    std::string all;
    for (const auto &what : wrong)
        all += what + "; ";
    EXPECT_TRUE(wrong.empty()) << "shown while the radio was on " << *radio.frequency << ": "
                               << all;
    // The line did its damage, and the radio's own values came through it.
    EXPECT_GT(simulator.snapshot().serial.bytesDropped, 0);
    EXPECT_GT(controller.damagedFrames(), 0);
    EXPECT_EQ(controller.state().frequency, radio.frequency);
    EXPECT_EQ(controller.state().modeCode, radio.modeCode);
    EXPECT_TRUE(sawSpectrum);
    // Had a damaged command moved the radio, the comparison above would be with a stale value.
    EXPECT_EQ(simulator.snapshot().state.frequency, radio.frequency);
    EXPECT_EQ(simulator.snapshot().state.modeCode, radio.modeCode);

    bool done = false;
    controller.shutdown([&] { done = true; });
    spinUntil([&] { return done; }, 2s);
}

} // namespace
} // namespace orvane::sim
