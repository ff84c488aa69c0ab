// Split, RIT, ∆TX and the IC-7760's receivers as the simulated radio sees them, on both links:
// keying with split on goes out on the other VFO in its mode, a transmit frequency outside the
// bands is refused before anything is keyed, and each receiver keeps its own VFOs.

#include "AudioSession.h"

namespace orvane::sim {
namespace {

const Bytes splitKey{0x1C, 0x00, 0x01};

class SplitEndToEnd : public AudioSession, public ::testing::WithParamInterface<Link> {
protected:
    /// Every command the radio received since `from` (a count), as command byte and payload,
    /// the poll loop's reads left out.
    std::vector<Bytes> commandsSince(std::size_t from) const {
        std::vector<Bytes> result;
        const auto log = simulator->snapshot().commandLog;
        for (auto i = from; i < log.size(); ++i) {
            const auto &frame = log[i];
            const bool read =
                (frame.command == 0x25 || frame.command == 0x26 || frame.command == 0x21 ||
                 frame.command == 0x1A || frame.command == 0x1C || frame.command == 0x14 ||
                 frame.command == 0x15 || frame.command == 0x16 || frame.command == 0x27) &&
                frame.payload.size() == 1;
            if (read || frame.payload.empty())
                continue;
            Bytes bytes{frame.command};
            bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
            result.push_back(bytes);
        }
        return result;
    }
    std::size_t logged() const { return simulator->snapshot().commandLog.size(); }

    /// Receiving on 9 MHz, outside every band, in USB; the other VFO on `transmit` in USB with
    /// split on, as the radio confirms.
    void splitTo(std::int64_t transmit) {
        selectUSBVoice();
        controller.setFrequency(9'000'000);
        controller.setOtherFrequency(transmit);
        controller.setOtherMode(OperatingMode::usb, 0);
        controller.setSplit(true);
        ASSERT_TRUE(virtualTimeUntil([&] {
            return simulator->snapshot().state.split == true &&
                   simulator->snapshot().state.frequency == 9'000'000;
        }));
        // Past the suppression window, the state is what the radio reports.
        ASSERT_TRUE(virtualTimeUntil(
            [&] {
                return controller.state().otherFrequency == transmit &&
                       controller.state().otherModeCode == code(OperatingMode::usb);
            },
            5s));
    }
};

TEST_P(SplitEndToEnd, SplitKeysOnTheOtherVfoInItsModeAndRestoresItsDataMode) {
    connectOver(GetParam());
    splitTo(14'205'000);
    const auto before = logged();
    keyAndWait(); // the radio would refuse 9 MHz: it keys on 14.205.000
    EXPECT_TRUE(commandsSince(before).size() >= 2);
    EXPECT_EQ(commandsSince(before).front(), (Bytes{0x26, 0x01, 0x01, 0x01, 0x01}))
        << "the data mode goes on the VFO that transmits";
    controller.stopTransmit();
    ASSERT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    ASSERT_TRUE(virtualTimeUntil([&] { return commandsSince(before).size() >= 4; }, 2s));
    const auto sent = commandsSince(before);
    EXPECT_EQ(sent[1], splitKey) << hex(sent);
    EXPECT_EQ(sent.back(), (Bytes{0x26, 0x01, 0x01, 0x00, 0x01})) << hex(sent);
    EXPECT_EQ(simulator->snapshot().state.frequency, 9'000'000) << "receiving where it was";
}

TEST_P(SplitEndToEnd, ASplitFrequencyOutsideTheBandsIsRefusedWithTheFrequencyNamed) {
    connectOver(GetParam());
    splitTo(14'500'000);
    const auto before = logged();
    controller.startTransmit();
    ASSERT_TRUE(realTimeUntil([&] { return !controller.isTransmitRequested(); }));
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("14.500.000 MHz is outside the IC-7300's transmit bands. Tune the "
                             "transmit frequency into a band before transmitting."));
    passVirtualTime(500ms);
    for (const auto &command : commandsSince(before))
        EXPECT_NE(command, splitKey) << "nothing keyed";
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

TEST_P(SplitEndToEnd, RitAndDeltaTxReachTheRadioAndTheOffsetMovesTheKey) {
    connectOver(GetParam());
    selectUSBVoice();
    controller.setFrequency(14'349'000);
    controller.setRitOffset(1'500);
    controller.setRit(true);
    controller.setXit(true);
    ASSERT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.ritOffset == 1'500 && state.ritOn == 1 && state.xitOn == 1 &&
               state.frequency == 14'349'000;
    }));
    // The poll loop reads the same back once the operator's changes are a second old.
    ASSERT_TRUE(virtualTimeUntil(
        [&] {
            const auto &state = controller.state();
            return state.ritOffset == 1'500 && state.ritOn == 1 && state.xitOn == 1;
        },
        5s));
    EXPECT_EQ(transmitFrequency(controller.state()), 14'350'500);
    controller.startTransmit();
    ASSERT_TRUE(realTimeUntil([&] { return !controller.isTransmitRequested(); }));
    EXPECT_TRUE(controller.transmitIssue()->startsWith(QStringLiteral("14.350.500 MHz")));

    controller.setRitOffset(-1'500);
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.ritOffset == -1'500; }));
    keyAndWait();
    controller.stopTransmit();
}

TEST_P(SplitEndToEnd, EachOfTheIc7760sReceiversKeepsItsOwnVfos) {
    connectOver(GetParam(), RadioModel::ic7760);
    ASSERT_TRUE(controller.selectReceiver(Receiver::sub));
    controller.setFrequency(21'200'000);
    controller.setOtherFrequency(28'400'000);
    ASSERT_TRUE(
        virtualTimeUntil([&] { return simulator->snapshot().state.frequency == 21'200'000; }));
    ASSERT_TRUE(controller.selectReceiver(Receiver::main));
    ASSERT_TRUE(virtualTimeUntil([&] {
        return controller.state().frequency == 14'200'000 &&
               controller.state().otherFrequency == 14'200'000;
    }));
    ASSERT_TRUE(controller.selectReceiver(Receiver::sub));
    EXPECT_TRUE(virtualTimeUntil([&] {
        return controller.state().frequency == 21'200'000 &&
               controller.state().otherFrequency == 28'400'000;
    }));
    EXPECT_EQ(controller.state().selectedReceiver, 1);
}

INSTANTIATE_TEST_SUITE_P(Links, SplitEndToEnd, ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvane::sim
