// The setters: their frames, the 50 ms coalescing, the local update and the tuning helpers.

#include "SessionFixture.h"
#include "support/CaseName.h"

#include <QSignalSpy>

#include <map>

namespace orvane::testing {
namespace {

// Sets come at 0, 10, 20, 30 and 40 ms, from 14'074'000 to 14'074'400. The middle three are
// overwritten while they wait, so two frames go out: the first inside the call, the last at 50 ms.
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
    // A CI-V frame has two FE bytes, the radio's address, the controller's, the command, the data,
    // and FD to close. The frequency is ten decimal digits, two to a byte with the lowest pair
    // first, so 0014074000 becomes 00 40 07 14 00.
    EXPECT_EQ(sent[0].bytes,
              (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x05, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}));
    EXPECT_EQ(sent[1].bytes,
              (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x05, 0x00, 0x44, 0x07, 0x14, 0x00, 0xFD}));

    // A set right after the window's tail waits for a window of its own.
    controller.setFrequency(7'000'000);
    // The frame sent at 50 ms opened a new window, so this change waits until 100 ms.
    EXPECT_EQ(radio.sentWith(0x05).size(), 2U);
    clock.advance(50ms);
    EXPECT_EQ(radio.sentWith(0x05).size(), 3U);
}

TEST_F(SessionTest, LevelsWithDifferentKeysAreSentTogetherAndTheSameKeyCoalesces) {
    auto &radio = connectAndOpen();
    // The first change of each key takes its own leading edge, so 100 and 200 go at once. 64 is
    // replaced by 128 while it waits and does not reach the radio.
    controller.setLevel(RadioLevel::afGain, 100);
    controller.setLevel(RadioLevel::rfGain, 200);
    controller.setLevel(RadioLevel::afGain, 64);
    controller.setLevel(RadioLevel::afGain, 128);
    clock.advance(50ms);
    // The payload begins with the level's sub-command, then four decimal digits in two bytes: 100
    // is 01 00 and 128 is 01 28.
    EXPECT_EQ(payloads(radio.sentWith(0x14, 0x01)),
              (std::vector<Bytes>{{0x01, 0x01, 0x00}, {0x01, 0x01, 0x28}}));
    EXPECT_EQ(payloads(radio.sentWith(0x14, 0x02)), (std::vector<Bytes>{{0x02, 0x02, 0x00}}));
}

TEST_F(SessionTest, ADisconnectWithin50msSendsNothingThatWaits) {
    auto &radio = connectAndOpen();
    controller.setFrequency(7'100'000);
    clock.advance(10ms);
    controller.setFrequency(7'200'000);
    // The clock now stands at 49 ms, 1 ms before the waiting 7'200'000 would go. The second after
    // the disconnect gives a flush left armed time to show itself.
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
    // The value after the controller has limited it, so it can differ from the argument: 300 on a
    // level is stored as 255.
    std::int64_t localValue;
};

// Brings the fields to one integer type for comparison. An unknown field gives -1, which none of
// the cases expects, so a setter that left its field unset fails.
std::int64_t valueOf(const RadioState &state, RadioStateField field) {
    switch (field) {
    case RadioStateField::frequency:
        return state.frequency.value_or(-1);
    case RadioStateField::modeCode:
        // value_or() would convert -1 to the field's own type; this conditional keeps it at -1
        // even when the code is an unsigned byte.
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
        // A setter case for a field that is not listed above fails until the switch knows that
        // field.
        return -1;
    }
}

class Setter : public SessionTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(Setter, SendsItsFrameAndSetsItsFieldLocally) {
    auto &radio = connectAndOpen();
    // The radio reports mode 01 with filter 2. Without this, setFilter() would do nothing and
    // setMode() would send filter 1. The count is taken afterwards, so what was sent while
    // connecting stays out of the comparison.
    radio.push(radioFrame(0x04, {0x01, 0x02}));
    const auto before = radio.sent.size();
    GetParam().set(controller);
    // The clock has not moved since the call, so the state must change within the setter itself
    // and not wait for a frame or a reply.
    EXPECT_EQ(valueOf(controller.state(), GetParam().field), GetParam().localValue);
    clock.advance(50ms); // coalesced setters have sent by now
    EXPECT_EQ(commandsSent(radio, before), std::vector<Bytes>{GetParam().sent});
}

