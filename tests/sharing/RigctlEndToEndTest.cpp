// The server as a digital-mode program uses it: Hamlib's own network client (rigctl -m 2)
// against the controller connected to the simulated radio, on both links, with the private
// audio server for the transmit path. Without rigctl installed these tests are skipped.

#include "RigctlSession.h"
#include "protocol/BCD.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace orvane::sim {
namespace {

TEST_P(RigctlEndToEnd, FrequencyAndModeWithPassbandAreSetAndReadBack) {
    const auto answers = run({"F", "7074000", "M", "PKTUSB", "2400", "f", "m"});
    EXPECT_EQ(answers, (QStringList{"7074000", "PKTUSB", "2400"}));
    EXPECT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.frequency == 7'074'000 && state.modeCode == code(OperatingMode::usb) &&
               state.dataMode == 1;
    }));
}

// A program is refused as the radio would refuse it, not moved to the model's edge.
TEST_P(RigctlEndToEnd, AFrequencyBeyondTheModelsRangeIsRefusedAndTheRadioStays) {
    ASSERT_EQ(run({"F", "14074000"}).size(), 0);
    ASSERT_TRUE(
        virtualTimeUntil([&] { return simulator->snapshot().state.frequency == 14'074'000; }));
    TestProcess client;
    client.start(QStringLiteral("rigctl"), clientArguments() + QStringList{"F", "999999999", "f"});
    ASSERT_TRUE(virtualTimeUntil([&] { return client.state() == TestProcess::NotRunning; }, 60s));
    const auto out =
        QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError());
    EXPECT_TRUE(out.contains(QStringLiteral("rejected"))) << out.toStdString();
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("14074000"))) << out.toStdString();
    passVirtualTime(1s);
    EXPECT_EQ(simulator->snapshot().state.frequency, 14'074'000);
    EXPECT_EQ(controller.state().frequency, 14'074'000);
}

TEST_P(RigctlEndToEnd, LevelsAndMetersReadAsHamlibScalesThem) {
    // The slow settings come in over ten poll cycles.
    ASSERT_TRUE(virtualTimeUntil([&] {
        const auto &state = controller.state();
        return state.sMeter && state.agc && state.preamp && state.powerLevel;
    }));
    const auto answers =
        run({"L", "RFPOWER", "0.5", "l", "RFPOWER", "l", "STRENGTH", "l", "AGC", "l", "PREAMP"});
    ASSERT_EQ(answers.size(), 4) << answers.join(QLatin1Char('|')).toStdString();
    EXPECT_NEAR(answers[0].toDouble(), 0.5, 0.01);
    bool isNumber = false;
    const int strength = answers[1].toInt(&isNumber);
    EXPECT_TRUE(isNumber && strength >= -54 && strength <= 60) << answers[1].toStdString();
    EXPECT_TRUE(answers[2] == "2" || answers[2] == "5" || answers[2] == "3");
    EXPECT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.powerLevel == 128; }));
}

