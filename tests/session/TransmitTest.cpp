// Transmit control in virtual time: the checks before keying, the order of the keying and data
// mode commands, the watchdog, and every way a start or a keyed radio ends.

#include "SessionFixture.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

// Command byte and payload without the frame's addresses, the form in which sentSincePress returns
// what went out.
const Bytes transmitOn{0x1C, 0x00, 0x01};
const Bytes transmitOff{0x1C, 0x00, 0x00};
// The byte after 0x06 is the data mode. The last one is 0x02 to match the filter 2 that connectIn
// reports, and 0x00 when the data mode is off.
const Bytes dataModeOne{0x1A, 0x06, 0x01, 0x02};
const Bytes dataModeOff{0x1A, 0x06, 0x00, 0x00};

const QString microphoneText = QStringLiteral(
    "Microphone access is off. Allow it in System Settings \u203A Privacy & Security \u203A "
    "Microphone.");
const QString modeText =
    QStringLiteral("Select LSB, USB, AM, or FM before transmitting computer audio.");
const QString noOutputText = QStringLiteral(
    "No radio USB audio output was found to send microphone audio to. Choose the radio's device "
    "in Settings \u203A Audio.");
// Expected in two situations: the radio refuses the key, or two seconds pass without a report that
// it transmits.
const QString notKeyedText = QStringLiteral(
    "The radio didn't go into transmit. Check it's on a band and mode where transmitting is "
    "allowed.");
const QString timeLimitText =
    QStringLiteral("Transmit was turned off automatically after 3 minutes.");

// One mode that the check before keying accepts and one that it refuses for the operator's
// microphone audio.
constexpr std::uint8_t usb = 0x01;
constexpr std::uint8_t cw = 0x03;

// Runs the controller against a scripted radio and a scripted audio system. Permission answers and
// audio starts happen when a test completes them, so a test can release, refuse or disconnect
// between two steps of a start. The tests compare what was sent after the mark `from`, which they
// move on to look at one phase alone.
class TransmitTest : public SessionTest {
protected:
    /// Connected, with the radio reporting `mode` on filter 2 and, when given, the data mode.
    ScriptedLink &connectIn(std::optional<std::uint8_t> mode, std::optional<std::uint8_t> data) {
        auto &radio = connectAndOpen();
        // Only the network transport carries transmit audio itself.
        radio.enablesTransmitAudio = settings.connectionType() == ConnectionType::network;
        // The receive audio starts with the connection and asks for the microphone first.
        if (!audio.permissions.empty())
            audio.answerPermission(true);
        // Looked at after the permission has been answered, because that answer may be what starts
        // the capture.
        if (!audio.captures.empty())
            audio.completeCapture();
        audio.completePlayer();
        // With nullopt the controller never hears of a mode, which is how the ModeUnknown case is
        // made.
        if (mode)
            radio.push(radioFrame(0x04, {*mode, 0x02}));
        // Data mode 1 is reported as 0x06 0x01 0x02, data mode 0 as 0x06 0x00 0x00. The controller
        // has to know it before a press to be able to put it back afterwards.
        if (data)
            radio.push(radioFrame(0x1A, {0x06, *data, std::uint8_t(*data ? 0x02 : 0x00)}));
        // Set last, so that nothing sent while connecting counts as a result of the press.
        from = radio.sent.size();
        return radio;
    }

    /// Presses transmit, grants the microphone and lets the microphone path start.
    void key() {
        // The order matters: the data mode command goes out once the permission is granted, the
        // transmit on once the microphone path has started. Within the relay's rest the key still
        // waits after this returns.
        controller.startTransmit();
        audio.answerPermission(true);
        audio.completeTransmit();
    }

    /// Moves time on with the radio reporting `transmitting` four times a second.
    void runFor(Duration total, bool transmitting = true) {
        // The reports also keep the connection past its silence limit during long runs. A total of
        // 2 s - 1 ms gives seven reports, at 0 to 1500 ms, then one jump from 1750 to 1999 ms. A
        // total under 250 ms moves the clock without any report.
        const auto until = clock.now() + total;
        while (clock.now() + 250ms <= until) {
            link().push(radioFrame(0x1C, {0x00, std::uint8_t(transmitting ? 1 : 0)}));
            clock.advance(250ms);
        }
        clock.advanceTo(until);
    }

    // Polls do not show up here: lists taken after minutes of polling are expected to be empty.
    std::vector<Bytes> sentSincePress() const { return commandsSent(*links.back(), from); }

