// Connecting, the session task, the end of a connection and shutdown, in virtual time.

#include "SessionFixture.h"

#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

using Status = ConnectionStatus;

const QString lostText = QStringLiteral("The connection to the radio was lost.");
const QString noResponseText = QStringLiteral(
    "The radio didn't respond to CI-V commands. Check the CI-V address and baud rate.");
const QString cancellingText =
    QStringLiteral("Cancelling\u2026 waiting for the port to finish opening.");

// Takes one USB connection through its two stages: first the port opens, then the radio answers.
// The link is scripted, so the open finishes only at completeOpen() and the radio speaks only
// through push(); the checks between them pin down what the controller may do at each stage.
TEST_F(SessionTest, UsbConnectShowsThePortNameUntilTheTransportOpens) {
    controller.connect(settings);
    EXPECT_EQ(controller.status(), Status::connecting());
    EXPECT_EQ(controller.activity(),
              QStringLiteral("Opening USB serial port usb-IC-7300\u2026 This can take several "
                             "seconds."));
    ASSERT_EQ(links.size(), 1U);
    EXPECT_TRUE(link().isOpenCalled);
    EXPECT_TRUE(link().enablesTransmitAudio);
    // The buffer for receive audio goes only to a network link; over USB the sound does not travel
    // on the serial line.
    EXPECT_EQ(link().audioSink, nullptr);
    EXPECT_TRUE(link().sent.empty());

    // Created after connect(), so it counts changes from here on: none for the open, exactly one
    // for the first answer.
    QSignalSpy statusChanges(&controller, &RadioController::statusChanged);
    link().completeOpen(OpenResult::opened());
    // An open port is not yet a radio: still connecting, only the first poll request sent.
    EXPECT_EQ(controller.status(), Status::connecting());
    EXPECT_EQ(statusChanges.count(), 0);
    EXPECT_EQ(controller.activity(),
              QStringLiteral("Opening USB serial port usb-IC-7300\u2026 This can take several "
                             "seconds."));
    ASSERT_EQ(link().sent.size(), 1U);
    // FE FE starts the frame, 0x94 is the radio, 0xE0 the controller, 0x03 asks for the frequency
    // and FD ends it.
    EXPECT_EQ(link().sent[0].bytes, (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x03, 0xFD}));
    EXPECT_TRUE(audio.permissions.empty() && audio.captures.empty() && audio.players.empty())
        << "no receive audio yet";

    // The frequency is BCD with the lowest digit pair first: 00 40 07 14 00 read backwards is 00
    // 14 07 40 00, or 14,074,000 Hz. This one frame both proves that the radio hears us and
    // supplies the first state.
    link().push(radioFrame(0x03, {0x00, 0x40, 0x07, 0x14, 0x00}));
    EXPECT_EQ(controller.status(), Status::connected());
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(controller.state().frequency, 14'074'000) << "the answer itself is taken too";
    // Windows bind through the property system.
    EXPECT_EQ(controller.property("status").value<Status>(), Status::connected());
    // The connection's own progress text gives way to the receive audio's.
    EXPECT_EQ(controller.activity(), QStringLiteral("Starting receiver audio\u2026"));
    // Then the scope on and its data output on.
    ASSERT_EQ(link().sent.size(), 3U);
    // Index 0 is still the poll request from the open, so the two scope commands follow at 1 and
    // 2.
    EXPECT_EQ(link().sent[1].bytes, (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x10, 0x01, 0xFD}));
    EXPECT_EQ(link().sent[2].bytes, (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x11, 0x01, 0xFD}));
}

// With a wrong address in the settings nothing answers us from the radio we were given; what
// does arrive shows no radio that hears us at that address.
struct NoAnswerCase {
    const char *name;
    Bytes frame;
};

class NotAnAnswer : public SessionTest, public ::testing::WithParamInterface<NoAnswerCase> {};