// Numbers travel as decimal digits: level 300 is limited to 255 and sent as 02 55, and width 31 as
// the byte 0x31. Frequencies are limited at both ends, 10'000 to 30'000 and 100'000'000 to
// 74'800'000. The filter travels with the mode: setFilter(3) sends the known mode 01 again with
// 03. Data mode 1 carries filter 2, data mode 0 carries 0.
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
    // The flood ends with index 1'999, so this is the value for an odd index; for the preamp it is
    // 1'999 % 3 = 1.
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
    // The last change comes at 999.5 ms and its window ends at 1'000 ms, so one more flushDelay is
    // enough for it to go.
    clock.advance(CommandQueue::flushDelay);
    const auto sent = commandsSent(radio, from);
    // One send at the start and one at the end of each of the 20 windows make 21.
    EXPECT_LE(sent.size(), 21U);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), GetParam().last);
    std::size_t polls = 0;
    // The bool adds one for each poll or scope request. The flood and the wait after it last
    // 1'049.5 ms, which at 40 ms apiece is room for about 26.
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

// A program flooding every setting it can send, on a slow serial line: together they keep to
// half the line, so the poll loop's requests all go, and each setting ends on its latest value.
TEST_F(SessionTest, AProgramsFloodAt9600BaudKeepsToItsShareAndEveryPollGoes) {
    settings.setBaudRate(9'600);
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x04, {0x01, 0x02}));
    constexpr auto paced = CommandPace::program;
    // One call touches each setting once, at the program's pace. The index decides the values, so
    // the final ones can be worked out again below from the last index.
    const auto flood = [&](int i) {
        controller.setFrequency(7'000'000 + i * 10, paced);
        controller.setMode(i % 2 ? OperatingMode::lsb : OperatingMode::usb, paced);
        controller.setDataMode(i % 2, paced);
        controller.setFilterWidth(i % 40, paced);
        for (const auto level : radioLevels)
            controller.setLevel(level, i % 256, paced);
        controller.setPreamp(i % 3, paced);
        controller.setAGC(i % 3 + 1, paced);
        controller.setAttenuator(i % 2 ? 20 : 0, paced);
    };
    const auto from = radio.sent.size();
    const auto start = clock.now();
    constexpr int changes = 10'000; // 2,000 rounds a second for 5 s
    for (int i = 0; i < changes; ++i) {
        clock.advanceTo(start + i * 500us);
        // 200 rounds are 100 ms, the same rhythm as in the drain loop below. The connection has to
        // last through the flood, because setters do nothing without one.
        if (i % 200 == 0)
            keepAlive();
        flood(i);
    }
    // Five seconds in steps of 100 ms let what still waits go out while the connection is kept up.
    // The check after the loop rules out results from a session that ended early.
    for (int i = 0; i < 50; ++i) {
        keepAlive();
        clock.advance(100ms);
    }
    ASSERT_TRUE(controller.status().isConnected());

    // Ten bits on the line per byte give 960 bytes a second, and half of that is 480.
    const auto rate = 9'600 / 10 / 2;
    // These point into radio.sent, which therefore must not grow while they are in use. The clock
    // does not move from here on.
    std::vector<const ScriptedLink::Sent *> commands;
    std::vector<MonotonicTime> polls;
    for (auto i = from; i < radio.sent.size(); ++i) {
        if (isPollOrScope(radio.sent[i].frame))
            polls.push_back(radio.sent[i].at);
        else
            commands.push_back(&radio.sent[i]);
    }
    const auto filter = std::uint8_t{2};
    // Index 9'999 is odd, so the flood ends on LSB, data mode 1 and 20 dB; the width is 39, the
    // preamp 0, the AGC 1 and the levels 15.
    const int last = changes - 1;
    std::vector<CIVCommand> latest = {civ::setFrequency(7'000'000 + last * 10),
                                      civ::setMode(code(OperatingMode::lsb), filter),
                                      civ::setDataMode(last % 2, filter),
                                      civ::setFilterWidth(last % 40),
                                      civ::setPreamp(last % 3),
                                      civ::setAGC(last % 3 + 1),
                                      civ::setAttenuator(20)};
    for (const auto level : radioLevels)
        latest.push_back(civ::setLevel(level, last % 256));
    std::size_t round = 0;
    for (const auto &command : latest)
        round += command.frame(settings.civAddress()).size();
    // Within any second: the refill, the bucket's 64 bytes, and at most one round of every
    // setting that one of Orvane's own sends at once (a scope switch) took ahead of it, which the
    // budget then pays back.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The sum starts anew from each command, so a burst that straddles two clock seconds is
        // seen as well. Whole frames count, with their address and end bytes.
        std::size_t bytes = 0;
        for (auto j = i; j < commands.size() && commands[j]->at < commands[i]->at + 1s; ++j)
            bytes += commands[j]->bytes.size();
        ASSERT_LE(bytes, rate + 64U + round)
            << "the program's bytes in the second from command " << i;
    }
    std::map<CommandKey, MonotonicTime> lastOfKey;
    for (const auto *item : commands) {
        if (item->at >= start + 5s)
            break;
        // The key is rebuilt from what arrived on the wire. The payload is needed for it, because
        // two levels share command 0x14 and differ in the sub-command at its front.
        const auto key = CIVCommand{item->frame.command, item->frame.payload}.key();
        const auto previous = lastOfKey.find(key);
        EXPECT_LE(item->at - (previous == lastOfKey.end() ? start : previous->second), 1s)
            << "command " << int(item->frame.command) << ": no setting starves behind the others";
        lastOfKey[key] = item->at;
    }
    EXPECT_EQ(lastOfKey.size(), latest.size()) << "every setting went during the flood";
    // The gaps above look back from each send, so a setting that fell silent halfway would pass
    // them. This closes the last gap, from the final send to the end of the flood.
    for (const auto &[key, at] : lastOfKey)
        EXPECT_LE(start + 5s - at, 1s) << "command " << int(key.command) << " went on to the end";
    ASSERT_FALSE(polls.empty());
    // The first poll is measured from the start, later ones from the one before, and the end of
    // the test from the last, so the three checks together cover the whole ten seconds.
    EXPECT_LE(polls.front() - start, PollLoop::pollInterval);
    for (std::size_t i = 1; i < polls.size(); ++i)
        ASSERT_LE(polls[i] - polls[i - 1], PollLoop::pollInterval)
            << "poll " << i << ": the poll loop keeps its pace through the flood";
    EXPECT_LE(clock.now() - polls.back(), PollLoop::pollInterval);

    for (const auto &expected : latest) {
        // The search runs from the back and finds the last frame with this key. A wrong value
        // there would leave the radio on a stale setting once the flood is over.
        const auto found =
            std::find_if(commands.rbegin(), commands.rend(), [&](const ScriptedLink::Sent *item) {
                return CIVCommand{item->frame.command, item->frame.payload}.key() == expected.key();
            });
        ASSERT_NE(found, commands.rend());
        EXPECT_EQ((*found)->frame.payload, expected.payload)
            << "the latest value of command " << int(expected.command) << " arrives";
    }
}

