// The frame handler, the suppression of stale replies and the poll loop, in virtual time.

#include "SessionFixture.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace orvane::testing {
namespace {

// The frequency travels as packed decimal, lowest digits first: 00 40 07 14 00 read from the last
// byte is 00 14 07 40 00, so 14,074,000 Hz.
const Bytes frequencyReply14074 = radioFrame(0x03, {0x00, 0x40, 0x07, 0x14, 0x00});

TEST_F(SessionTest, AReplyUpdatesTheStateAndNotifiesOnlyOnAChange) {
    auto &radio = connectAndOpen();
    QSignalSpy stateChanges(&controller, &RadioController::stateChanged);
    radio.push(frequencyReply14074);
    EXPECT_EQ(controller.state().frequency, 14'074'000);
    EXPECT_EQ(stateChanges.count(), 1);
    // The same value again must not signal, so the count stays at the one from the first push.
    radio.push(frequencyReply14074);
    EXPECT_EQ(stateChanges.count(), 1);
}

// A view bound to one field repaints for that field alone: an S-meter reply, 25 times a second,
// must not redraw the frequency display or any other control.
TEST_F(SessionTest, ASMeterReplyNotifiesTheSMeterAndNothingElse) {
    auto &radio = connectAndOpen();
    std::vector<std::unique_ptr<QSignalSpy>> others;
    const QMetaObject &meta = RadioController::staticMetaObject;
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index) {
        const QMetaMethod method = meta.method(index);
        if (method.methodType() == QMetaMethod::Signal && method.name() != "stateChanged")
            others.push_back(std::make_unique<QSignalSpy>(&controller, method));
    }
    QSignalSpy stateChanges(&controller, &RadioController::stateChanged);

    radio.push(radioFrame(0x15, {0x02, 0x01, 0x20}));
    ASSERT_EQ(stateChanges.count(), 1);
    EXPECT_EQ(stateChanges.at(0).at(0).value<RadioStateFields>(),
              RadioStateFields{RadioStateField::sMeter});
    for (const auto &spy : others)
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();

    radio.push(radioFrame(0x04, {0x01, 0x02}));
    ASSERT_EQ(stateChanges.count(), 2);
    EXPECT_EQ(stateChanges.at(1).at(0).value<RadioStateFields>(),
              (RadioStateFields{RadioStateField::modeCode, RadioStateField::filter}))
        << "one reply that sets two fields notifies once, naming both";
}

TEST_F(SessionTest, FramesSplitAcrossChunksAndSeveralInOneChunkAllArrive) {
    auto &radio = connectAndOpen();
    Bytes both = frequencyReply14074;
    const Bytes mode = radioFrame(0x04, {0x01, 0x02}); // USB, filter 2
    both.insert(both.end(), mode.begin(), mode.end());
    // The frequency frame has 11 bytes, 5 of payload and 6 around it, so a cut after 7 falls
    // inside the payload, behind 00 40. The second chunk brings its last 4 bytes and the whole
    // 8-byte mode frame, so the receiver has to join one frame and separate two.
    radio.push(Bytes(both.begin(), both.begin() + 7));
    EXPECT_EQ(controller.state().frequency, std::nullopt);
    radio.push(Bytes(both.begin() + 7, both.end()));
    EXPECT_EQ(controller.state().frequency, 14'074'000);
    EXPECT_EQ(controller.state().modeCode, 0x01);
    EXPECT_EQ(controller.state().filter, 2);
}

// Which frames count as a sign of life: pushed 4.9 s after opening, an accepted frame keeps the
// connection past 5.12 s, where a silent one fails.
struct FrameCase {
    const char *name;
    Bytes frame;
    bool answersUs; ///< keeps the connection alive past the silence limit
    // The frequency the state must hold after the frame; empty when the frame carries none or has
    // to be ignored.
    std::optional<std::int64_t> frequency;
};

class FrameFilter : public SessionTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameFilter, TakesRepliesAndReportsButOnlyAnswersToUsShowTheRadioHearsUs) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    clock.advanceTo(openedAt + 4900ms);
    radio.push(GetParam().frame);
    EXPECT_EQ(controller.state().frequency, GetParam().frequency);
    clock.advanceTo(openedAt + 5120ms);
    EXPECT_EQ(controller.status().isConnected(), GetParam().answersUs);
}