// Sends the same frame twice, a second apart, to show that repetition does not turn it into an
// answer. The whole test stays well inside the 5 s silence limit, so the status cannot fail for
// that reason instead.
TEST_P(NotAnAnswer, KeepsTheConnectionConnectingUntilTheRadioAnswers) {
    auto &radio = connectAndOpenUnanswered();
    radio.push(GetParam().frame);
    clock.advance(1s);
    radio.push(GetParam().frame);
    EXPECT_EQ(controller.status(), Status::connecting());
    controller.setFrequency(7'074'000);
    // A frequency change waits in the queue for flushDelay. Once that time has passed, an empty
    // list means the command was held back, not that it was still due.
    clock.advance(CommandQueue::flushDelay);
    EXPECT_TRUE(radio.sentWith(0x05).empty()) << "no command before the radio answered";

    // The same link then gets a real answer, which shows that the earlier frames did the
    // connection no harm.
    keepAlive();
    EXPECT_EQ(controller.status(), Status::connected());
}

// The third and fourth arguments of radioFrame() are the sender and the receiver. The first four
// cases fail on one of these: wrong sender, broadcast receiver, or our own request coming back.
// The waveform has both addresses right and is ruled out by its command, 0x27, because the radio
// sends it without hearing us.
INSTANTIATE_TEST_SUITE_P(
    SessionTest, NotAnAnswer,
    ::testing::Values(
        NoAnswerCase{"anotherAddress", radioFrame(0x03, {0x00, 0x40, 0x07, 0x14, 0x00}, 0xA4)},
        NoAnswerCase{"anotherAddressOK", radioFrame(0xFB, {}, 0x98)},
        NoAnswerCase{"broadcastReport",
                     radioFrame(0x00, {0x00, 0x40, 0x07, 0x14, 0x00}, 0x94, broadcastAddress)},
        NoAnswerCase{"ourOwnEcho", radioFrame(0x03, {}, controllerAddress, 0x94)},
        NoAnswerCase{"scopeWaveform", radioFrame(0x27, {0x00, 0x00, 0x01, 0x01})}),
    [](const auto &info) { return std::string(info.param.name); });

// The link ends while the status is still connecting, which gives the lost-connection text and not
// the hint about address and baud rate. That hint belongs to the silence rule.
TEST_F(SessionTest, ALinkEndingBeforeTheRadioAnsweredFailsTheConnection) {
    auto &radio = connectAndOpenUnanswered();
    radio.end();
    EXPECT_EQ(controller.status(), Status::failed(lostText));
    EXPECT_EQ(radio.closes, 1);
}

TEST_F(SessionTest, NetworkConnectLogsInWithAnAudioBufferForTheRadiosAudio) {
    // The model comes first because choosing it sets the default CI-V address, which the last
    // check expects to be 0xA4.
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    controller.connect(settings);
    EXPECT_EQ(controller.activity(),
              QStringLiteral("Connecting to radio.local and logging in\u2026"));
    ASSERT_NE(link().audioSink, nullptr);
    EXPECT_EQ(link().audioSink->sampleRate(), audioSampleRate);
    link().completeOpen(OpenResult::opened());
    EXPECT_EQ(link().sent.front().frame.to, 0xA4); // the IC-705's address from the settings
}

// When no transport can be built, connect() goes straight to failed with the error's own
// description. The settings ask for an IC-7300, so a model still at IC-705 shows that the
// controller took nothing over from them.
TEST_F(SessionTest, ABuildFailureOnlySetsTheFailedStatus) {
    buildError = TransportError::noSerialPort();
    controller.connect(settings);
    EXPECT_EQ(controller.status(),
              Status::failed(QString::fromStdString(TransportError::noSerialPort().description())));
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.model(), RadioModel::ic705); // nothing else changed
    // With no transport there is nothing to disconnect.
    controller.disconnect();
    // A disconnect() here must leave the failure in place, or the user would lose the error
    // message.
    EXPECT_EQ(controller.status().kind(), Status::Kind::failed);
}