// The budget holds only what exceeds it: a program's single change goes at once on any line.
class SingleProgramChange : public SessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(SingleProgramChange, GoesAtOnce) {
    settings.setBaudRate(GetParam());
    auto &radio = connectAndOpen();
    const auto from = radio.sent.size();
    // No frequency was set before and the program has spent nothing, so neither the window nor the
    // budget holds this change. The clock is not advanced before the checks, so a send left to a
    // timer would be missed.
    controller.setFrequency(7'074'000, CommandPace::program);
    const auto sent = commandsSent(radio, from);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0], (Bytes{0x05, 0x00, 0x40, 0x07, 0x07, 0x00}));
    EXPECT_EQ(radio.sent.back().at, clock.now());
}

INSTANTIATE_TEST_SUITE_P(SessionTest, SingleProgramChange, ::testing::Values(9'600, 115'200),
                         [](const auto &info) { return std::to_string(info.param) + "Baud"; });

TEST_F(SessionTest, TheIC705TunesUpTo470MHz) {
    settings.setRigModel(RadioModel::ic705);
    connectAndOpen();
    // The upper limit depends on the model: the same call with 100'000'000 gives 74'800'000 in the
    // setter cases above, which do not choose a model.
    controller.setFrequency(500'000'000);
    EXPECT_EQ(controller.state().frequency, 470'000'000);
}