    // An index into the current link's `sent`, not a time.
    std::size_t from = 0;
};

// onStart must end with the transmit on, because the test drops its last entry to get what may be
// sent before the microphone path is ready.
struct OrderCase {
    const char *name;
    RadioModel model;
    std::uint8_t dataModeBefore;
    std::vector<Bytes> onStart;
    std::vector<Bytes> onStop;
};

class TransmitOrderTest : public TransmitTest, public ::testing::WithParamInterface<OrderCase> {};

// Checks the two halves of a start separately, before and after the microphone path completes,
// then the release on its own.
TEST_P(TransmitOrderTest, DataModeOnBeforeKeyingAndBackAfterUnkeying) {
    const auto &param = GetParam();
    settings.setRigModel(param.model);
    // The same address for every case, so that the IC-7760 case differs in model and data mode and
    // not in the addresses of its frames.
    settings.setCivAddress(0x94);
    connectIn(usb, param.dataModeBefore);

    controller.startTransmit();
    // The request stands from the press on, before anything has been sent.
    EXPECT_TRUE(controller.isTransmitRequested());
    audio.answerPermission(true);
    // The data mode changes while the microphone path starts; keying waits for it.
    EXPECT_EQ(sentSincePress(),
              (std::vector<Bytes>(param.onStart.begin(), param.onStart.end() - 1)));
    audio.completeTransmit();
    EXPECT_EQ(sentSincePress(), param.onStart);
    // The radio has reported nothing yet: the state follows the command that went out, while
    // isTransmitConfirmed waits for the radio's own report.
    EXPECT_TRUE(controller.state().isTransmitting);
    EXPECT_EQ(audio.live("transmit").size(), 1U);

    // Moves the mark past the start, so that onStop lists the release alone.
    from = link().sent.size();
    controller.stopTransmit();
    EXPECT_EQ(sentSincePress(), param.onStop);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_FALSE(controller.state().isTransmitting);
    EXPECT_TRUE(audio.live("transmit").empty());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
}

// The data mode before the press decides the lists. From 0 it goes to 1 and back to 0; at 1 it is
// left alone both times; from 2 it goes to 1 and back to 2, so restoring is not the same as
// switching off.
INSTANTIATE_TEST_SUITE_P(
    Modes, TransmitOrderTest,
    ::testing::Values(OrderCase{"DataModeOff",
                                RadioModel::ic7300,
                                0,
                                {dataModeOne, transmitOn},
                                {transmitOff, dataModeOff}},
                      OrderCase{
                          "DataModeAlreadyOn", RadioModel::ic7300, 1, {transmitOn}, {transmitOff}},
                      OrderCase{"Ic7760InD2",
                                RadioModel::ic7760,
                                2,
                                {dataModeOne, transmitOn},
                                {transmitOff, {0x1A, 0x06, 0x02, 0x02}}}),
    [](const auto &info) { return std::string(info.param.name); });

// One start that fails at one check. buildError matters when the start gets as far as building the
// microphone path; the expected message and commands cover the whole attempt.
struct RefusalCase {
    const char *name;
    std::optional<std::uint8_t> mode;
    bool grantsMicrophone;
    bool hasRadioOutput;
    std::optional<AudioError> buildError;
    QString issue;
    std::vector<Bytes> sent;
};

class TransmitRefusalTest : public TransmitTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

// Every refused start leaves the radio unkeyed with exactly one transmit off, and its message.
TEST_P(TransmitRefusalTest, UnkeysOnceAndSaysWhy) {
    const auto &param = GetParam();
    if (!param.hasRadioOutput)
        audio.radioOutput.reset();
    connectIn(param.mode, 0);

    controller.startTransmit();
    // Answered in the mode cases too, so the mode message has to come out even with the microphone
    // granted.
    audio.answerPermission(param.grantsMicrophone);
    // A start refused at an earlier check has built no path, so there is nothing to complete.
    if (!audio.transmits.empty())
        audio.completeTransmit(param.buildError);

    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), param.issue);
    EXPECT_EQ(sentSincePress(), param.sent);
    EXPECT_TRUE(audio.live("transmit").empty());
    EXPECT_FALSE(controller.state().isTransmitting);
}