TEST_P(RigctlEndToEnd, KeyingInsideABandTransmitsAndReleasingEndsIt) {
    ASSERT_EQ(run({"F", "14074000", "M", "USB", "2400"}).size(), 0);
    auto client = startInteractive();
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    client->write("T 0\nq\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    EXPECT_TRUE(realTimeUntil([&] { return client->state() == TestProcess::NotRunning; }));
    EXPECT_FALSE(controller.isTransmitRequested());
}

// The program that keyed sends its own audio; the operator's microphone stays closed, and the
// operator's own key afterwards opens it as before.
TEST_P(RigctlEndToEnd, AProgramsKeyNeverOpensTheMicrophone) {
    ASSERT_EQ(run({"F", "14074000", "M", "PKTUSB", "2400"}).size(), 0);
    auto client = startInteractive();
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    passVirtualTime(500ms);
    EXPECT_EQ(recordersOf("microphone"), 0U);
    client->write("T 0\nq\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == 0; }));

    passVirtualTime(RadioController::rekeyPause); // the relay rests after the program's unkey
    keyAndWait();
    EXPECT_TRUE(realTimeUntil([] { return recordersOf("microphone") == 1; }));
    controller.stopTransmit();
}

// A program keying in CW sends the carrier itself, as through rigctld: the radio transmits in
// CW, with no microphone and no data mode, and the operator's window stays quiet.
TEST_P(RigctlEndToEnd, KeyingInCWTransmitsTheCarrierWithoutAudio) {
    ASSERT_EQ(run({"F", "7030000", "M", "CW", "500"}).size(), 0);
    ASSERT_TRUE(virtualTimeUntil(
        [&] { return simulator->snapshot().state.modeCode == code(OperatingMode::cw); }));
    const auto before = settingsReceived().size();
    auto socket = openSocket();
    socket->write("T 1\n");
    std::string answer;
    ASSERT_TRUE(virtualTimeUntil([&] {
        answer += socket->readAll().toStdString();
        return answer.find('\n') != std::string::npos;
    }));
    EXPECT_EQ(answer, "RPRT 0\n");
    EXPECT_TRUE(simulator->snapshot().state.isTransmitting);
    EXPECT_EQ(simulator->snapshot().state.modeCode, code(OperatingMode::cw));
    passVirtualTime(500ms);
    EXPECT_EQ(recordersOf("microphone"), 0U);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt) << "the operator's window stays quiet";
    socket->write("T 0\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    // Only the key and its release: no data mode went out around them.
    const auto received = settingsReceived();
    EXPECT_EQ(
        std::vector<Bytes>(received.begin() + static_cast<std::ptrdiff_t>(before), received.end()),
        (std::vector<Bytes>{{0x1C, 0x00, 0x01}, {0x1C, 0x00, 0x00}}));
}

// One client that stays, as a digital-mode program does: fifty transmissions, each tuned and
// set up first.
TEST_P(RigctlEndToEnd, FiftyFrequencyModeAndKeyingCyclesEndUnkeyed) {
    auto client = startInteractive();
    for (int i = 0; i < 50; ++i) {
        const auto command = QStringLiteral("F %1\nM %2 2400\nT 1\nT 0\nf\n")
                                 .arg(14'074'000 + i * 10)
                                 .arg(i % 2 ? QStringLiteral("USB") : QStringLiteral("PKTUSB"));
        client->write(command.toUtf8());
    }
    client->write("q\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return client->state() == TestProcess::NotRunning; }, 60s));
    const auto out = QString::fromUtf8(client->readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral("Frequency: ")), 50) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("error"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Frequency: 14074490")));
    EXPECT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.frequency == 14'074'490 && !state.isTransmitting;
    }));
    EXPECT_FALSE(controller.isTransmitRequested());
}

// A digital-mode program tunes and keys in one breath: the radio was keyed on the old frequency
// while the new one waited in its coalescing slot. Each round the frequency goes once alone and
// once right behind another, so that it waits in the slot when the key comes.
TEST_P(RigctlEndToEnd, AFrequencyThenAKeyReachTheRadioInThatOrderEveryTime) {
    ASSERT_EQ(run({"F", "7074000", "M", "PKTUSB", "2400"}).size(), 0);
    auto client = startInteractive();
    for (int round = 0; round < 6; ++round) {
        const std::int64_t wanted = 7'072'500 + round * 100;
        const auto before = simulator->snapshot().commandLog.size();
        const auto lines = round % 2
                               ? QStringLiteral("F %1\nF %2\nT 1\n").arg(wanted - 50).arg(wanted)
                               : QStringLiteral("F %1\nT 1\n").arg(wanted);
        client->write(lines.toUtf8());
        ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
            << "round " << round;
        const auto log = simulator->snapshot().commandLog;
        const auto keying =
            std::find_if(log.begin() + static_cast<std::ptrdiff_t>(before), log.end(),
                         [](const CIVFrame &frame) {
                             return frame.command == 0x1C && frame.payload == Bytes{0x00, 0x01};
                         });
        ASSERT_NE(keying, log.end());
        std::optional<std::int64_t> tunedBeforeKeying;
        for (auto frame = log.begin() + static_cast<std::ptrdiff_t>(before); frame != keying;
             ++frame)
            if (frame->command == 0x05)
                tunedBeforeKeying = decodeBCDLittleEndian(frame->payload);
        EXPECT_EQ(tunedBeforeKeying, wanted) << "round " << round;
        client->write("T 0\n");
        ASSERT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    }
    client->write("q\n");
    EXPECT_TRUE(realTimeUntil([&] { return client->state() == TestProcess::NotRunning; }));
}

