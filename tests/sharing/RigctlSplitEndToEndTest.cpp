// Split, the second VFO, the offsets and the front panel through Hamlib's own network client
// (rigctl -m 2), as a digital-mode program in "Rig" split, a satellite tracker and a logger use
// them, against the simulated radio on both links. Without rigctl installed these are skipped.

#include "RigctlSession.h"
#include "protocol/BCD.h"
#include "session/AudioSession.h"

#include <algorithm>

namespace orvane::sim {
namespace {

class RigctlSplitEndToEnd : public RigctlEndToEnd {};

// A digital-mode program in "Rig" split: the transmit frequency and mode go to the other VFO,
// and its key goes out there.
TEST_P(RigctlSplitEndToEnd, TheSplitSequenceKeysOnTheOtherVfoInItsMode) {
    ASSERT_EQ(run({"F", "14074000", "M", "USB", "2400"}).size(), 0);
    auto client = startInteractive();
    client->write("S 1 VFOB\nI 14076000\nX PKTUSB 3000\n");
    // The other VFO as the radio reports it back.
    ASSERT_TRUE(virtualTimeUntil([&] {
        const auto &state = controller.state();
        return simulator->snapshot().state.split == true && state.split == true &&
               state.otherFrequency == 14'076'000 &&
               state.otherModeCode == code(OperatingMode::usb) && state.otherDataMode == 1;
    }));
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    const auto keyed = simulator->snapshot();
    EXPECT_EQ(keyed.state.frequency, 14'074'000) << "the receive VFO stays";
    EXPECT_EQ(keyed.state.split, true);
    // The radio's log: the other VFO set, then the key with split on.
    const auto &log = keyed.commandLog;
    const auto key = std::find_if(log.begin(), log.end(), [](const CIVFrame &frame) {
        return frame.command == 0x1C && frame.payload == Bytes{0x00, 0x01};
    });
    ASSERT_NE(key, log.end());
    const auto uplink = std::find_if(log.begin(), key, [](const CIVFrame &frame) {
        return frame.command == 0x25 && frame.payload.size() == 6 && frame.payload[0] == 0x01;
    });
    ASSERT_NE(uplink, key) << "no frequency for the other VFO before the key";
    EXPECT_EQ(decodeBCDLittleEndian(ByteView(uplink->payload).subspan(1)), 14'076'000);
    client->write("T 0\ns\ni\nx\nq\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return client->state() == TestProcess::NotRunning; }));
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
    const auto out = QString::fromUtf8(client->readAllStandardOutput());
    EXPECT_FALSE(out.contains(QStringLiteral("error"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Split: 1")) && out.contains(QStringLiteral("VFOB")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("TX Frequency: 14076000"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("TX Mode: PKTUSB"))) << out.toStdString();
}

// A tracker on a radio without a sub receiver: Sub is VFO B, and it polls and sets both.
TEST_P(RigctlSplitEndToEnd, ATrackersSubIsVfoBAndItsUplinkTheOtherVfo) {
    for (int second = 0; second < 3; ++second) {
        const auto downlink = 28'100'000 + second * 10;
        const auto uplink = 28'200'000 - second * 10;
        const auto answers = run(
            {"V", "Sub", "F", QString::number(downlink), "I", QString::number(uplink), "f", "v"});
        EXPECT_EQ(answers, (QStringList{QString::number(downlink), "VFOB"})) << second;
        EXPECT_TRUE(virtualTimeUntil([&] {
            return simulator->snapshot().state.frequency == downlink &&
                   controller.state().otherFrequency == uplink;
        })) << second;
    }
    EXPECT_EQ(run({"V", "Main", "f"}), (QStringList{"28199980"}));
}

TEST_P(RigctlSplitEndToEnd, TheOffsetAndItsSwitchesReachTheRadioAndReadBack) {
    const auto answers = run({"J", "-750", "U", "RIT", "1", "U", "XIT", "1", "j", "u", "RIT", "u",
                              "XIT", "U", "XIT", "0", "z"});
    EXPECT_EQ(answers, (QStringList{"-750", "1", "1", "-750"}));
    EXPECT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.ritOffset == -750 && state.ritOn == 1 && state.xitOn == 0;
    }));
}

TEST_P(RigctlSplitEndToEnd, FrontPanelLevelsAndSwitchesReachTheRadioAndReadBack) {
    const auto answers = run({"L",   "KEYSPD", "20", "L", "SQL",     "0.5", "U",      "NB",     "1",
                              "U",   "FBKIN",  "1",  "L", "CWPITCH", "600", "l",      "KEYSPD", "l",
                              "SQL", "u",      "NB", "u", "FBKIN",   "l",   "CWPITCH"});
    EXPECT_EQ(answers, (QStringList{"20", "0.501961", "1", "1", "601"}));
    EXPECT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.keySpeed == 85 && state.squelch == 128 && state.noiseBlanker == 1 &&
               state.breakIn == 2 && state.cwPitch == 128;
    }));
}