// A check that fails before the path is built costs a transmit off and nothing else. When the path
// itself fails, the data mode has already gone from 0 to 1, so it is restored as well, after the
// transmit off.
INSTANTIATE_TEST_SUITE_P(
    Checks, TransmitRefusalTest,
    ::testing::Values(
        RefusalCase{"Cw", cw, true, true, std::nullopt, modeText, {transmitOff}},
        RefusalCase{"ModeUnknown", std::nullopt, true, true, std::nullopt, modeText, {transmitOff}},
        RefusalCase{
            "MicrophoneRefused", usb, false, true, std::nullopt, microphoneText, {transmitOff}},
        RefusalCase{"NoRadioOutput", usb, true, false, std::nullopt, noOutputText, {transmitOff}},
        RefusalCase{
            "MicrophonePathFails",
            usb,
            true,
            true,
            AudioPlatformError("start the audio input", -2),
            QStringLiteral("Couldn't start transmit audio: ") +
                QString::fromStdString(
                    AudioError(AudioPlatformError("start the audio input", -2)).description()),
            {dataModeOne, transmitOff, dataModeOff}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TransmitTest, UsbSendsTheMicrophoneToTheRadiosOutputWithTheStoredGain) {
    settings.setInputDeviceUID(QStringLiteral("chosen-in"));
    settings.setMicrophoneGainDB(-6);
    connectIn(usb, 0);
    key();
    // No path start is left pending: key() completed the one that was requested.
    EXPECT_EQ(audio.transmits.size(), 0U);
    ASSERT_TRUE(audio.transmitDestination);
    // get_if gives null when the destination is the network, and the assertion below ends the test
    // before that pointer is used.
    auto *output = std::get_if<TransmitAudio::UsbOutput>(&*audio.transmitDestination);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->uid, "radio-out");
    EXPECT_EQ(audio.live("transmit").front()->uid, "chosen-in");
    // The gain reaches the audio system in dB as stored, not turned into a factor.
    EXPECT_EQ(audio.transmitGain, -6);
}

// A transport that carries the audio needs no USB output, and once unkeyed no late block from
// the microphone's thread reaches it.
TEST_F(TransmitTest, NetworkSendsTheMicrophoneThroughTheTransportOnlyWhileKeyed) {
    settings.setConnectionType(ConnectionType::network);
    // Without a USB output a USB start would end with noOutputText, so a successful key shows that
    // the network path does not look for one.
    audio.radioOutput.reset();
    connectIn(usb, 0);
    key();
    ASSERT_TRUE(controller.isTransmitRequested());
    auto *network = std::get_if<TransmitAudio::Network>(&*audio.transmitDestination);
    ASSERT_NE(network, nullptr);
    // The bytes are arbitrary: the block has to arrive whole and unchanged.
    const Bytes block(1920, 0x11);
    network->send(block);
    EXPECT_EQ(link().audioSent, std::vector<Bytes>{block});

    controller.stopTransmit();
    // Calls the same function the audio side was given at the start, as a block already on its way
    // at the release would. The count stays at 1.
    network->send(block);
    EXPECT_EQ(link().audioSent.size(), 1U);
}

// Over USB a program plays into the radio's own sound device: its key asks the audio system
// nothing, so it holds with no radio device found and the microphone closed.
TEST_F(TransmitTest, AProgramsKeyOverUsbUsesNoAudioOfOurs) {
    audio.radioOutput.reset();
    connectIn(usb, 0);
    // Connecting starts the receive audio and so leaves events of its own. Later counts are
    // compared with this one.
    const auto eventsBefore = audio.events.size();

    controller.startProgramTransmit();
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(sentSincePress(), (std::vector<Bytes>{dataModeOne, transmitOn}));
    EXPECT_EQ(audio.events.size(), eventsBefore) << audio.events.back();
    EXPECT_FALSE(controller.isTransmitConfirmed()) << "not before the radio says it transmits";

    link().push(radioFrame(0x1C, {0x00, 0x01}));
    EXPECT_TRUE(controller.isTransmitConfirmed());
    // Well past the two seconds within which the radio must report transmitting, so the confirmed
    // key has outlived that limit.
    runFor(5s);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);

    from = link().sent.size();
    // Who hears the request end (the rigctl server) must not see a key that still took.
    std::optional<bool> confirmedAtTheEnd;
    // The context object of the connection. It is declared after confirmedAtTheEnd and so
    // destroyed first, which disconnects the lambda before the variable it writes to is gone; the
    // controller belongs to the fixture and lives longer than both.
    QObject watcher;
    QObject::connect(&controller, &RadioController::transmitRequestedChanged, &watcher,
                     [&] { confirmedAtTheEnd = controller.isTransmitConfirmed(); });
    controller.stopTransmit();
    // Also fails when the signal never came, since an empty optional is not equal to false.
    EXPECT_EQ(confirmedAtTheEnd, false);
    EXPECT_EQ(sentSincePress(), (std::vector<Bytes>{transmitOff, dataModeOff}));
    EXPECT_FALSE(controller.isTransmitConfirmed());
    EXPECT_EQ(audio.events.size(), eventsBefore);
}