// The number of links tells whether connect() was accepted, since each accepted call builds a new
// one. It is refused in the connecting, connected and disconnecting states.
TEST_F(SessionTest, ConnectIsIgnoredWhileConnectingConnectedOrDisconnecting) {
    controller.connect(settings);
    controller.connect(settings);
    EXPECT_EQ(links.size(), 1U);
    link().completeOpen(OpenResult::opened());
    controller.connect(settings);
    EXPECT_EQ(links.size(), 1U);

    // The port is already open, so this disconnect finishes at once and the next connect() is
    // accepted.
    controller.disconnect();
    controller.connect(settings); // a new connection once disconnected
    EXPECT_EQ(links.size(), 2U);
    controller.disconnect(); // cancelled while opening: disconnecting until the open returns
    EXPECT_TRUE(controller.isDisconnecting());
    controller.connect(settings);
    EXPECT_EQ(links.size(), 2U);
}

TEST_F(SessionTest, AFailedOpenShowsTheErrorAndClosesWithoutPolling) {
    controller.connect(settings);
    const auto error = TransportError::openFailed("Resource busy");
    link().completeOpen(OpenResult::failed(error));
    EXPECT_EQ(controller.status(), Status::failed(QString::fromStdString(error.description())));
    EXPECT_EQ(controller.activity(), std::nullopt);
    // The link is closed even though its open failed.
    EXPECT_EQ(link().closes, 1);
    // Long enough for many 40 ms poll ticks, so the empty list shows that the poll loop never
    // started.
    clock.advance(10s);
    EXPECT_TRUE(link().sent.empty());
}

TEST_F(SessionTest, UnpluggingReportsTheLostLinkOnceAndNeverTheSilence) {
    auto &radio = connectAndOpen();
    QSignalSpy statusChanges(&controller, &RadioController::statusChanged);
    radio.end();
    EXPECT_EQ(controller.status(), Status::failed(lostText));
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(radio.closes, 1);
    // The count is taken after the end, so whatever the link received up to then is left out and
    // only later polling would change it.
    const auto sentAtEnd = radio.sent.size();
    clock.advance(10s); // well past the silence limit
    EXPECT_EQ(controller.status(), Status::failed(lostText));
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(radio.sent.size(), sentAtEnd);
    EXPECT_EQ(radio.closes, 1);
}

TEST_F(SessionTest, ChunksAfterTheEndOfAConnectionChangeNothing) {
    auto &radio = connectAndOpen();
    controller.disconnect();
    radio.push(radioFrame(0x03, {0x00, 0x40, 0x07, 0x14, 0x00}));
    // connectAndOpen() leaves the frequency unset, so a value here could only come from the late
    // chunk.
    EXPECT_EQ(controller.state().frequency, std::nullopt);
}

// A cancelled open keeps its progress until the transport's open returns, whatever it returns.
struct CancelCase {
    const char *name;
    OpenResult lateResult;
    int closesAfter; // close() on cancel, and once more for a port that opened after all
};

class CancelledOpen : public SessionTest, public ::testing::WithParamInterface<CancelCase> {};

// An open in progress cannot be interrupted, so a cancel has two phases. The status is
// disconnected at once, while isDisconnecting() and the progress text stay until the open returns.
// Only then may a new connection start.
TEST_P(CancelledOpen, KeepsTheCancelProgressUntilTheOpenReturns) {
    controller.connect(settings);
    auto &radio = link();
    controller.disconnect();
    EXPECT_EQ(controller.status(), Status::disconnected());
    EXPECT_TRUE(controller.isDisconnecting());
    EXPECT_EQ(controller.activity(), cancellingText);
    EXPECT_EQ(radio.closes, 1);

    // There is no time limit on the wait: half a minute later the cancel is still in progress.
    clock.advance(30s);
    EXPECT_TRUE(controller.isDisconnecting());
    EXPECT_EQ(controller.activity(), cancellingText);

    radio.completeOpen(GetParam().lateResult);
    EXPECT_FALSE(controller.isDisconnecting());
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.status(), Status::disconnected());
    EXPECT_EQ(radio.closes, GetParam().closesAfter);
    EXPECT_TRUE(radio.sent.empty());
    // A port that opened after the cancel must not start the poll loop either.
    clock.advance(10s);
    EXPECT_TRUE(radio.sent.empty());
}