// Text sent in CW keys the radio's keyer; outside CW it is refused and nothing is sent.
TEST_P(RigctlSplitEndToEnd, MorseIsSentInCWOnlyAndStops) {
    ASSERT_EQ(run({"F", "14074000", "M", "USB", "2400"}).size(), 0);
    TestProcess refused;
    refused.start(QStringLiteral("rigctl"), clientArguments() + QStringList{"b", "CQ"});
    ASSERT_TRUE(virtualTimeUntil([&] { return refused.state() == TestProcess::NotRunning; }, 60s));
    EXPECT_TRUE(QString::fromUtf8(refused.readAllStandardOutput() + refused.readAllStandardError())
                    .contains(QStringLiteral("rejected")));
    passVirtualTime(500ms);
    const auto log = simulator->snapshot().commandLog;
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const CIVFrame &frame) { return frame.command == 0x17; }));

    ASSERT_EQ(run({"F", "14030000", "M", "CW", "500", "L", "KEYSPD", "30"}).size(), 0);
    ASSERT_TRUE(virtualTimeUntil(
        [&] { return simulator->snapshot().state.modeCode == code(OperatingMode::cw); }));
    auto client = startInteractive();
    client->write("b cq test\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }));
    client->write("\\stop_morse\nq\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    const auto sent = simulator->snapshot().commandLog;
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const CIVFrame &frame) {
        return frame.command == 0x17 && frame.payload == Bytes{'C', 'Q', ' ', 'T', 'E', 'S', 'T'};
    }));
}

INSTANTIATE_TEST_SUITE_P(Links, RigctlSplitEndToEnd, ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) { return linkName(info.param); });

// The IC-7760's receivers: Main and Sub select them, and each keeps its own VFO.
class RigctlTwoReceivers : public AudioSession {
protected:
    void SetUp() override {
        connectOver(Link::serial, RadioModel::ic7760);
        ASSERT_EQ(server.listen(0, false), std::nullopt);
    }
    void TearDown() override {
        server.close();
        AudioSession::TearDown();
    }
    std::string ask(QTcpSocket &socket, const std::string &line) {
        const auto sent = line + "\n";
        socket.write(sent.data(), static_cast<qint64>(sent.size()));
        std::string answer;
        virtualTimeUntil([&] {
            answer += socket.readAll().toStdString();
            return !answer.empty() && answer.back() == '\n';
        });
        passVirtualTime(250ms); // the radio takes the change and reports it
        return answer;
    }
    RigctlServer server{controller};
};

TEST_F(RigctlTwoReceivers, MainAndSubAreTheReceiversEachWithItsOwnFrequency) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(realTimeUntil([&] { return socket.state() == QTcpSocket::ConnectedState; }));
    EXPECT_EQ(ask(socket, "F 14074000"), "RPRT 0\n");
    EXPECT_EQ(ask(socket, "V Sub"), "RPRT 0\n");
    EXPECT_EQ(controller.state().selectedReceiver, 1);
    EXPECT_EQ(ask(socket, "v"), "Sub\n");
    EXPECT_EQ(ask(socket, "F 7100000"), "RPRT 0\n");
    EXPECT_EQ(ask(socket, "f"), "7100000\n");
    EXPECT_EQ(ask(socket, "V Main"), "RPRT 0\n");
    passVirtualTime(1s);
    EXPECT_EQ(ask(socket, "v"), "VFOA\n");
    EXPECT_EQ(ask(socket, "f"), "14074000\n");
    EXPECT_EQ(simulator->snapshot().state.frequency, 14'074'000);
}

} // namespace
} // namespace orvane::sim