// Alternating two modes as fast as a program can sent the radio 22,000 mode commands a second
// and starved the poll loop: the radio gets the latest mode at most once per window.
TEST_P(RigctlEndToEnd, AModeFloodReachesTheRadioAsItsLatestValueAtTheWindowsPace) {
    const auto before = simulator->snapshot().commandLog.size();
    const auto start = clock.now();
    auto client = startInteractive();
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += i % 2 ? "M USB 0\n" : "M LSB 0\n";
    client->write(lines + "q\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return client->state() == TestProcess::NotRunning; }, 60s));
    passVirtualTime(100ms);
    const auto log = simulator->snapshot().commandLog;
    const auto modes = std::count_if(log.begin() + static_cast<std::ptrdiff_t>(before), log.end(),
                                     [](const CIVFrame &frame) { return frame.command == 0x06; });
    const auto windows = (clock.now() - start) / CommandQueue::flushDelay;
    EXPECT_LE(modes, windows + 1) << "over " << windows << " windows";
    EXPECT_EQ(simulator->snapshot().state.modeCode, code(OperatingMode::usb));
    EXPECT_EQ(controller.state().modeCode, code(OperatingMode::usb));
}

/// The controller's and the radio's frequency, the connection, and each frequency the radio
/// was sent, for a change that never arrives.
std::string whereTheFrequencyStands(const RadioController &controller,
                                    const RadioSimulator &simulator) {
    std::ostringstream out;
    const auto snapshot = simulator.snapshot();
    out << "the controller is " << controller.status().message().toStdString() << " at "
        << controller.state().frequency.value_or(-1) << " Hz, the radio at "
        << snapshot.state.frequency.value_or(-1) << " Hz; the radio was sent:";
    for (const auto &frame : snapshot.commandLog)
        if (frame.command == 0x05 || frame.command == 0x00)
            out << ' ' << decodeBCDLittleEndian(frame.payload);
    return out.str();
}

TEST_P(RigctlEndToEnd, TwoClientsAtOnceSeeEachOthersChanges) {
    auto first = startInteractive();
    auto second = startInteractive();
    ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == 2; }));
    first->write("F 10136000\n");
    // The line goes through a separate process, which a loaded machine may hold up for seconds:
    // virtual time moves on a poll at a time for as long as it takes to reach the radio.
    bool arrived = false;
    ASSERT_TRUE(realTimeUntil(
        [&] {
            if (!arrived) {
                passVirtualTime(RadioController::pollInterval);
                arrived = simulator->snapshot().state.frequency == 10'136'000 &&
                          controller.state().frequency == 10'136'000;
            }
            return arrived;
        },
        30'000))
        << "the first client said: "
        << (first->readAllStandardOutput() + first->readAllStandardError()).toStdString() << "\n"
        << whereTheFrequencyStands(controller, *simulator);
    // Hamlib's client keeps what it last read for a while (the one it read on opening too), so
    // the second asks again after each answer until the first's change reaches it.
    second->write("f\n");
    QByteArray answer;
    qsizetype asked = 1;
    EXPECT_TRUE(realTimeUntil([&] {
        answer += second->readAllStandardOutput();
        if (answer.contains("Frequency: 10136000"))
            return true;
        if (answer.count("Frequency:") >= asked) {
            second->write("f\n");
            ++asked;
        }
        return false;
    })) << answer.toStdString();
    first->write("q\n");
    second->write("q\n");
    EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() == 0; }));
}

