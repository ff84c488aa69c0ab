// The setters: their frames, the 50 ms coalescing, the local update and the tuning helpers.

#include "SessionFixture.h"
#include "support/CaseName.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

TEST_F(SessionTest, FiveFrequencySetsWithin50msSendTheFirstAtOnceAndTheLastAtTheWindowsEnd) {
    auto &radio = connectAndOpen();
    const auto firstAt = clock.now();
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            clock.advance(10ms);
        controller.setFrequency(14'074'000 + i * 100);
        if (i == 0) {
            EXPECT_EQ(radio.sentWith(0x05).size(), 1U) << "a single change waits for nothing";
        }
    }
    EXPECT_EQ(controller.state().frequency, 14'074'400); // the display follows at once
    clock.advanceTo(firstAt + 50ms - 1ns);
    EXPECT_EQ(radio.sentWith(0x05).size(), 1U);
    clock.advanceTo(firstAt + 50ms);
    const auto sent = radio.sentWith(0x05);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].bytes,
              (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x05, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}));
    EXPECT_EQ(sent[1].bytes,
              (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x05, 0x00, 0x44, 0x07, 0x14, 0x00, 0xFD}));

    // A set right after the window's tail waits for a window of its own.
    controller.setFrequency(7'000'000);
    EXPECT_EQ(radio.sentWith(0x05).size(), 2U);
    clock.advance(50ms);
    EXPECT_EQ(radio.sentWith(0x05).size(), 3U);
}

TEST_F(SessionTest, LevelsWithDifferentKeysAreSentTogetherAndTheSameKeyCoalesces) {
    auto &radio = connectAndOpen();
    controller.setLevel(RadioLevel::afGain, 100);
    controller.setLevel(RadioLevel::rfGain, 200);
    controller.setLevel(RadioLevel::afGain, 64);
    controller.setLevel(RadioLevel::afGain, 128);
    clock.advance(50ms);
    EXPECT_EQ(payloads(radio.sentWith(0x14, 0x01)),
              (std::vector<Bytes>{{0x01, 0x01, 0x00}, {0x01, 0x01, 0x28}}));
    EXPECT_EQ(payloads(radio.sentWith(0x14, 0x02)), (std::vector<Bytes>{{0x02, 0x02, 0x00}}));
}

TEST_F(SessionTest, ADisconnectWithin50msSendsNothingThatWaits) {
    auto &radio = connectAndOpen();
    controller.setFrequency(7'100'000);
    clock.advance(10ms);
    controller.setFrequency(7'200'000);
    clock.advance(39ms);
    controller.disconnect();
    clock.advance(1s);
    EXPECT_EQ(payloads(radio.sentWith(0x05)), (std::vector<Bytes>{{0x00, 0x00, 0x10, 0x07, 0x00}}));
}

// Each setter's frame and what it sets locally. Mode USB with filter 2 is known beforehand.
struct SetterCase {
    const char *name;
    std::function<void(RadioController &)> set;
    Bytes sent; // command and payload
    RadioStateField field;
    std::int64_t localValue;
};

std::int64_t valueOf(const RadioState &state, RadioStateField field) {
    switch (field) {
    case RadioStateField::frequency:
        return state.frequency.value_or(-1);
    case RadioStateField::modeCode:
        return state.modeCode ? *state.modeCode : -1;
    case RadioStateField::filter:
        return state.filter.value_or(-1);
    case RadioStateField::filterWidthIndex:
        return state.filterWidthIndex.value_or(-1);
    case RadioStateField::dataMode:
        return state.dataMode.value_or(-1);
    case RadioStateField::powerLevel:
        return state.powerLevel.value_or(-1);
    case RadioStateField::preamp:
        return state.preamp.value_or(-1);
    case RadioStateField::attenuator:
        return state.attenuator.value_or(-1);
    case RadioStateField::agc:
        return state.agc.value_or(-1);
    case RadioStateField::afGain:
        return state.afGain.value_or(-1);
    case RadioStateField::rfGain:
        return state.rfGain.value_or(-1);
    default:
        return -1;
    }
}