// A program keying in CW sends the carrier itself, as through rigctld: on either link the key
// goes out alone, with no data mode, no microphone and no audio path, and its release as alone.
class TransmitProgramCW : public TransmitTest,
                          public ::testing::WithParamInterface<ConnectionType> {};

// The same mode makes an operator's press end with modeText; a program's key passes because it
// brings no microphone audio.
TEST_P(TransmitProgramCW, AProgramsKeyInCWSendsTheCarrierAlone) {
    settings.setConnectionType(GetParam());
    connectIn(cw, 0);
    const auto eventsBefore = audio.events.size();
    controller.startProgramTransmit();
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    // The radio reported data mode 0, yet no change to 1 precedes the key, unlike a program's key
    // in USB.
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{transmitOn});
    EXPECT_EQ(audio.events.size(), eventsBefore) << audio.events.back();
    link().push(radioFrame(0x1C, {0x00, 0x01}));
    EXPECT_TRUE(controller.isTransmitConfirmed());
    from = link().sent.size();
    controller.stopTransmit();
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{transmitOff});
}

INSTANTIATE_TEST_SUITE_P(Links, TransmitProgramCW,
                         ::testing::Values(ConnectionType::usb, ConnectionType::network),
                         [](const auto &info) { return std::string(rawValue(info.param)); });

// What the radio answers after the key, for the operator's key and a program's over USB: only
// its report of transmitting confirms the key, and a refusal before that ends it at once.
struct KeyAnswerCase {
    // One answer to a key that has gone out and is not yet confirmed. `sent` lists what the
    // controller sends because of that answer, without the key itself.
    const char *name;
    bool isProgram;
    Bytes answer;
    bool staysRequested;
    bool isConfirmed;
    std::optional<QString> issue;
    std::vector<Bytes> sent;
};

class TransmitKeyAnswer : public TransmitTest,
                          public ::testing::WithParamInterface<KeyAnswerCase> {};

TEST_P(TransmitKeyAnswer, ConfirmsOrEndsTheKey) {
    const auto &param = GetParam();
    connectIn(usb, 0);
    // A program's key over USB goes out within the call, so there is no permission or path to
    // complete as in key().
    if (param.isProgram)
        controller.startProgramTransmit();
    else
        key();
    ASSERT_TRUE(controller.isTransmitRequested());
    // Past the data mode and transmit on commands, so an answer that changes nothing leaves an
    // empty list.
    from = link().sent.size();

    link().push(param.answer);
    EXPECT_EQ(controller.isTransmitRequested(), param.staysRequested);
    EXPECT_EQ(controller.isTransmitConfirmed(), param.isConfirmed);
    EXPECT_EQ(controller.transmitIssue(), param.issue);
    EXPECT_EQ(sentSincePress(), param.sent);
}

// The radio's possible answers. 0xFB accepts a command and 0xFA refuses one; neither names the
// command it belongs to, so the controller has to judge by what it is waiting for.
const Bytes transmitting = radioFrame(0x1C, {0x00, 0x01});
const Bytes receiving = radioFrame(0x1C, {0x00, 0x00});
const Bytes taken = radioFrame(0xFB, {});
const Bytes refused = radioFrame(0xFA, {});