TEST_P(RigctlEndToEnd, AClientKilledWhileKeyedLeavesTheRadioUnkeyed) {
    ASSERT_EQ(run({"F", "14074000", "M", "USB", "2400"}).size(), 0);
    auto client = startInteractive();
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    client->kill();
    EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() == 0; }));
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    EXPECT_FALSE(controller.isTransmitRequested());
}

// The transmit limit holds for a program's key as for the operator's.
TEST_P(RigctlEndToEnd, AKeyFromAClientEndsAfterThreeMinutes) {
    ASSERT_EQ(run({"F", "14074000", "M", "PKTUSB", "2400"}).size(), 0);
    auto client = startInteractive();
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    // Whole seconds at a time; after each the radio gets the polls it brought.
    testing::passVirtualTime(clock, 181s, {.step = 1s, .settle = 10ms, .progress = [&] {
                                               return simulator->snapshot().radio.framesReceived;
                                           }});
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("Transmit was turned off automatically after 3 minutes."));
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    client->readAllStandardOutput();
    client->write("t\n");
    QByteArray answer;
    EXPECT_TRUE(realTimeUntil([&] {
        answer += client->readAllStandardOutput();
        return answer.contains("PTT: 0");
    })) << answer.toStdString();

    // Keying once a second kept a program on the air past the limit: its next key is refused
    // until it unkeys, and the window keeps saying why the key ended.
    client->write("T 1\n");
    QByteArray refusal;
    EXPECT_TRUE(realTimeUntil([&] {
        refusal += client->readAllStandardOutput() + client->readAllStandardError();
        return refusal.contains("rejected");
    })) << refusal.toStdString();
    passVirtualTime(1s);
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("Transmit was turned off automatically after 3 minutes."));
    client->write("T 0\nT 1\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    client->write("T 0\nq\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
}

// Keyed where the radio refuses to transmit (outside every amateur band), a program hears the
// refusal instead of "done", and the radio never transmits.
TEST_P(RigctlEndToEnd, AKeyTheRadioRefusesIsAnsweredRejected) {
    ASSERT_EQ(run({"F", "15000000", "M", "PKTUSB", "2400"}).size(), 0);
    ASSERT_TRUE(
        virtualTimeUntil([&] { return simulator->snapshot().state.frequency == 15'000'000; }));
    auto socket = openSocket();
    const auto keyedAt = clock.now();
    socket->write("T 1\n");
    std::string answer;
    ASSERT_TRUE(virtualTimeUntil([&] {
        answer += socket->readAll().toStdString();
        return answer.find('\n') != std::string::npos;
    })) << "no answer";
    EXPECT_EQ(answer, "RPRT -9\n");
    // The radio's own refusal, not the end of the time it has to start transmitting.
    EXPECT_LT(clock.now() - keyedAt, RadioController::transmitStartLimit);
    EXPECT_FALSE(controller.isTransmitRequested());
    socket->write("t\n");
    answer.clear();
    ASSERT_TRUE(realTimeUntil([&] {
        answer += socket->readAll().toStdString();
        return answer.find('\n') != std::string::npos;
    }));
    EXPECT_EQ(answer, "0\n");
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
}