class Setter : public SessionTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(Setter, SendsItsFrameAndSetsItsFieldLocally) {
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x04, {0x01, 0x02}));
    const auto before = radio.sent.size();
    GetParam().set(controller);
    EXPECT_EQ(valueOf(controller.state(), GetParam().field), GetParam().localValue);
    clock.advance(50ms); // coalesced setters have sent by now
    EXPECT_EQ(commandsSent(radio, before), std::vector<Bytes>{GetParam().sent});
}

INSTANTIATE_TEST_SUITE_P(
    SessionTest, Setter,
    ::testing::Values(
        SetterCase{"frequency",
                   [](auto &c) { c.setFrequency(14'074'000); },
                   {0x05, 0x00, 0x40, 0x07, 0x14, 0x00},
                   RadioStateField::frequency,
                   14'074'000},
        SetterCase{"frequencyBelowTheLowest",
                   [](auto &c) { c.setFrequency(10'000); },
                   {0x05, 0x00, 0x00, 0x03, 0x00, 0x00},
                   RadioStateField::frequency,
                   30'000},
        SetterCase{"frequencyAboveTheModel",
                   [](auto &c) { c.setFrequency(100'000'000); },
                   {0x05, 0x00, 0x00, 0x80, 0x74, 0x00},
                   RadioStateField::frequency,
                   74'800'000},
        SetterCase{"modeKeepsTheFilter",
                   [](auto &c) { c.setMode(OperatingMode::lsb); },
                   {0x06, 0x00, 0x02},
                   RadioStateField::modeCode,
                   0x00},
        SetterCase{"filter",
                   [](auto &c) { c.setFilter(3); },
                   {0x06, 0x01, 0x03},
                   RadioStateField::filter,
                   3},
        SetterCase{"filterWidth",
                   [](auto &c) { c.setFilterWidth(31); },
                   {0x1A, 0x03, 0x31},
                   RadioStateField::filterWidthIndex,
                   31},
        SetterCase{"dataModeOn",
                   [](auto &c) { c.setDataMode(1); },
                   {0x1A, 0x06, 0x01, 0x02},
                   RadioStateField::dataMode,
                   1},
        SetterCase{"dataModeOffSendsFilterZero",
                   [](auto &c) { c.setDataMode(0); },
                   {0x1A, 0x06, 0x00, 0x00},
                   RadioStateField::dataMode,
                   0},
        SetterCase{"afGain",
                   [](auto &c) { c.setLevel(RadioLevel::afGain, 128); },
                   {0x14, 0x01, 0x01, 0x28},
                   RadioStateField::afGain,
                   128},
        SetterCase{"levelAboveRange",
                   [](auto &c) { c.setLevel(RadioLevel::rfGain, 300); },
                   {0x14, 0x02, 0x02, 0x55},
                   RadioStateField::rfGain,
                   255},
        SetterCase{"levelBelowRange",
                   [](auto &c) { c.setLevel(RadioLevel::powerLevel, -4); },
                   {0x14, 0x0A, 0x00, 0x00},
                   RadioStateField::powerLevel,
                   0},
        SetterCase{"preamp",
                   [](auto &c) { c.setPreamp(2); },
                   {0x16, 0x02, 0x02},
                   RadioStateField::preamp,
                   2},
        SetterCase{
            "agc", [](auto &c) { c.setAGC(3); }, {0x16, 0x12, 0x03}, RadioStateField::agc, 3},
        SetterCase{"attenuator20dB",
                   [](auto &c) { c.setAttenuator(20); },
                   {0x11, 0x20},
                   RadioStateField::attenuator,
                   20},
        SetterCase{"attenuator6dB",
                   [](auto &c) { c.setAttenuator(6); },
                   {0x11, 0x06},
                   RadioStateField::attenuator,
                   6}),
    [](const auto &info) { return std::string(info.param.name); });

// A program alternating two modes sent 22,000 mode commands a second and starved the poll loop:
// paced, each setting reaches the radio at most once per window, as its latest value.
struct PacedCase {
    const char *name;
    std::function<void(RadioController &, int)> set;
    Bytes last; // command and payload of the last change
};

class PacedSetter : public SessionTest, public ::testing::WithParamInterface<PacedCase> {};

TEST_P(PacedSetter, AFloodReachesTheRadioAtMostOncePerWindowEndingOnItsLatest) {
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x04, {0x01, 0x02}));
    const auto from = radio.sent.size();
    const auto start = clock.now();
    for (int i = 0; i < 2'000; ++i) {
        clock.advanceTo(start + i * 500us); // 2,000 a second for one second
        GetParam().set(controller, i);
    }
    clock.advance(CommandQueue::flushDelay);
    const auto sent = commandsSent(radio, from);
    EXPECT_LE(sent.size(), 21U);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), GetParam().last);
    std::size_t polls = 0;
    for (auto i = from; i < radio.sent.size(); ++i)
        polls += isPollOrScope(radio.sent[i].frame);
    EXPECT_GE(polls, 25U) << "the poll loop keeps its pace, one request per 40 ms";
}