// Only opensLate needs a second close(), because a port is then really open: one on cancel plus
// one on arrival makes 2. The other two results leave nothing open, so the count stays at 1.
INSTANTIATE_TEST_SUITE_P(
    SessionTest, CancelledOpen,
    ::testing::Values(CancelCase{"opensLate", OpenResult::opened(), 2},
                      CancelCase{"cancelled", OpenResult::cancelled(), 1},
                      CancelCase{"fails", OpenResult::failed(TransportError::timeout("x")), 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SessionTest, DisconnectSwitchesTheScopeDataOffThenClosesAndKeepsTheLastState) {
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x03, {0x00, 0x40, 0x07, 0x14, 0x00}));
    controller.disconnect();
    EXPECT_EQ(controller.status(), Status::disconnected());
    EXPECT_FALSE(controller.isDisconnecting());
    // The payload leaves out the command byte, so 11 00 is the scope's data output switched off.
    // It has to be the last frame sent, while the link can still carry it.
    EXPECT_EQ(radio.sent.back().frame.payload, (Bytes{0x11, 0x00}));
    EXPECT_EQ(radio.closes, 1);
    EXPECT_EQ(controller.state().frequency, 14'074'000);

    controller.connect(settings);
    // The old state is cleared by the next connect(), not by disconnect(), so the last frequency
    // stays readable in between.
    EXPECT_EQ(controller.state(), RadioState{});
}

TEST_F(SessionTest, DisconnectWhileOpeningSendsNoScopeCommand) {
    controller.connect(settings);
    controller.disconnect();
    EXPECT_TRUE(link().sent.empty());
}

// A selection made during a connection is remembered but not shown, since the model must match the
// radio in use. It takes effect once the connection ends: of ic705 and ic7300mk2 chosen meanwhile,
// the later one appears.
TEST_F(SessionTest, ModelFollowsTheSelectedModelOnlyOutsideAConnection) {
    QSignalSpy modelChanges(&controller, &RadioController::modelChanged);
    controller.setSelectedModel(RadioModel::ic7760);
    EXPECT_EQ(controller.model(), RadioModel::ic7760);
    // Selecting the same model again sends no signal, so the count stays at 1.
    controller.setSelectedModel(RadioModel::ic7760);
    EXPECT_EQ(modelChanges.count(), 1);

    controller.connect(settings); // an IC-7300
    EXPECT_EQ(controller.model(), RadioModel::ic7300);
    controller.setSelectedModel(RadioModel::ic705);
    EXPECT_EQ(controller.model(), RadioModel::ic7300);
    link().completeOpen(OpenResult::opened());
    controller.setSelectedModel(RadioModel::ic7300mk2);
    EXPECT_EQ(controller.model(), RadioModel::ic7300);

    controller.disconnect();
    EXPECT_EQ(controller.model(), RadioModel::ic7300mk2);
}

// Shutdown ends an open link with a goodbye in place of close(), and the callback waits for the
// goodbye to finish. The status is disconnected before that, so it does not tell the caller that
// shutdown is complete; only the callback does.
TEST_F(SessionTest, ShutdownSaysGoodbyeInsteadOfClosing) {
    auto &radio = connectAndOpen();
    bool done = false;
    controller.shutdown([&] { done = true; });
    EXPECT_EQ(controller.status(), Status::disconnected());
    EXPECT_EQ(radio.sent.back().frame.payload, (Bytes{0x11, 0x00}));
    EXPECT_EQ(radio.goodbyes, 1);
    EXPECT_EQ(radio.closes, 0);
    EXPECT_FALSE(done);
    radio.finishGoodbye();
    EXPECT_TRUE(done);
}

TEST_F(SessionTest, ShutdownWithoutAConnectionReturnsAtOnce) {
    bool done = false;
    // With no link to wait for, the callback runs inside the call itself.
    controller.shutdown([&] { done = true; });
    EXPECT_TRUE(done);
}