// Acceptance (0xFB) and a report of still receiving both leave the key requested but unconfirmed,
// to be settled by a later report or the two-second limit. A refusal unkeys and restores data mode
// 0. The damaged report starts like a valid one but has a byte too many, and must not confirm the
// key.
INSTANTIATE_TEST_SUITE_P(
    Answers, TransmitKeyAnswer,
    ::testing::Values(
        KeyAnswerCase{"operatorTransmitting", false, transmitting, true, true, std::nullopt, {}},
        KeyAnswerCase{"operatorStillReceiving", false, receiving, true, false, std::nullopt, {}},
        KeyAnswerCase{"operatorCommandTaken", false, taken, true, false, std::nullopt, {}},
        KeyAnswerCase{"operatorRefused",
                      false,
                      refused,
                      false,
                      false,
                      notKeyedText,
                      {transmitOff, dataModeOff}},
        KeyAnswerCase{"programTransmitting", true, transmitting, true, true, std::nullopt, {}},
        KeyAnswerCase{"programStillReceiving", true, receiving, true, false, std::nullopt, {}},
        KeyAnswerCase{"programCommandTaken", true, taken, true, false, std::nullopt, {}},
        KeyAnswerCase{"programRefused",
                      true,
                      refused,
                      false,
                      false,
                      notKeyedText,
                      {transmitOff, dataModeOff}},
        KeyAnswerCase{"programTransmittingReportDamaged",
                      true,
                      radioFrame(0x1C, {0x00, 0x01, 0x01}),
                      true,
                      false,
                      std::nullopt,
                      {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Once the radio transmits, a refusal is another command's: the key stands.
TEST_F(TransmitTest, ARefusalAfterTheRadioTransmitsLeavesTheKey) {
    connectIn(usb, 0);
    controller.startProgramTransmit();
    link().push(transmitting);
    from = link().sent.size();
    // The same frame ended the key in the cases above; here the confirmation that came first makes
    // the difference.
    link().push(refused);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_TRUE(controller.isTransmitConfirmed());
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{});
}

// A refusal that comes while the microphone path is still starting is no answer to a key.
TEST_F(TransmitTest, ARefusalBeforeTheKeyWentOutLeavesTheStart) {
    connectIn(usb, 0);
    controller.startTransmit();
    audio.answerPermission(true);
    // The data mode command is out by now and the transmit on is not, so ending the start here
    // would mistake a refusal of something else for one of the key.
    link().push(refused);
    EXPECT_TRUE(controller.isTransmitRequested());
    audio.completeTransmit();
    EXPECT_EQ(sentSincePress(), (std::vector<Bytes>{dataModeOne, transmitOn}));
}

// Reports of receiving do not end the key early: up to the last millisecond the request stands and
// nothing is sent, and at exactly two seconds the watchdog unkeys.
TEST_F(TransmitTest, ARadioThatDoesNotReportTransmittingIsUnkeyedAfterTwoSeconds) {
    connectIn(usb, 0);
    key();
    from = link().sent.size();
    // Out of band: the radio keeps answering the transmit poll with "receive".
    runFor(2s - 1ms, false);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{});
    clock.advance(1ms);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), notKeyedText);
    EXPECT_EQ(sentSincePress(), (std::vector<Bytes>{transmitOff, dataModeOff}));
    EXPECT_TRUE(audio.live("transmit").empty());
}

TEST_F(TransmitTest, TransmitEndsAfterThreeMinutes) {
    connectIn(usb, 0);
    key();
    from = link().sent.size();
    // The reports of transmitting get the key past the two-second check, leaving the three-minute
    // limit as the one that can end it.
    runFor(180s - 1ms);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{});
    clock.advance(1ms);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), timeLimitText);
    EXPECT_EQ(sentSincePress(), (std::vector<Bytes>{transmitOff, dataModeOff}));
    EXPECT_EQ(clock.nextDeadline().has_value(), true); // the poll loop runs on
}

// A program keying in a loop chattered the transmit relay five times a second: a key within
// the relay's rest after an unkey waits for the rest's end.
struct RestCase {
    // Both times count from the unkey. The key is expected at the later of the press and the end
    // of the rest.
    const char *name;
    Duration pressedAfterUnkey;
    Duration keyedAfterUnkey;
};

class TransmitRestTest : public TransmitTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(TransmitRestTest, AKeyAfterAnUnkeyWaitsForTheRelaysRest) {
    // Data mode 1 is already on, so no data mode command accompanies the keys.
    connectIn(usb, 1);
    key();
    controller.stopTransmit();
    const auto unkeyedAt = clock.now();
    runFor(GetParam().pressedAfterUnkey, false);
    // The transmit poll uses the same command and first byte, so a key is recognised by its full
    // payload, 0x00 0x01.
    const auto keyings = [&] {
        std::vector<MonotonicTime> times;
        for (const auto &sent : link().sentWith(0x1C, 0x00))
            if (sent.frame.payload == Bytes{0x00, 0x01})
                times.push_back(sent.at);
        return times;
    };
    key();
    // The press counts at once, even while the key itself is held back.
    EXPECT_TRUE(controller.isTransmitRequested());
    const auto wait = GetParam().keyedAfterUnkey - GetParam().pressedAfterUnkey;
    // Pressed 1 ms before the end, the wait is 1 ms: one key is on record after 1 ms - 1 ns, and
    // the second comes with the last nanosecond. For the two later presses the wait is zero and
    // key() itself has sent it.
    if (wait > Duration::zero()) {
        runFor(wait - 1ns);
        EXPECT_EQ(keyings().size(), 1U);
        runFor(1ns);
    }
    ASSERT_EQ(keyings().size(), 2U);
    EXPECT_EQ(keyings().back(), unkeyedAt + GetParam().keyedAfterUnkey);
    EXPECT_TRUE(controller.state().isTransmitting);