INSTANTIATE_TEST_SUITE_P(
    SessionTest, PacedSetter,
    ::testing::Values(
        PacedCase{"mode",
                  [](auto &c, int i) {
                      c.setMode(i % 2 ? OperatingMode::lsb : OperatingMode::usb,
                                CommandPace::coalesced);
                  },
                  {0x06, 0x00, 0x02}},
        PacedCase{"dataMode",
                  [](auto &c, int i) { c.setDataMode(i % 2, CommandPace::coalesced); },
                  {0x1A, 0x06, 0x01, 0x02}},
        PacedCase{"preamp",
                  [](auto &c, int i) { c.setPreamp(i % 3, CommandPace::coalesced); },
                  {0x16, 0x02, 0x01}},
        PacedCase{"attenuator",
                  [](auto &c, int i) { c.setAttenuator(i % 2 ? 20 : 0, CommandPace::coalesced); },
                  {0x11, 0x20}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SessionTest, TheIC705TunesUpTo470MHz) {
    settings.setRigModel(RadioModel::ic705);
    connectAndOpen();
    controller.setFrequency(500'000'000);
    EXPECT_EQ(controller.state().frequency, 470'000'000);
}

TEST_F(SessionTest, ModeWithUnknownFilterSendsFilterOne) {
    auto &radio = connectAndOpen();
    controller.setMode(OperatingMode::usb);
    EXPECT_EQ(payloads(radio.sentWith(0x06)), (std::vector<Bytes>{{0x01, 0x01}}));
}

TEST_F(SessionTest, AModeWithoutComputerAudioTurnsDataModeOffOnlyLocally) {
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x04, {0x01, 0x01}));
    radio.push(radioFrame(0x1A, {0x06, 0x01, 0x01})); // USB-D1
    ASSERT_EQ(controller.state().dataMode, 1);
    controller.setMode(OperatingMode::cw);
    EXPECT_EQ(controller.state().dataMode, 0);
    clock.advance(50ms);
    EXPECT_EQ(commandsSent(radio), (std::vector<Bytes>{{0x06, 0x03, 0x01}}));
}

TEST_F(SessionTest, FilterBeforeTheModeIsKnownDoesNothing) {
    auto &radio = connectAndOpen();
    controller.setFilter(2);
    EXPECT_TRUE(radio.sentWith(0x06).empty());
    EXPECT_EQ(controller.state().filter, std::nullopt);
}

