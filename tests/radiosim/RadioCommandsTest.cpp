/*
 * Puts one simulated radio in virtual time through CI-V requests and checks its replies together
 * with the state it holds. Requests go through RadioBench: `ask` expects exactly one reply, while
 * `request` also allows none, which the tests of unanswered frames need. FB stands for a set that
 * was taken and FA for one that was refused. Two tables cover stored and refused settings with a
 * new radio for each row; the remaining tests cover addressing, radios that stay silent, and
 * reports sent without a request. Time moves only when a test calls `run`.
 */
#include "RadioBench.h"

#include "protocol/BCD.h"
#include "protocol/ReplyDecoding.h"

#include <algorithm>

#include <optional>

namespace orvane::sim::testing {
namespace {

// The command byte is kept apart from its payload because `ask` takes them as two arguments.
struct Command {
    std::uint8_t command;
    Bytes payload;
};

// A set, then the read of the same setting: the read answers exactly what the set stored, and
// the application's own reply decoder finds in that answer what the radio's state holds.
constexpr auto ic705 = RadioModel::ic705;
constexpr auto ic7300 = RadioModel::ic7300;
constexpr auto ic7760 = RadioModel::ic7760;

// One exchange: `set` must be answered FB, and `read` must then return `answer`. Neither `set` nor
// `read` may be empty, since the loop takes the first byte as the command and the rest as the
// payload.
struct StoredCase {
    const char *name;
    RadioModel model;
    Bytes set;    // command byte, then payload
    Bytes read;   // the same
    Bytes answer; // the same
};

TEST(RadioCommands, ReadsReturnWhatSetsStoredAndTheStateAgrees) {
    // Numbers are packed decimal digits. A level of 0x01 0x28 is 128, and 0x02 0x55 is 255.
    // Frequencies and spans put the lowest digits first, so 00 00 52 45 01 is 145.520.000 Hz, and
    // the span bytes 00 00 01 00 00 after the scope byte are 10 kHz. "ModeKeepsFilter" sends no
    // filter byte and expects the filter the new radio already had, number 1.
    const StoredCase cases[] = {
        {"Frequency",
         ic705,
         {0x05, 0x00, 0x40, 0x07, 0x14, 0x00},
         {0x03},
         {0x03, 0x00, 0x40, 0x07, 0x14, 0x00}},
        {"FrequencyAt2m",
         ic705,
         {0x05, 0x00, 0x00, 0x52, 0x45, 0x01},
         {0x03},
         {0x03, 0x00, 0x00, 0x52, 0x45, 0x01}},
        {"ModeAndFilter", ic7300, {0x06, 0x03, 0x02}, {0x04}, {0x04, 0x03, 0x02}},
        {"ModeKeepsFilter", ic7300, {0x06, 0x02}, {0x04}, {0x04, 0x02, 0x01}},
        {"FilterWidth", ic705, {0x1A, 0x03, 0x31}, {0x1A, 0x03}, {0x1A, 0x03, 0x31}},
        {"DataModeWithFilter",
         ic705,
         {0x1A, 0x06, 0x01, 0x02},
         {0x1A, 0x06},
         {0x1A, 0x06, 0x01, 0x02}},
        {"DataModeD3", ic7760, {0x1A, 0x06, 0x03, 0x01}, {0x1A, 0x06}, {0x1A, 0x06, 0x03, 0x01}},
        {"DataModeOff", ic705, {0x1A, 0x06, 0x00, 0x00}, {0x1A, 0x06}, {0x1A, 0x06, 0x00, 0x00}},
        {"RfPower", ic705, {0x14, 0x0A, 0x01, 0x28}, {0x14, 0x0A}, {0x14, 0x0A, 0x01, 0x28}},
        {"AfGain", ic705, {0x14, 0x01, 0x02, 0x55}, {0x14, 0x01}, {0x14, 0x01, 0x02, 0x55}},
        {"RfGain", ic705, {0x14, 0x02, 0x00, 0x00}, {0x14, 0x02}, {0x14, 0x02, 0x00, 0x00}},
        {"Preamp", ic705, {0x16, 0x02, 0x02}, {0x16, 0x02}, {0x16, 0x02, 0x02}},
        {"Agc", ic705, {0x16, 0x12, 0x03}, {0x16, 0x12}, {0x16, 0x12, 0x03}},
        {"Attenuator", ic705, {0x11, 0x20}, {0x11}, {0x11, 0x20}},
        {"AttenuatorIc7760", ic7760, {0x11, 0x12}, {0x11}, {0x11, 0x12}},
        {"Split", ic705, {0x0F, 0x01}, {0x0F}, {0x0F, 0x01}},
        {"Keyed", ic705, {0x1C, 0x00, 0x01}, {0x1C, 0x00}, {0x1C, 0x00, 0x01}},
        {"ScopeSpan",
         ic705,
         {0x27, 0x15, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00},
         {0x27, 0x15, 0x00},
         {0x27, 0x15, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"ScopeFixedEdges",
         ic705,
         {0x27, 0x14, 0x00, 0x01},
         {0x27, 0x14, 0x00},
         {0x27, 0x14, 0x00, 0x01}},
        {"ScopeOutput", ic705, {0x27, 0x11, 0x01}, {0x27, 0x11}, {0x27, 0x11, 0x01}},
        {"ScopeOff", ic705, {0x27, 0x10, 0x00}, {0x27, 0x10}, {0x27, 0x10, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new radio for each row keeps one row's settings from deciding the result of the next.
        RadioBench bench(with([&](RadioOptions &o) { o.model = c.model; }));
        EXPECT_EQ(bench.ask(c.set[0], Bytes(c.set.begin() + 1, c.set.end())), ok);
        const auto answer = bench.ask(c.read[0], Bytes(c.read.begin() + 1, c.read.end()));
        EXPECT_EQ(answer, c.answer);
        // `ask` returns nothing when there was not exactly one reply; that failure is already
        // recorded, and going on would index an empty answer.
        if (answer.empty())
            continue;
        // `ask` strips the addresses, so the frame is put together again as the controller would
        // receive it: to the controller, from the radio.
        const CIVFrame reply{controllerAddress, bench.radio.civAddress(), answer[0],
                             Bytes(answer.begin() + 1, answer.end())};
        // Matching bytes alone would not show that they mean what the radio stored. Decoding them
        // and comparing each update with the state ties the two together.
        const auto updates = decodeReply(reply, c.model);
        EXPECT_FALSE(updates.isDamaged());
        for (const auto &update : updates)
            EXPECT_TRUE(bench.radio.state().holds(update)) << static_cast<int>(update.field);
    }
}

// Only USB with filter 1 is given a width here. The visits to USB filter 2 and CW filter 1 must
// show widths of their own, and the return to USB filter 1 must find 0x20 again; a single shared
// width would already fail at the first read.
TEST(RadioCommands, FilterWidthIsRememberedPerModeAndFilter) {
    RadioBench bench;
    EXPECT_EQ(bench.ask(0x1A, {0x03, 0x20}), ok);                  // USB, filter 1: 1.6 kHz
    EXPECT_EQ(bench.ask(0x06, {0x01, 0x02}), ok);                  // filter 2
    // The width is an index in decimal digits: from 20 (1.6 kHz) to 28 (2.4 kHz) is eight steps of
    // 100 Hz.
    EXPECT_EQ(bench.ask(0x1A, {0x03}), (Bytes{0x1A, 0x03, 0x28})); // its own 2.4 kHz
    EXPECT_EQ(bench.ask(0x06, {0x03, 0x01}), ok);                  // CW, filter 1
    EXPECT_EQ(bench.ask(0x1A, {0x03}), (Bytes{0x1A, 0x03, 0x16}));
    EXPECT_EQ(bench.ask(0x06, {0x01, 0x01}), ok); // back to USB, filter 1
    EXPECT_EQ(bench.ask(0x1A, {0x03}), (Bytes{0x1A, 0x03, 0x20}));
    EXPECT_EQ(bench.ask(0x06, {0x05, 0x01}), ok); // FM has no width to read
    EXPECT_EQ(bench.ask(0x1A, {0x03}), ng);
    // The state holds no width at all in FM, rather than the one left over from the mode before.
    EXPECT_FALSE(bench.radio.state().filterWidthIndex);
}

// The only set after data mode goes on is the change to CW, so the switch-off has to be a side
// effect of it. The read then gives 00 for the filter as well, although the mode set named filter
// 1.
TEST(RadioCommands, ModeThatCannotCarryComputerAudioSwitchesDataModeOff) {
    RadioBench bench;
    EXPECT_EQ(bench.ask(0x1A, {0x06, 0x01, 0x01}), ok);
    EXPECT_EQ(bench.ask(0x06, {0x03, 0x01}), ok);
    EXPECT_EQ(bench.ask(0x1A, {0x06}), (Bytes{0x1A, 0x06, 0x00, 0x00}));
}

// A set the radio does not take: FA, and nothing about the radio changes.
struct RefusedCase {
    const char *name;
    RadioModel model;
    std::vector<Command> before; // accepted first, to reach the state the case needs
    Command refused;
};

TEST(RadioCommands, OutOfRangeSetsAreAnsweredFAAndChangeNothing) {
    // Each row breaks one rule, and some rules depend on the model or mode. 00 90 02 00 00 is 29
    // kHz, just under the lower limit, and 00 00 00 75 00 is 75 MHz, too high for the IC-7300.
    // Attenuator 0x20 is refused by the IC-7760 but taken by the IC-705 in the table above. 0x0A
    // and 0x2A fail because A is not a decimal digit.
    const RefusedCase cases[] = {
        {"FrequencyBelow30kHz", ic705, {}, {0x05, {0x00, 0x90, 0x02, 0x00, 0x00}}},
        {"FrequencyAboveIc7300", ic7300, {}, {0x05, {0x00, 0x00, 0x00, 0x75, 0x00}}},
        {"FrequencyAboveIc7760", ic7760, {}, {0x05, {0x00, 0x00, 0x10, 0x60, 0x00}}},
        {"FrequencyTooShort", ic705, {}, {0x05, {0x00, 0x40, 0x07, 0x14}}},
        {"FrequencyNotDecimal", ic705, {}, {0x05, {0x0A, 0x40, 0x07, 0x14, 0x00}}},
        {"ModeNotOffered", ic7300, {}, {0x06, {0x06, 0x01}}},
        {"ModeUnknown", ic705, {}, {0x06, {0x09}}},
        {"FilterFour", ic705, {}, {0x06, {0x01, 0x04}}},
        {"WidthAboveSsbRange", ic705, {}, {0x1A, {0x03, 0x41}}},
        {"WidthAboveRttyRange", ic705, {{0x06, {0x04, 0x01}}}, {0x1A, {0x03, 0x32}}},
        {"WidthInFm", ic705, {{0x06, {0x05, 0x01}}}, {0x1A, {0x03, 0x10}}},
        {"DataModeD2OnIc705", ic705, {}, {0x1A, {0x06, 0x02, 0x01}}},
        {"DataModeInCw", ic705, {{0x06, {0x03, 0x01}}}, {0x1A, {0x06, 0x01, 0x01}}},
        {"LevelAbove255", ic705, {}, {0x14, {0x0A, 0x02, 0x56}}},
        {"LevelNotDecimal", ic705, {}, {0x14, {0x01, 0x01, 0x2A}}},
        {"LevelUnknown", ic705, {}, {0x14, {0x15, 0x01, 0x00}}},
        {"PreampThree", ic705, {}, {0x16, {0x02, 0x03}}},
        {"AgcZero", ic705, {}, {0x16, {0x12, 0x00}}},
        {"AgcFour", ic705, {}, {0x16, {0x12, 0x04}}},
        {"Attenuator6dBOnIc705", ic705, {}, {0x11, {0x06}}},
        {"Attenuator20dBOnIc7760", ic7760, {}, {0x11, {0x20}}},
        {"SplitTwo", ic705, {}, {0x0F, {0x02}}},
        {"KeyingTwo", ic705, {}, {0x1C, {0x00, 0x02}}},
        {"ScopeSpanNotStandard", ic705, {}, {0x27, {0x15, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00}}},
        {"ScopeModeTwo", ic705, {}, {0x27, {0x14, 0x00, 0x02}}},
        {"ScopeSubScope", ic705, {}, {0x27, {0x15, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00}}},
        {"UnknownMeter", ic705, {}, {0x15, {0x15}}},
        {"UnknownSubCommand", ic705, {}, {0x1A, {0x05, 0x01}}},
        {"UnknownCommand", ic705, {}, {0x07, {0xD0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RadioBench bench(with([&](RadioOptions &o) { o.model = c.model; }));
        // The preparation has to be accepted; otherwise the refusal below could come from the
        // wrong state, for example a width refused in another mode than RTTY.
        for (const auto &step : c.before)
            ASSERT_EQ(bench.ask(step.command, step.payload), ok);
        // This is a copy, taken after the preparation. Comparing the whole state also catches a
        // set that is refused but half carried out, such as a new mode stored before filter 4 is
        // rejected.
        const auto before = bench.radio.state();
        EXPECT_EQ(bench.ask(c.refused.command, c.refused.payload), ng);
        EXPECT_EQ(bench.radio.state(), before);
    }
}

TEST(RadioCommands, AnswersOnlyItsOwnAddressWithItsOwnAddress) {
    RadioBench bench(with([&](RadioOptions &o) { o.civAddress = 0x70; }));
    // A frame for another address, or for the broadcast address, is neither answered nor logged,
    // so the log checked below starts empty.
    EXPECT_TRUE(bench.request(0x03, {}, Link::serial, 0xA4).empty()); // the model's default
    EXPECT_TRUE(bench.request(0x03, {}, Link::serial, broadcastAddress).empty());
    EXPECT_TRUE(bench.radio.commandLog().empty());

    const auto replies = bench.request(0x19, {0x00});
    ASSERT_EQ(replies.size(), 1u);
    // The payload repeats the sub-command 0x00 and then gives the address in use, 0x70, not the
    // model's default.
    EXPECT_EQ(replies[0], (CIVFrame{controllerAddress, 0x70, 0x19, {0x00, 0x70}}));
    EXPECT_EQ(bench.radio.commandLog(),
              (std::vector<CIVFrame>{{0x70, controllerAddress, 0x19, {0x00}}}));

    // The reply goes to whoever asked, on the link it asked on.
    bench.radio.receive(Link::network, Bytes{0xFE, 0xFE, 0x70, 0xE1, 0x03, 0xFD}, bench.now);
    ASSERT_EQ(bench.frames(Link::network).size(), 1u);
    // The request was written out byte by byte because its sender is 0xE1, while the bench's own
    // requests come from 0xE0. The serial count stays at the one earlier reply, so the answer was
    // not copied to the other link.
    EXPECT_EQ(bench.frames(Link::network)[0].to, 0xE1);
    EXPECT_EQ(bench.frames(Link::serial).size(), 1u);
}

TEST(RadioCommands, SilentRadioLogsButNeitherActsNorAnswers) {
    RadioBench bench(with([&](RadioOptions &o) { o.answersCIV = false; }));
    const auto before = bench.radio.state();
    EXPECT_TRUE(bench.request(0x05, {0x00, 0x00, 0x10, 0x07, 0x00}).empty());
    EXPECT_TRUE(bench.request(0x03, {}).empty());
    EXPECT_EQ(bench.radio.state(), before);
    // Frames count as received even when they are ignored, which tells a silent radio from a link
    // that lost them.
    EXPECT_EQ(bench.radio.counters().framesReceived, 2);
    EXPECT_EQ(bench.radio.counters().framesAnswered, 0);
    EXPECT_EQ(bench.radio.commandLog().size(), 2u);
}

// The count starts with the first frame: of the requests for 7,001 to 7,007 kHz, the third and
// sixth are answered. The others are not carried out either, so the frequency ends at 7,006 kHz.
TEST(RadioCommands, EveryNthRadioCarriesOutAndAnswersOnlyThose) {
    RadioBench bench(with([&](RadioOptions &o) { o.answerEveryNth = 3; }));
    std::vector<std::size_t> answered;
    for (std::int64_t khz = 7'001; khz <= 7'007; ++khz) {
        // Five bytes hold ten digits, lowest first: 7,001,000 Hz becomes 00 10 00 07 00.
        const auto bcd = bcdLittleEndian(khz * 1000, 5);
        if (!bench.request(0x05, bcd).empty())
            answered.push_back(static_cast<std::size_t>(khz - 7'000));
    }
    EXPECT_EQ(answered, (std::vector<std::size_t>{3, 6}));
    EXPECT_EQ(bench.radio.state().frequency, 7'006'000); // the 7th was not heard
    EXPECT_EQ(bench.radio.counters().framesReceived, 7);
    EXPECT_EQ(bench.radio.counters().framesAnswered, 2);
}

TEST(RadioCommands, FrontPanelReportsFrequencyAndModeToTheBroadcastAddress) {
    RadioBench bench;
    const auto address = bench.radio.civAddress();
    // The result tells whether the change was taken, not whether it was reported: the attenuator
    // gives true without sending a frame. A meter and a frequency outside the radio's range give
    // false.
    EXPECT_TRUE(bench.radio.frontPanel({RadioStateField::frequency, 7'074'000}, bench.now));
    EXPECT_TRUE(bench.radio.frontPanel({RadioStateField::modeCode, 0x03}, bench.now));
    EXPECT_TRUE(bench.radio.frontPanel({RadioStateField::attenuator, 20}, bench.now)); // silent
    EXPECT_FALSE(bench.radio.frontPanel({RadioStateField::sMeter, 50}, bench.now));
    EXPECT_FALSE(bench.radio.frontPanel({RadioStateField::frequency, 500'000'000}, bench.now));
    // Both links get the same frames in the order of the changes. The mode report carries filter 1
    // as well, though only the mode was changed.
    const std::vector<CIVFrame> expected = {
        {broadcastAddress, address, 0x00, {0x00, 0x40, 0x07, 0x07, 0x00}},
        {broadcastAddress, address, 0x01, {0x03, 0x01}}};
    EXPECT_EQ(bench.frames(Link::serial), expected);
    EXPECT_EQ(bench.frames(Link::network), expected);
    EXPECT_EQ(bench.radio.state().attenuator, 20);
}

TEST(RadioCommands, OperatorRetunesToNearbyStationsOnSchedule) {
    RadioBench bench(with([&](RadioOptions &o) { o.retuneEverySeconds = 5.0; }));
    // `run` includes deadlines that fall exactly on its end, so it stops one nanosecond short to
    // show that nothing happens early; the next nanosecond lands on the deadline.
    bench.run(5s - 1ns);
    EXPECT_TRUE(bench.frames(Link::serial).empty());
    bench.run(1ns);
    const auto &reports = bench.frames(Link::serial);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].to, broadcastAddress);
    EXPECT_EQ(reports[0].command, 0x00);
    // `reports` refers to the bench's live list, so the first frequency is kept here for the
    // comparison after the second retune.
    const auto tuned = decodeBCDLittleEndian(reports[0].payload);
    EXPECT_EQ(bench.radio.state().frequency, tuned);
    const auto &stations = bench.radio.stations();
    // The new frequency has to be that of a simulated station, not just any value within range.
    EXPECT_TRUE(std::any_of(stations.begin(), stations.end(),
                            [&](const Station &s) { return s.frequency == tuned; }));
    bench.run(5s);
    EXPECT_NE(bench.radio.state().frequency, tuned); // the next station
}

} // namespace
} // namespace orvane::sim::testing