    // The watchdog counts from the key that went out, not from the press.
    runFor(TransmitControl::transmitLimit - 1ns);
    EXPECT_TRUE(controller.isTransmitRequested());
    runFor(1ns);
    EXPECT_FALSE(controller.isTransmitRequested());
}

// The first two presses fall within the rest and are moved to its end. One exactly at the end is
// not delayed, nor is one at 2 s, which shows that the rest does not add to a later press.
INSTANTIATE_TEST_SUITE_P(
    Rest, TransmitRestTest,
    ::testing::Values(RestCase{"PressedAtOnce", 0ms, TransmitControl::rekeyPause},
                      RestCase{"PressedJustBeforeTheEnd", TransmitControl::rekeyPause - 1ms,
                               TransmitControl::rekeyPause},
                      RestCase{"PressedAtTheEnd", TransmitControl::rekeyPause,
                               TransmitControl::rekeyPause},
                      RestCase{"PressedLater", 2s, 2s}),
    [](const auto &info) { return std::string(info.param.name); });

// The second press falls within the rest and is released before its end. The mark is set after
// that release, so the list shows whether the held-back key still goes out once the rest is over.
TEST_F(TransmitTest, AReleaseDuringTheRelaysRestSendsNoKey) {
    connectIn(usb, 1);
    key();
    controller.stopTransmit();
    runFor(100ms, false);
    key();
    runFor(100ms, false);
    controller.stopTransmit();
    from = link().sent.size();
    runFor(2s, false);
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{});
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
}

// A program sending "T 1" once a second transmitted indefinitely, with a short gap each time the
// limit ended its key: the end of a key by the watchdog stands until someone unkeys.
TEST_F(TransmitTest, AKeyEndedByTheWatchdogAwaitsAnUnkey) {
    connectIn(usb, 0);
    EXPECT_FALSE(controller.awaitsTransmitRelease());
    key();
    runFor(180s);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_TRUE(controller.awaitsTransmitRelease());
    EXPECT_EQ(controller.transmitIssue(), timeLimitText);

    from = link().sent.size();
    // With nothing keyed, the release does no more than clear the wait for an unkey.
    controller.stopTransmit();
    EXPECT_FALSE(controller.awaitsTransmitRelease());
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{}) << "nothing keyed, nothing to send";
    EXPECT_EQ(controller.transmitIssue(), timeLimitText) << "the message stays until dismissed";
}

TEST_F(TransmitTest, TheOperatorsOwnPressNeedsNoUnkeyAfterTheWatchdog) {
    connectIn(usb, 0);
    key();
    // Ends exactly at the two-second limit, so the watchdog has already unkeyed when the next line
    // runs.
    runFor(2s, false); // the radio never went into transmit
    EXPECT_EQ(controller.transmitIssue(), notKeyedText);
    EXPECT_TRUE(controller.awaitsTransmitRelease());
    // The press itself clears the wait, with no stopTransmit in between.
    key();
    EXPECT_FALSE(controller.awaitsTransmitRelease());
    EXPECT_TRUE(controller.isTransmitRequested());
}

TEST_F(TransmitTest, ANewConnectionOwesNoUnkey) {
    connectIn(usb, 0);
    key();
    runFor(180s);
    ASSERT_TRUE(controller.awaitsTransmitRelease());
    // The wait for an unkey belongs to the connection and must not carry over and block a key on
    // the next one.
    controller.disconnect();
    EXPECT_FALSE(controller.awaitsTransmitRelease());
}