// "Done" means the radio transmits: the answer comes with the radio's own report.
TEST_P(RigctlEndToEnd, AKeyIsAnsweredOnlyOnceTheRadioTransmits) {
    ASSERT_EQ(run({"F", "14074000", "M", "PKTUSB", "2400"}).size(), 0);
    auto socket = openSocket();
    socket->write("T 1\nt\n");
    std::string answer;
    bool answeredEarly = false;
    ASSERT_TRUE(virtualTimeUntil([&] {
        answer += socket->readAll().toStdString();
        answeredEarly = answeredEarly || (!answer.empty() && !controller.isTransmitConfirmed());
        return std::count(answer.begin(), answer.end(), '\n') >= 2;
    })) << answer;
    EXPECT_FALSE(answeredEarly) << "answered before the radio said it transmits";
    EXPECT_EQ(answer, "RPRT 0\n1\n");
    EXPECT_TRUE(controller.isTransmitConfirmed());
    socket->write("T 0\n");
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
}

INSTANTIATE_TEST_SUITE_P(Links, RigctlEndToEnd, ::testing::Values(Link::serial, Link::network),
                         [](const auto &info) { return linkName(info.param); });

/// The audio system's objects, except that the radio's sound device is never found, as on a
/// computer whose radio shows its sound device under a name of its own.
class NoRadioOutput final : public AudioFactory {
public:
    explicit NoRadioOutput(std::shared_ptr<AudioFactory> audio)
        : audio_(std::move(audio)) {}

    void requestMicrophoneAccess(std::function<void(bool granted)> done) override {
        audio_->requestMicrophoneAccess(std::move(done));
    }
    void findRadioOutput(const std::string &,
                         std::function<void(std::optional<std::string> uid)> done) override {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done)] { done(std::nullopt); },
            Qt::QueuedConnection);
    }
    void buildCapture(const std::string &storedUID, Built<ReceiveCapture> done) override {
        audio_->buildCapture(storedUID, std::move(done));
    }
    void buildPlayer(const std::string &uid, std::shared_ptr<AudioRingBuffer> buffer,
                     Built<ReceivePlayer> done) override {
        audio_->buildPlayer(uid, std::move(buffer), std::move(done));
    }
    void buildTransmit(const std::string &inputUID, TransmitAudio::Destination destination,
                       double gainDB, Built<SessionAudio> done) override {
        audio_->buildTransmit(inputUID, std::move(destination), gainDB, std::move(done));
    }
    void stop(std::unique_ptr<SessionAudio> object, std::function<void()> done) override {
        audio_->stop(std::move(object), std::move(done));
    }

private:
    std::shared_ptr<AudioFactory> audio_;
};

class RigctlWithoutRadioSound : public RigctlEndToEnd {
protected:
    RigctlWithoutRadioSound()
        : RigctlEndToEnd(std::make_shared<NoRadioOutput>(makeAudioFactory())) {}
};

// Over USB the program plays into the radio's sound device itself: whether we find that device
// is no matter for its key. The operator's own key still needs it.
TEST_P(RigctlWithoutRadioSound, AProgramsKeyOverUsbTransmitsAndHolds) {
    ASSERT_EQ(run({"F", "14074000", "M", "PKTUSB", "2400"}).size(), 0);
    auto client = startInteractive();
    client->write("T 1\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }))
        << controller.transmitIssue().value_or(QString()).toStdString();
    passVirtualTime(3s); // past the time a radio has to report transmitting
    EXPECT_TRUE(simulator->snapshot().state.isTransmitting);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    client->write("t\n");
    QByteArray answer;
    EXPECT_TRUE(realTimeUntil([&] {
        answer += client->readAllStandardOutput();
        return answer.contains("PTT: 1");
    })) << answer.toStdString();
    EXPECT_FALSE(answer.contains("error")) << answer.toStdString();
    client->write("T 0\nq\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
    ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == 0; }));

    controller.startTransmit();
    EXPECT_TRUE(realTimeUntil([&] { return !controller.isTransmitRequested(); }));
    EXPECT_EQ(controller.transmitIssue(),
              QStringLiteral("No radio USB audio output was found to send microphone audio to. "
                             "Choose the radio's device in Settings \u203A Audio."));
}

INSTANTIATE_TEST_SUITE_P(Usb, RigctlWithoutRadioSound, ::testing::Values(Link::serial),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvane::sim