TEST_F(SessionTest, SettersDoNothingUnlessConnected) {
    const auto tryAll = [this] {
        controller.setFrequency(7'000'000);
        controller.setMode(OperatingMode::usb);
        controller.setFilter(1);
        controller.setFilterWidth(10);
        controller.setDataMode(1);
        controller.setLevel(RadioLevel::afGain, 10);
        controller.setPreamp(1);
        controller.setAGC(1);
        controller.setAttenuator(20);
        controller.setScopeSpan(25'000);
        controller.setScopeCentered(true);
        clock.advance(50ms);
    };
    tryAll(); // disconnected, no transport
    controller.connect(settings);
    tryAll(); // connecting
    EXPECT_TRUE(link().sent.empty());
    link().completeOpen(OpenResult::failed(TransportError::timeout("x")));
    tryAll(); // failed
    EXPECT_TRUE(link().sent.empty());
    EXPECT_EQ(controller.state(), RadioState{});
}

// The radio must be on the band before it switches the sideband, and neither waits.
TEST_F(SessionTest, BandTuningSendsTheCentreAndThenTheModeAtOnce) {
    auto &radio = connectAndOpen();
    const AmateurBand twenty{"20 m", {14'000'000, 14'350'000}};
    const AmateurBand forty{"40 m", {7'000'000, 7'300'000}};
    const auto from = radio.sent.size();
    controller.tune(twenty);
    EXPECT_EQ(controller.state().frequency, 14'175'000);
    EXPECT_EQ(controller.state().modeCode, code(OperatingMode::usb));
    EXPECT_EQ(commandsSent(radio, from),
              (std::vector<Bytes>{{0x05, 0x00, 0x50, 0x17, 0x14, 0x00}, {0x06, 0x01, 0x01}}));

    // Tuned again within the window: the new centre still reaches the radio before its mode.
    controller.tune(forty);
    EXPECT_EQ(controller.state().frequency, 7'150'000);
    EXPECT_EQ(controller.state().modeCode, code(OperatingMode::lsb));
    clock.advance(50ms);
    EXPECT_EQ(commandsSent(radio, from), (std::vector<Bytes>{{0x05, 0x00, 0x50, 0x17, 0x14, 0x00},
                                                             {0x06, 0x01, 0x01},
                                                             {0x05, 0x00, 0x00, 0x15, 0x07, 0x00},
                                                             {0x06, 0x00, 0x01}}));
}

TEST_F(SessionTest, BookmarkTuningNeedsAModeOfOurs) {
    auto &radio = connectAndOpen();
    controller.tune(RadioBookmark{{}, "junk", 7'074'000, 0x42});
    clock.advance(50ms);
    EXPECT_TRUE(radio.sentWith(0x05).empty());
    EXPECT_TRUE(radio.sentWith(0x06).empty());

    controller.tune(RadioBookmark{{}, "FT8", 7'074'000, code(OperatingMode::usb)});
    EXPECT_EQ(controller.state().frequency, 7'074'000);
    EXPECT_EQ(controller.state().modeCode, code(OperatingMode::usb));
}

struct StepCase {
    std::int64_t frequency;
    bool up;
    std::int64_t step;
    std::int64_t expected;
};

class Stepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepping, LandsOnAMultipleOfTheStep) {
    const auto &c = GetParam();
    EXPECT_EQ(RadioController::steppedFrequency(c.frequency, c.up, c.step), c.expected);
}

INSTANTIATE_TEST_SUITE_P(SessionTest, Stepping,
                         ::testing::Values(StepCase{7'083'170, true, 1'000, 7'084'000},
                                           StepCase{7'083'170, false, 1'000, 7'083'000},
                                           StepCase{7'084'000, true, 1'000, 7'085'000},
                                           StepCase{7'084'000, false, 1'000, 7'083'000},
                                           StepCase{7'084'005, true, 1, 7'084'006},
                                           // Not a step: left where it was, never a crash.
                                           StepCase{7'084'000, true, 0, 7'084'000},
                                           StepCase{7'084'000, false, -10, 7'084'000}),
                         [](const auto &info) {
                             const auto &c = info.param;
                             return testing::caseName(std::to_string(c.frequency),
                                                      c.up ? "up" : "down", "by",
                                                      std::to_string(c.step));
                         });

} // namespace
} // namespace orvane::testing