INSTANTIATE_TEST_SUITE_P(
    SessionTest, FrameFilter,
    ::testing::Values(
        FrameCase{"reply", frequencyReply14074, true, 14'074'000},
        FrameCase{"transceiveReport", radioFrame(0x00, {0x00, 0x40, 0x07, 0x14, 0x00}, 0x94, 0x00),
                  false, 14'074'000},
        FrameCase{"scopeWaveform", radioFrame(0x27, {0x00, 0x00, 0x01, 0x01}), false, std::nullopt},
        FrameCase{"scopeSettingAnswer", radioFrame(0x27, {0x11, 0x01}), true, std::nullopt},
        FrameCase{"acknowledgement", radioFrame(0xFB, {}), true, std::nullopt},
        FrameCase{"tooShortReply", radioFrame(0x14, {0x0A, 0x01}), true, std::nullopt},
        FrameCase{"unknownCommand", radioFrame(0x7E, {0x01}), true, std::nullopt},
        FrameCase{"ourEcho", Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x03, 0xFD}, false, std::nullopt},
        FrameCase{"forAnotherController",
                  radioFrame(0x03, {0x00, 0x40, 0x07, 0x14, 0x00}, 0x88, 0x94), false,
                  std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A reply for a field the operator changed is dropped for exactly one second.
struct SuppressionCase {
    const char *name;
    std::function<void(RadioController &)> set;
    Bytes reply;
    Duration replyAfter;
    RadioStateField field;
    std::int64_t expected;
};

// Maps just the fields the cases below use. Another field gives an empty value, which never equals
// an expected number, so a case for a new field fails until it is added here.
std::optional<std::int64_t> fieldValue(const RadioState &state, RadioStateField field) {
    switch (field) {
    case RadioStateField::frequency:
        return state.frequency;
    case RadioStateField::attenuator:
        return state.attenuator;
    default:
        return std::nullopt;
    }
}

class Suppression : public SessionTest, public ::testing::WithParamInterface<SuppressionCase> {};

TEST_P(Suppression, DropsRepliesForOneSecondAfterASet) {
    auto &radio = connectAndOpen();
    const auto setAt = clock.now();
    GetParam().set(controller);
    // Time runs from the set, not from opening. Polls go out meanwhile but stay unanswered, so the
    // reply pushed next is the only one that can overwrite the value.
    clock.advanceTo(setAt + GetParam().replyAfter);
    radio.push(GetParam().reply);
    EXPECT_EQ(fieldValue(controller.state(), GetParam().field), GetParam().expected);
}

const Bytes frequencyReply7050 = radioFrame(0x03, {0x00, 0x00, 0x05, 0x07, 0x00});
const auto setFrequency7100 = [](RadioController &c) { c.setFrequency(7'100'000); };
const auto setAttenuator20 = [](RadioController &c) { c.setAttenuator(20); };
const Bytes attenuatorReply0 = radioFrame(0x11, {0x00});

// The window is half open. With 7,100,000 set, the reply of 7,050,000 is dropped at 1 s less 1 ns
// and the set value stays; at exactly 1 s the reply is applied. The attenuator cases show the same
// rule on a second field, well inside and well past the limit.
INSTANTIATE_TEST_SUITE_P(
    SessionTest, Suppression,
    ::testing::Values(SuppressionCase{"frequencyAfter999ms", setFrequency7100, frequencyReply7050,
                                      999ms, RadioStateField::frequency, 7'100'000},
                      SuppressionCase{"frequencyJustBeforeOneSecond", setFrequency7100,
                                      frequencyReply7050, 1s - 1ns, RadioStateField::frequency,
                                      7'100'000},
                      SuppressionCase{"frequencyAtOneSecond", setFrequency7100, frequencyReply7050,
                                      1s, RadioStateField::frequency, 7'050'000},
                      SuppressionCase{"attenuatorAfter300ms", setAttenuator20, attenuatorReply0,
                                      300ms, RadioStateField::attenuator, 20},
                      SuppressionCase{"attenuatorAfter1200ms", setAttenuator20, attenuatorReply0,
                                      1200ms, RadioStateField::attenuator, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SessionTest, SuppressionIsPerField) {
    auto &radio = connectAndOpen();
    controller.setAttenuator(20);
    // The clock has not moved since the attenuator was set, so this falls within its window and
    // still has to be applied.
    radio.push(frequencyReply14074);
    EXPECT_EQ(controller.state().frequency, 14'074'000);
}

/// The poll requests sent (scope commands left out), as command and payload.
std::vector<Bytes> pollRequests(const ScriptedLink &radio) {
    std::vector<Bytes> requests;
    for (const auto &item : radio.sent) {
        // Only scope commands are skipped. A test that also sets something would find those
        // commands in the list, which would shift the positions the tests below count on.
        if (item.frame.command == 0x27)
            continue;
        Bytes request{item.frame.command};
        request.insert(request.end(), item.frame.payload.begin(), item.frame.payload.end());
        requests.push_back(request);
    }
    return requests;
}

TEST_F(SessionTest, AReceivingCycleSendsSixRequests40msApart) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    clock.advanceTo(openedAt + 239ms);
    EXPECT_EQ(pollRequests(radio),
              (std::vector<Bytes>{
                  {0x03}, {0x1C, 0x00}, {0x15, 0x02}, {0x04}, {0x14, 0x0A}, {0x1A, 0x03}}));
    std::vector<Duration> times;
    for (const auto &item : radio.sent) {
        if (item.frame.command != 0x27)
            times.push_back(item.at - openedAt);
    }
    EXPECT_EQ(times, (std::vector<Duration>{0ms, 40ms, 80ms, 120ms, 160ms, 200ms}));
    clock.advanceTo(openedAt + 240ms);
    EXPECT_EQ(pollRequests(radio).back(), Bytes{0x03}); // the next cycle begins
}

/// The slow settings (the last three requests of each receiving cycle) in the cycles that
/// begin in [from, to) after `openedAt`.
std::vector<Bytes> slowRequests(const ScriptedLink &radio, MonotonicTime openedAt, Duration from,
                                Duration to) {
    std::vector<Bytes> slow;
    std::size_t inCycle = 0;
    for (const auto &item : radio.sent) {
        if (item.frame.command == 0x27)
            continue;
        const auto at = item.at - openedAt;
        Bytes request{item.frame.command};
        request.insert(request.end(), item.frame.payload.begin(), item.frame.payload.end());
        if (request == Bytes{0x03})
            inCycle = 0;
        if (inCycle++ >= 3 && at >= from && at < to)
            slow.push_back(request);
    }
    return slow;
}

// A round asks for every setting once, the main controls' first, and then starts again from the
// first, with the front panel's settings of what the radio now reports: the microphone's in a
// voice mode, a switch's level once it is on.
TEST_F(SessionTest, ARoundAsksForEverySlowSettingOnceThenStartsAgain) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    const std::vector<Bytes> mainControls = {{0x04},       {0x14, 0x0A}, {0x1A, 0x03}, {0x1A, 0x06},
                                             {0x16, 0x02}, {0x11},       {0x16, 0x12}, {0x14, 0x01},
                                             {0x14, 0x02}, {0x0F}};
    const std::vector<Bytes> receiver = {{0x14, 0x03}, {0x16, 0x22}, {0x16, 0x40}, {0x16, 0x41},
                                         {0x16, 0x48}, {0x14, 0x07}, {0x14, 0x08}};
    // The mode is not known yet, so neither the CW nor the microphone's settings are asked.
    auto first = mainControls;
    first.insert(first.end(), receiver.begin(), receiver.end());
    first.push_back({0x1C, 0x01}); // the IC-7300's tuner
    clock.advanceTo(openedAt + 6 * 240ms - 1ns);
    EXPECT_EQ(slowRequests(radio, openedAt, 0ms, 6 * 240ms), first);

    radio.push(radioFrame(0x04, {0x01, 0x01})); // USB
    radio.push(radioFrame(0x16, {0x22, 0x01})); // the noise blanker on
    clock.advanceTo(openedAt + 14 * 240ms - 1ns);
    auto second = mainControls;
    second.insert(second.end(), receiver.begin(), receiver.end());
    second.insert(second.end(),
                  {{0x14, 0x12}, {0x14, 0x0B}, {0x16, 0x44}, {0x16, 0x46}, {0x1C, 0x01}});
    // The round's last setting shares its cycle with the start of the next round.
    second.insert(second.end(), {{0x04}, {0x14, 0x0A}});
    EXPECT_EQ(slowRequests(radio, openedAt, 6 * 240ms, 14 * 240ms), second);
}

TEST_F(SessionTest, ATransmittingCycleAsksForTheThreeTransmitMetersAndOneSlowSetting) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x1C, {0x00, 0x01})); // the radio reports transmitting
    ASSERT_TRUE(controller.state().isTransmitting);
    clock.advanceTo(openedAt + 240ms + 240ms - 1ns);
    auto requests = pollRequests(radio);
    ASSERT_EQ(requests.size(), 12U);
    EXPECT_EQ(std::vector<Bytes>(requests.begin() + 6, requests.end()),
              (std::vector<Bytes>{
                  {0x03}, {0x1C, 0x00}, {0x15, 0x11}, {0x15, 0x12}, {0x15, 0x13}, {0x1A, 0x06}}));

    radio.push(radioFrame(0x1C, {0x00, 0x00})); // back to receive
    clock.advanceTo(openedAt + 240ms + 240ms + 240ms - 1ns);
    requests = pollRequests(radio);
    ASSERT_EQ(requests.size(), 18U);
    EXPECT_EQ(std::vector<Bytes>(requests.begin() + 12, requests.end()),
              (std::vector<Bytes>{
                  {0x03}, {0x1C, 0x00}, {0x15, 0x02}, {0x16, 0x02}, {0x11}, {0x16, 0x12}}));
}

TEST_F(SessionTest, PollingStopsWithTheConnection) {
    auto &radio = connectAndOpen();
    // Stops in the middle of a cycle, with the request for 120 ms still due, so disconnecting has
    // to cancel that one too.
    clock.advance(100ms);
    controller.disconnect();
    // Counted after the disconnect, so that frames sent by the disconnect itself do not matter.
    // The 2 s that follow would hold more than twelve cycles.
    const auto sent = radio.sent.size();
    clock.advance(2s);
    EXPECT_EQ(radio.sent.size(), sent);
    EXPECT_EQ(clock.nextDeadline(), std::nullopt); // no timer left running
}

} // namespace
} // namespace orvane::testing