TEST_F(SessionTest, ModeWithUnknownFilterSendsFilterOne) {
    auto &radio = connectAndOpen();
    // No mode report was pushed, so the filter is unknown, but the frame needs a value in that
    // place. Without a pace the mode goes inside the call, so the clock need not move.
    controller.setMode(OperatingMode::usb);
    EXPECT_EQ(payloads(radio.sentWith(0x06)), (std::vector<Bytes>{{0x01, 0x01}}));
}

TEST_F(SessionTest, AModeWithoutComputerAudioTurnsDataModeOffOnlyLocally) {
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x04, {0x01, 0x01}));
    radio.push(radioFrame(0x1A, {0x06, 0x01, 0x01})); // USB-D1
    ASSERT_EQ(controller.state().dataMode, 1);
    // The local value drops to 0 with the mode change, but no 1A 06 frame follows: the single
    // command expected is mode 03 with filter 1.
    controller.setMode(OperatingMode::cw);
    EXPECT_EQ(controller.state().dataMode, 0);
    clock.advance(50ms);
    EXPECT_EQ(commandsSent(radio), (std::vector<Bytes>{{0x06, 0x03, 0x01}}));
}

TEST_F(SessionTest, FilterBeforeTheModeIsKnownDoesNothing) {
    auto &radio = connectAndOpen();
    // The filter travels in the mode command, so without a known mode there is no frame to build.
    // The state stays empty too, or it would show a filter the radio was not given.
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
        // This lets coalesced setters come due, so that a change which was kept instead of dropped
        // shows up as a send.
        clock.advance(50ms);
    };
    tryAll(); // disconnected, no transport
    controller.connect(settings);
    tryAll(); // connecting
    EXPECT_TRUE(link().sent.empty());
    link().completeOpen(OpenResult::failed(TransportError::timeout("x")));
    tryAll(); // failed
    EXPECT_TRUE(link().sent.empty());
    // The local update must be skipped along with the frame, so after three rounds the state still
    // equals a new one.
    EXPECT_EQ(controller.state(), RadioState{});
}

// The radio must be on the band before it switches the sideband, and neither waits.
TEST_F(SessionTest, BandTuningSendsTheCentreAndThenTheModeAtOnce) {
    auto &radio = connectAndOpen();
    // The centre is halfway between the limits: (14'000'000 + 14'350'000) / 2 = 14'175'000, and
    // 7'150'000 for the band below. The first is tuned with USB, the second with LSB.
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
    // The frequency's window from the first tune() is still open when the second comes. A mode
    // that overtook the waiting frequency would switch the sideband on the old band, so the order
    // in this list is what matters.
    clock.advance(50ms);
    EXPECT_EQ(commandsSent(radio, from), (std::vector<Bytes>{{0x05, 0x00, 0x50, 0x17, 0x14, 0x00},
                                                             {0x06, 0x01, 0x01},
                                                             {0x05, 0x00, 0x00, 0x15, 0x07, 0x00},
                                                             {0x06, 0x00, 0x01}}));
}

TEST_F(SessionTest, BookmarkTuningNeedsAModeOfOurs) {
    auto &radio = connectAndOpen();
    // 0x42 is not a mode the controller accepts, and the bookmark is refused as a whole: its
    // frequency is not sent either, so the radio is not left half changed.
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
    // Off a multiple, the step lands on the next one in its direction: 7'083'170 goes up to
    // 7'084'000 and down to 7'083'000, not to 7'084'170 or 7'082'170. On a multiple it moves a
    // whole step.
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
                             // GoogleTest needs a different name for each case of a suite.
                             // 7'084'000 appears four times, so the direction and the step are
                             // part of the name as well.
                             return testing::caseName(std::to_string(c.frequency),
                                                      c.up ? "up" : "down", "by",
                                                      std::to_string(c.step));
                         });

} // namespace
} // namespace orvane::testing