// The radio stays silent after opening: the failure comes at the end of the first poll cycle
// that ends more than 5 s after the last frame. A cycle is 4 requests of 40 ms.
struct SilenceCase {
    const char *name;
    std::optional<Duration> lastFrameAt; // after opening
    Duration failsAt;
};

class Silence : public SessionTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(Silence, IsReportedAtTheEndOfTheFirstCyclePastFiveSeconds) {
    // Virtual time does not move while the link opens, so this is also the moment the poll loop
    // starts.
    const auto openedAt = clock.now();
    auto &radio = connectAndOpenUnanswered();
    if (const auto at = GetParam().lastFrameAt) {
        clock.advanceTo(openedAt + *at);
        radio.push(radioFrame(0xFB, {}));
    }
    // One nanosecond before the expected end the old status must still hold, which pins the
    // failure to that exact cycle end.
    clock.advanceTo(openedAt + GetParam().failsAt - 1ns);
    // A radio that never answered was never connected.
    EXPECT_EQ(controller.status(),
              GetParam().lastFrameAt ? Status::connected() : Status::connecting());
    clock.advanceTo(openedAt + GetParam().failsAt);
    EXPECT_EQ(controller.status(), Status::failed(noResponseText));
    EXPECT_EQ(radio.closes, 1);
}

// Cycle ends fall every 240 ms. With no frame, silence counts from the start: 20 cycles are 4800
// ms, 21 are 5040 ms. A frame at 40 ms makes 5040 ms exactly 5 s of silence, so the next end, 5280
// ms, decides. A frame at 1 s does the same at 6000 ms, and 6240 ms decides.
INSTANTIATE_TEST_SUITE_P(SessionTest, Silence,
                         ::testing::Values(SilenceCase{"neverAnswers", std::nullopt, 5040ms},
                                           // 5.000 s after the frame is not yet more than 5 s.
                                           SilenceCase{"cycleEndsExactlyAtTheLimit", 40ms, 5280ms},
                                           SilenceCase{"answeredOnce", 1s, 6240ms}),
                         [](const auto &info) { return std::string(info.param.name); });

// Which text a silent radio gets: the address and baud-rate hint is for a radio that never
// answered; a network radio that answered and then stopped has lost its link. The scope's
// waveform keeps arriving throughout: it does not show that the radio hears us.
struct SilenceTextCase {
    const char *name;
    ConnectionType connection;
    bool answeredFirst;
    // True when the lost-connection text is expected, false for the hint about address and baud
    // rate.
    bool isLost;
};

class SilenceText : public SessionTest, public ::testing::WithParamInterface<SilenceTextCase> {};

TEST_P(SilenceText, TellsALostNetworkLinkFromARadioThatNeverAnswered) {
    settings.setConnectionType(GetParam().connection);
    const auto openedAt = clock.now();
    auto &radio = connectAndOpenUnanswered();
    if (GetParam().answeredFirst)
        radio.push(radioFrame(0xFB, {}));
    const Bytes waveform = radioFrame(0x27, {0x00, 0x00, 0x01, 0x01});
    // Steps past the failure, due at 5040 ms, and notices it at 5100 ms. If the waveform counted
    // as a sign of life, the status would still be active after 6.9 s and the check below would
    // fail.
    for (auto at = 100ms; at < 7s; at += 100ms) {
        clock.advanceTo(openedAt + at);
        if (!controller.status().isActive())
            break;
        radio.push(waveform);
    }
    EXPECT_EQ(controller.status(),
              Status::failed(GetParam().isLost
                                 ? QStringLiteral("The connection to the radio was lost.")
                                 : noResponseText));
    EXPECT_EQ(radio.closes, 1);
}

// Only a network radio that answered first counts as lost. Over USB the hint stays even after an
// answer.
INSTANTIATE_TEST_SUITE_P(SessionTest, SilenceText,
                         ::testing::Values(SilenceTextCase{"networkAnsweredThenSilent",
                                                           ConnectionType::network, true, true},
                                           SilenceTextCase{"networkNeverAnswered",
                                                           ConnectionType::network, false, false},
                                           SilenceTextCase{"usbAnsweredThenSilent",
                                                           ConnectionType::usb, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::testing
