/*
 * Checks the commands for VFOs, modes, split, RIT and receivers against what sets the models
 * apart. One test walks a table built for the model, taking a fresh radio per entry, with a set, a
 * read, a refused set and the read again. The other model tests send longer sequences to the
 * fixture's single radio, where each step builds on the state left by the ones before it, so their
 * order matters. Expected values often rest on the power-on state of 14.2 MHz USB with filter 1.
 */
#include "RadioBench.h"

#include "protocol/BCD.h"

#include <string>
#include <vector>

namespace orvane::sim::testing {
namespace {

// What sets one model apart for the commands below: where its receive coverage ends, a
// frequency it cannot tune although lower and higher ones are fine, its highest data mode and
// whether it has a sub receiver.
struct ModelCoverage {
    RadioModel model;
    std::int64_t top;                  // highest receivable frequency
    // Set together with above or not at all: commandCases() tests only this one and then reads
    // both.
    std::optional<std::int64_t> gap;   // unreceivable, between covered ranges
    std::optional<std::int64_t> above; // receivable again above the gap
    // Must be the true limit, as one more than this is sent as a set to be refused.
    std::uint8_t highestDataMode;
    bool hasSubReceiver;
};

// GoogleTest allows no hyphen in a test name, so those in the model's name are taken out.
std::string modelName(const ::testing::TestParamInfo<ModelCoverage> &info) {
    std::string name(rawValue(info.param.model));
    std::erase(name, '-');
    return name;
}

// Five bytes with the lowest digits first: 14'200'000 becomes 00 00 20 14 00.
Bytes bcd(std::int64_t frequency) {
    return bcdLittleEndian(frequency, 5);
}

Bytes join(std::initializer_list<std::uint8_t> head, const Bytes &tail = {}) {
    Bytes bytes(head);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// One command of the model: a set it takes, the read that shows it and the answer expected,
// then a set the radio refuses (FA) that must leave the read's answer and the whole state as
// they were.
struct CommandCase {
    // Shown with a failure by way of SCOPED_TRACE, since the checks are the same lines for each
    // entry.
    std::string name;
    Bytes set; // command byte, then payload
    Bytes read;
    Bytes answer;
    Bytes refused;
    Bytes setAnswer = ok;
};

// Builds the table for one model, with its limits filled in from m. An entry must hold on a radio
// just switched on, since no other entry runs before it on the same radio.
std::vector<CommandCase> commandCases(const ModelCoverage &m) {
    const auto data = m.highestDataMode;
    // Many refused sets lie one step past a limit: m.top + 1, 29'999 Hz, filter 4, squelch 256.
    // Others carry a byte that is not decimal, like 0A, or one byte too many. A set with the mode
    // alone expects data mode 0 and filter 1 back, the power-on values. A RIT offset is
    // little-endian BCD with a sign byte last: 50 12 01 is 1250 Hz downwards.
    std::vector<CommandCase> cases = {
        {"SelectedVfoFrequency",
         join({0x25, 0x00}, bcd(7'074'000)),
         {0x25, 0x00},
         join({0x25, 0x00}, bcd(7'074'000)),
         join({0x25, 0x00}, bcd(m.top + 1))},
        {"UnselectedVfoFrequency",
         join({0x25, 0x01}, bcd(10'136'000)),
         {0x25, 0x01},
         join({0x25, 0x01}, bcd(10'136'000)),
         join({0x25, 0x01}, bcd(29'999))},
        {"UnselectedVfoFrequencyNotDecimal",
         join({0x25, 0x01}, bcd(m.top)),
         {0x25, 0x01},
         join({0x25, 0x01}, bcd(m.top)),
         {0x25, 0x01, 0x0A, 0x00, 0x00, 0x07, 0x00}},
        {"FrequencyAtTopOfCoverage",
         join({0x05}, bcd(m.top)),
         {0x03},
         join({0x03}, bcd(m.top)),
         join({0x05}, bcd(m.top + 1))},
        {"FrequencyAtBottomOfCoverage",
         join({0x05}, bcd(30'000)),
         {0x03},
         join({0x03}, bcd(30'000)),
         join({0x05}, bcd(29'999))},
        {"SelectedVfoMode",
         {0x26, 0x00, 0x03, 0x00, 0x02},
         {0x26, 0x00},
         {0x26, 0x00, 0x03, 0x00, 0x02},
         {0x26, 0x00, 0x03, 0x01, 0x01}},
        {"SelectedVfoModeOnlyKeepsDataAndFilter",
         {0x26, 0x00, 0x02},
         {0x26, 0x00},
         {0x26, 0x00, 0x02, 0x00, 0x01},
         {0x26, 0x00, 0x09}},
        {"UnselectedVfoMode",
         {0x26, 0x01, 0x00, 0x01, 0x03},
         {0x26, 0x01},
         {0x26, 0x01, 0x00, 0x01, 0x03},
         {0x26, 0x01, 0x00, 0x01, 0x04}},
        {"HighestDataMode",
         {0x26, 0x00, 0x01, data, 0x02},
         {0x26, 0x00},
         {0x26, 0x00, 0x01, data, 0x02},
         {0x26, 0x00, 0x01, static_cast<std::uint8_t>(data + 1), 0x02}},
        {"VfoModeShowsInDataModeRead",
         {0x26, 0x00, 0x01, 0x01, 0x02},
         {0x1A, 0x06},
         {0x1A, 0x06, 0x01, 0x02},
         {0x26, 0x00, 0x01, 0x01, 0x01, 0x00}},
        {"Squelch",
         {0x14, 0x03, 0x01, 0x28},
         {0x14, 0x03},
         {0x14, 0x03, 0x01, 0x28},
         {0x14, 0x03, 0x02, 0x56}},
        {"VfoModeIsAlwaysOn", {0x07}, {0x03}, join({0x03}, bcd(14'200'000)), {0x07, 0x00, 0x01}},
        {"VfoSelectionSubCommandUnknown",
         {0x07, 0x00},
         {0x25, 0x00},
         join({0x25, 0x00}, bcd(14'200'000)),
         {0x07, 0x02}},
        {"RitOffsetMinus",
         {0x21, 0x00, 0x50, 0x12, 0x01},
         {0x21, 0x00},
         {0x21, 0x00, 0x50, 0x12, 0x01},
         {0x21, 0x00, 0x00, 0x01, 0x02}},
        {"RitOffsetNotDecimal",
         {0x21, 0x00, 0x99, 0x99, 0x00},
         {0x21, 0x00},
         {0x21, 0x00, 0x99, 0x99, 0x00},
         {0x21, 0x00, 0x00, 0xA0, 0x00}},
        {"Rit", {0x21, 0x01, 0x01}, {0x21, 0x01}, {0x21, 0x01, 0x01}, {0x21, 0x01, 0x02}},
        {"DeltaTx", {0x21, 0x02, 0x01}, {0x21, 0x02}, {0x21, 0x02, 0x01}, {0x21, 0x02, 0x01, 0x00}},
    };
    // For the IC-705 this tunes to 400 MHz and is then refused 250 MHz, so the coverage cannot be
    // a single range up to the top.
    if (m.gap)
        cases.push_back({"FrequencyAboveTheGap",
                         join({0x05}, bcd(*m.above)),
                         {0x03},
                         join({0x03}, bcd(*m.above)),
                         join({0x05}, bcd(*m.gap))});
    // Selecting the sub receiver still reads 14.2 MHz, because its VFO starts there too. Models
    // without one get a harmless tuning as the accepted set, and the selection itself becomes the
    // refused one.
    if (m.hasSubReceiver)
        cases.push_back(
            {"SubReceiver", {0x07, 0xD1}, {0x03}, join({0x03}, bcd(14'200'000)), {0x07, 0xD2}});
    else
        cases.push_back({"NoSubReceiver",
                         {0x05, 0x00, 0x00, 0x20, 0x14, 0x00},
                         {0x03},
                         join({0x03}, bcd(14'200'000)),
                         {0x07, 0xD1}});
    return cases;
}

class ModelCommands : public ::testing::TestWithParam<ModelCoverage> {
protected:
    // GoogleTest builds a new fixture for each test, so each starts with a radio in its power-on
    // state.
    RadioBench bench{with([&](RadioOptions &o) { o.model = GetParam().model; })};

    // Splits a command written as one row of bytes: the first is the command, the others its
    // payload. The row must not be empty.
    Bytes ask(const Bytes &bytes) {
        return bench.ask(bytes[0], Bytes(bytes.begin() + 1, bytes.end()));
    }
};

TEST_P(ModelCommands, ReadSetAndRefusedSetOfEachCommand) {
    for (const auto &c : commandCases(GetParam())) {
        SCOPED_TRACE(c.name);
        // A radio shared by the entries would carry settings over, and answers that count on
        // power-on values would then depend on the order of the table.
        RadioBench fresh(with([&](RadioOptions &o) { o.model = GetParam().model; }));
        const auto askFresh = [&](const Bytes &bytes) {
            return fresh.ask(bytes[0], Bytes(bytes.begin() + 1, bytes.end()));
        };
        EXPECT_EQ(askFresh(c.set), c.setAnswer);
        EXPECT_EQ(askFresh(c.read), c.answer);
        // Read after the accepted set, so a refused set that changes a field the read does not
        // show is caught as well.
        const auto before = fresh.radio.state();
        EXPECT_EQ(askFresh(c.refused), ng);
        EXPECT_EQ(fresh.radio.state(), before);
        EXPECT_EQ(askFresh(c.read), c.answer);
    }
}

TEST_P(ModelCommands, EachVfoKeepsItsOwnFrequencyAndMode) {
    // Power-on: both VFOs at 14.2 MHz USB, filter 1.
    ASSERT_EQ(ask(join({0x25, 0x01}, bcd(7'074'000))), ok);
    ASSERT_EQ(ask({0x26, 0x01, 0x00, 0x00, 0x02}), ok); // B: LSB, filter 2
    EXPECT_EQ(ask({0x03}), join({0x03}, bcd(14'200'000))) << "A is untouched";
    EXPECT_EQ(ask({0x04}), (Bytes{0x04, 0x01, 0x01}));

    // Selects B. From here 0x03, 0x04 and sub-command 0x00 of 0x25 and 0x26 speak of B, and 0x01
    // speaks of A.
    EXPECT_EQ(ask({0x07, 0x01}), ok);
    EXPECT_EQ(ask({0x03}), join({0x03}, bcd(7'074'000)));
    EXPECT_EQ(ask({0x04}), (Bytes{0x04, 0x00, 0x02}));
    EXPECT_EQ(ask({0x25, 0x01}), join({0x25, 0x01}, bcd(14'200'000))) << "now A is the other";
    EXPECT_EQ(bench.radio.state().frequency, 7'074'000);

    // Back on A with its 14.2 MHz, so that the 7.074 MHz read after the exchange can have come
    // only from the swap.
    EXPECT_EQ(ask({0x07, 0x00}), ok);
    EXPECT_EQ(ask({0x03}), join({0x03}, bcd(14'200'000)));

    EXPECT_EQ(ask({0x07, 0xB0}), ok); // exchange: A takes B's settings and B A's
    EXPECT_EQ(ask({0x25, 0x00}), join({0x25, 0x00}, bcd(7'074'000)));
    EXPECT_EQ(ask({0x26, 0x00}), (Bytes{0x26, 0x00, 0x00, 0x00, 0x02}));
    EXPECT_EQ(ask({0x25, 0x01}), join({0x25, 0x01}, bcd(14'200'000)));

    EXPECT_EQ(ask({0x07, 0xA0}), ok); // A=B: the other VFO becomes a copy of this one
    // The selected VFO has held 7.074 MHz LSB since the exchange, so the other one must lose its
    // 14.2 MHz USB.
    EXPECT_EQ(ask({0x25, 0x01}), join({0x25, 0x01}, bcd(7'074'000)));
    EXPECT_EQ(ask({0x26, 0x01}), (Bytes{0x26, 0x01, 0x00, 0x00, 0x02}));
}

TEST_P(ModelCommands, SplitTransmitsOnTheUnselectedVfo) {
    ASSERT_EQ(ask({0x0F, 0x01}), ok);
    ASSERT_EQ(ask(join({0x25, 0x01}, bcd(9'000'000))), ok); // receivable, in no transmit band
    // Refused although the selected VFO is on 14.2 MHz USB, where it could transmit: with split
    // on, the other VFO decides.
    EXPECT_EQ(ask({0x1C, 0x00, 0x01}), ng);
    EXPECT_EQ(ask({0x1C, 0x00}), (Bytes{0x1C, 0x00, 0x00}));

    ASSERT_EQ(ask(join({0x25, 0x01}, bcd(14'250'000))), ok);
    ASSERT_EQ(ask({0x26, 0x01, 0x04, 0x00, 0x01}), ok); // the transmit VFO in RTTY
    // The frequency is fine now, so this refusal is due to the mode alone.
    EXPECT_EQ(ask({0x1C, 0x00, 0x01}), ng);

    ASSERT_EQ(ask({0x26, 0x01, 0x01, 0x00, 0x01}), ok);
    ASSERT_EQ(ask(join({0x25, 0x00}, bcd(9'000'000))), ok); // receiving outside every band
    EXPECT_EQ(ask({0x1C, 0x00, 0x01}), ok);
    EXPECT_EQ(ask({0x1C, 0x00}), (Bytes{0x1C, 0x00, 0x01}));
    // The keying that was carried out in between adds no entry.
    EXPECT_EQ(bench.radio.eventLog().size(), 2u) << "each refusal is told";
}

TEST_P(ModelCommands, DeltaTxMovesTheKeyByTheOffset) {
    ASSERT_EQ(ask(join({0x05}, bcd(14'350'000))), ok);  // the top of 20 m
    // The offset bytes 00 10 are 1000 Hz, and the last byte 00 makes it positive.
    ASSERT_EQ(ask({0x21, 0x00, 0x00, 0x10, 0x00}), ok); // +1 kHz
    ASSERT_EQ(ask({0x21, 0x01, 0x01}), ok);
    EXPECT_EQ(ask({0x1C, 0x00, 0x01}), ok) << "RIT moves only the receiver";
    // Unkeyed again first, so that the next keying is a new attempt with delta TX on.
    ASSERT_EQ(ask({0x1C, 0x00, 0x00}), ok);
    ASSERT_EQ(ask({0x21, 0x02, 0x01}), ok);
    EXPECT_EQ(ask({0x1C, 0x00, 0x01}), ng) << "14.351.000 is outside 20 m";
    ASSERT_EQ(ask({0x21, 0x00, 0x00, 0x10, 0x01}), ok); // -1 kHz
    // 14'350'000 less 1 kHz is 14'349'000, inside the band again.
    EXPECT_EQ(ask({0x1C, 0x00, 0x01}), ok);
}

TEST_P(ModelCommands, MainAndSubReceiversEachHaveTheirOwnVfosAndSquelch) {
    const bool hasSub = GetParam().hasSubReceiver;
    // Given to the main receiver before the switch, so that a squelch shared by both would show up
    // as 50 on the sub.
    ASSERT_EQ(ask({0x14, 0x03, 0x00, 0x50}), ok);
    EXPECT_EQ(ask({0x07, 0xD1}), hasSub ? ok : ng);
    if (!hasSub) {
        // Without a sub receiver even selecting the main one is refused, and there is nothing more
        // to compare.
        EXPECT_EQ(ask({0x07, 0xD0}), ng);
        return;
    }
    EXPECT_EQ(ask({0x14, 0x03}), (Bytes{0x14, 0x03, 0x00, 0x00})) << "the sub's own squelch";
    ASSERT_EQ(ask(join({0x05}, bcd(21'200'000))), ok);
    ASSERT_EQ(ask(join({0x25, 0x01}, bcd(28'400'000))), ok);
    // The sub's two VFOs now differ from the main's, which must both still be on 14.2 MHz.
    EXPECT_EQ(ask({0x07, 0xD0}), ok);
    EXPECT_EQ(ask({0x03}), join({0x03}, bcd(14'200'000)));
    EXPECT_EQ(ask({0x25, 0x01}), join({0x25, 0x01}, bcd(14'200'000)));
    EXPECT_EQ(ask({0x14, 0x03}), (Bytes{0x14, 0x03, 0x00, 0x50}));
    // Going back once more shows that the sub kept its settings while the main receiver was
    // selected.
    EXPECT_EQ(ask({0x07, 0xD1}), ok);
    EXPECT_EQ(ask({0x03}), join({0x03}, bcd(21'200'000)));
    EXPECT_EQ(ask({0x25, 0x01}), join({0x25, 0x01}, bcd(28'400'000)));
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelCommands,
    ::testing::Values(
        ModelCoverage{RadioModel::ic705, 470'000'000, 250'000'000, 400'000'000, 1, false},
        ModelCoverage{RadioModel::ic7300, 74'800'000, std::nullopt, std::nullopt, 1, false},
        ModelCoverage{RadioModel::ic7300mk2, 74'800'000, std::nullopt, std::nullopt, 1, false},
        ModelCoverage{RadioModel::ic7760, 60'000'000, std::nullopt, std::nullopt, 3, true}),
    modelName);

TEST(ModelCoverageEdges, TheIc705TunesNeitherJustAbove200MHzNorJustBelow400MHz) {
    RadioBench bench;
    // The hole takes in its lower end but not its upper one: 200'000'000 is refused, while
    // 400'000'000 can be tuned.
    EXPECT_EQ(bench.ask(0x05, bcd(199'999'999)), ok);
    EXPECT_EQ(bench.ask(0x05, bcd(200'000'000)), ng);
    EXPECT_EQ(bench.ask(0x05, bcd(399'999'999)), ng);
    EXPECT_EQ(bench.ask(0x05, bcd(400'000'000)), ok);
    EXPECT_EQ(bench.radio.state().frequency, 400'000'000);
}

} // namespace
} // namespace orvane::sim::testing
