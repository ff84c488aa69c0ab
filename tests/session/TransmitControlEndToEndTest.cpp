// Transmit control as the simulated radio sees it, on both links: the refusals and the
// watchdog's limit leave it unkeyed, a release while the start is under way never keys it, and
// a disconnect while keyed unkeys it and restores its data mode before the link closes.

#include "AudioSession.h"

namespace orvane::sim {
namespace {

const Bytes transmitOn{0x1C, 0x00, 0x01};
const Bytes transmitOff{0x1C, 0x00, 0x00};

class TransmitControlEndToEnd : public AudioSession, public ::testing::WithParamInterface<Link> {
protected:
    /// The keying and data-mode settings the radio received since `from` (a count).
    std::vector<Bytes> settingsSince(std::size_t from) const {
        auto received = settingsReceived();
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(from, received.size())));
        return received;
    }

    /// Moves virtual time on in whole seconds, so that long rules (the three-minute limit) pass
    /// quickly. After each second the radio gets the polls it brought and a moment to answer,
    /// so that the connection never looks silent however slow the machine.
    void runFor(Duration total) {
        testing::passVirtualTime(clock, total,
                                 {.step = 1s, .settle = 10ms, .progress = [&] {
                                      return simulator->snapshot().radio.framesReceived;
                                  }});
    }
};

TEST_P(TransmitControlEndToEnd, CWIsRefusedWithTheModeMessageAndASingleUnkey) {
    connectOver(GetParam());
    controller.setMode(OperatingMode::cw);
    ASSERT_TRUE(virtualTimeUntil(
        [&] { return simulator->snapshot().state.modeCode == code(OperatingMode::cw); }));
    const auto before = settingsReceived().size();

    controller.startTransmit();
    ASSERT_TRUE(realTimeUntil([&] { return !controller.isTransmitRequested(); }));
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("Select LSB, USB, AM, or FM before transmitting computer audio."));
    passVirtualTime(1s);
    EXPECT_EQ(settingsSince(before), std::vector<Bytes>{transmitOff}) << hex(settingsSince(before));
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

TEST_P(TransmitControlEndToEnd, TheSecondDataModeOfAnIC7760ComesBackAfterTransmitting) {
    connectOver(GetParam(), RadioModel::ic7760);
    controller.setMode(OperatingMode::usb);
    controller.setDataMode(2);
    ASSERT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.modeCode == code(OperatingMode::usb) && state.dataMode == 2 &&
               controller.state().dataMode == 2;
    }));
    const auto before = settingsReceived().size();

    keyAndWait();
    controller.stopTransmit();
    ASSERT_TRUE(virtualTimeUntil([&] { return settingsSince(before).size() >= 4; }, 2s));
    const auto received = settingsSince(before);
    ASSERT_EQ(received.size(), 4U) << hex(received);
    EXPECT_EQ(Bytes(received[0].begin(), received[0].begin() + 3), (Bytes{0x1A, 0x06, 0x01}));
    EXPECT_EQ(received[1], transmitOn);
    EXPECT_EQ(received[2], transmitOff);
    EXPECT_EQ(Bytes(received[3].begin(), received[3].begin() + 3), (Bytes{0x1A, 0x06, 0x02}));
    EXPECT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.dataMode == 2; }, 1s));
}

TEST_P(TransmitControlEndToEnd, TransmitEndsAfterThreeMinutes) {
    connectOver(GetParam());
    selectUSBVoice();
    keyAndWait();
    runFor(170s);
    EXPECT_TRUE(simulator->snapshot().state.isTransmitting);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);

    runFor(11s);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("Transmit was turned off automatically after 3 minutes."));
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }, 1s));
    EXPECT_EQ(settingsReceived().back(), (Bytes{0x1A, 0x06, 0x00, 0x00}));
}

// The operator lets go before the microphone path runs: the start notices and discards it.
TEST_P(TransmitControlEndToEnd, AReleaseWhileTheStartIsUnderWayNeverKeysTheRadio) {
    connectOver(GetParam());
    selectUSBVoice();
    const auto before = settingsReceived().size();

    controller.startTransmit();
    controller.stopTransmit();
    // Long enough for the start's remaining steps and the microphone path to have run.
    passVirtualTime(1s);
    EXPECT_TRUE(realTimeUntil([] { return recordersOf("microphone") == 0; }))
        << "the microphone is still open";
    const auto received = settingsSince(before);
    EXPECT_EQ(std::count(received.begin(), received.end(), transmitOn), 0) << hex(received);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), transmitOff);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

TEST_P(TransmitControlEndToEnd, ADisconnectWhileKeyedUnkeysAndRestoresTheDataModeFirst) {
    connectOver(GetParam());
    selectUSBVoice();
    const auto before = settingsReceived().size();
    keyAndWait();

    controller.disconnect();
    ASSERT_TRUE(realTimeUntil([&] {
        return controller.status().kind() == ConnectionStatus::Kind::disconnected &&
               !controller.isDisconnecting();
    }));
    // The radio takes what was on its way before the link closed at its own pace.
    realTimeUntil([&] { return settingsSince(before).size() >= 4; });
    const auto received = settingsSince(before);
    ASSERT_EQ(received.size(), 4U) << hex(received);
    EXPECT_EQ(received[1], transmitOn);
    EXPECT_EQ(received[2], transmitOff);
    EXPECT_EQ(received[3], (Bytes{0x1A, 0x06, 0x00, 0x00}));
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
    EXPECT_EQ(simulator->snapshot().state.dataMode, 0);
    EXPECT_TRUE(realTimeUntil([] { return recordersOf("microphone") == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Session, TransmitControlEndToEnd,
                         ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvane::sim