TEST_F(TransmitTest, AReleasedTransmitStartsNoWatchdog) {
    connectIn(usb, 0);
    key();
    controller.stopTransmit();
    from = link().sent.size();
    // Longer than both limits, two seconds and three minutes, so a timer left over from the key
    // would show up as a message or a second transmit off.
    runFor(200s, false);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{});
}

TEST_F(TransmitTest, AReleaseWhileThePermissionIsAskedCancelsTheStartQuietly) {
    connectIn(usb, 0);
    controller.startTransmit();
    controller.stopTransmit();
    // The grant arrives for a start that has been given up: no path is built, and one transmit off
    // covers the release and the late answer together.
    audio.answerPermission(true);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{transmitOff});
    EXPECT_TRUE(audio.transmits.empty());
}

TEST_F(TransmitTest, ARefusalAfterTheReleaseStillSaysWhy) {
    connectIn(usb, 0);
    controller.startTransmit();
    controller.stopTransmit();
    // The release does not hide the reason: the operator still learns that the microphone is off,
    // but no second transmit off follows.
    audio.answerPermission(false);
    EXPECT_EQ(controller.transmitIssue(), microphoneText);
    EXPECT_EQ(sentSincePress(), std::vector<Bytes>{transmitOff});
}

TEST_F(TransmitTest, AReleaseWhileTheMicrophonePathStartsDiscardsIt) {
    connectIn(usb, 0);
    controller.startTransmit();
    audio.answerPermission(true);
    controller.stopTransmit();
    // The path finishes starting after the release. It is created, which the count of one below
    // proves, and then stopped instead of keying the radio.
    audio.completeTransmit();
    // The data mode had already changed when the release came, so it is restored although the
    // radio was never keyed.
    EXPECT_EQ(sentSincePress(), (std::vector<Bytes>{dataModeOne, transmitOff, dataModeOff}));
    EXPECT_TRUE(audio.live("transmit").empty());
    EXPECT_EQ(std::count_if(audio.objects.begin(), audio.objects.end(),
                            [](const auto &object) { return object->kind == "transmit"; }),
              1);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
}

// Pressed, released and pressed again before the first permission answer: one start, one path.
TEST_F(TransmitTest, ASecondPressWhileTheFirstIsUnderWayBuildsOnePath) {
    connectIn(usb, 0);
    controller.startTransmit();
    controller.stopTransmit();
    controller.startTransmit();
    // Each press asked for the permission, so two answers are due; together they may build one
    // path.
    audio.answerPermission(true);
    audio.answerPermission(true);
    ASSERT_EQ(audio.transmits.size(), 1U);
    audio.completeTransmit();
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(audio.live("transmit").size(), 1U);
}

TEST_F(TransmitTest, ADisconnectWhileKeyedUnkeysAndRestoresTheDataModeBeforeClosing) {
    connectIn(usb, 0);
    key();
    from = link().sent.size();
    std::vector<Bytes> sentBeforeClose;
    std::vector<std::string> audioBeforeClose;
    // Each status change before the link closes overwrites the copies, so they hold the last state
    // seen while commands could still be sent.
    QObject::connect(&controller, &RadioController::statusChanged, [&] {
        if (link().closes == 0) {
            sentBeforeClose = sentSincePress();
            audioBeforeClose = audio.events;
        }
    });
    controller.disconnect();
    EXPECT_EQ(sentBeforeClose, (std::vector<Bytes>{transmitOff, dataModeOff}));
    // The microphone path is the last thing stopped on the audio side before the link closes.
    EXPECT_EQ(audioBeforeClose.back(), "stop transmit ");
    EXPECT_EQ(link().closes, 1);
    EXPECT_FALSE(controller.isTransmitRequested());
}

TEST_F(TransmitTest, ALostLinkWhileKeyedStopsTheMicrophone) {
    connectIn(usb, 0);
    key();
    // The link ends by itself, so no unkey can be sent; the request and the microphone must be
    // dropped without it.
    link().end();
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_TRUE(audio.live("transmit").empty());
    // Past both limits again: a watchdog that outlived the link would leave a message here.
    runFor(200s, false);
    EXPECT_EQ(controller.transmitIssue(), std::nullopt);
}

TEST_F(TransmitTest, TransmitNeedsAConnection) {
    controller.startTransmit();
    EXPECT_FALSE(controller.isTransmitRequested());
    // The connection is checked before the permission, so a press while disconnected does not ask
    // for the microphone.
    EXPECT_TRUE(audio.permissions.empty());
}

} // namespace
} // namespace orvane::testing
