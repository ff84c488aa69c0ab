/*
 * Checks the scope sweeps the simulated radio sends in 0x27 frames: how they are cut into
 * divisions on each link, which window they describe, how often they come and where a station
 * shows in them. The layout and window tests switch output on for one link, let simulated time run
 * and decode the link's recorded frames with divisions(), header() and lastSweep(). Tests that
 * tune first clear the recorded frames afterwards, as sweeps of the old window would otherwise
 * still be in the list. The rate tests use the radio's sweep counter instead of frames.
 */
#include "RadioBench.h"

#include "protocol/BCD.h"
#include "support/CaseName.h"

#include <algorithm>

namespace orvane::sim::testing {
namespace {

// The scope frames a link received, as (division number, payload after the sub-command).
struct Division {
    // Counted from 1 and already decoded from BCD, like count.
    int number;
    int count;
    Bytes rest; // from offset 3 of the scope payload: header and/or amplitudes
};

// Keeps the sweep frames and drops other traffic on the link. The payload is sub-command 0x00,
// scope, division number, division count, then the rest, so 00 00 11 11 opens division 11 of 11.
std::vector<Division> divisions(const std::vector<CIVFrame> &frames) {
    std::vector<Division> result;
    for (const auto &frame : frames) {
        // Four bytes are the least that hold the number and the count; checking the size here
        // keeps the reads below in range. The rest may then be empty.
        if (frame.command != 0x27 || frame.payload.size() < 4 || frame.payload[0] != 0x00)
            continue;
        const ByteView scope = ByteView(frame.payload).subspan(1);
        EXPECT_EQ(scope[0], 0x00) << "main scope";
        result.push_back({static_cast<int>(bcdByteValue(scope[1])),
                          static_cast<int>(bcdByteValue(scope[2])),
                          Bytes(scope.begin() + 3, scope.end())});
    }
    return result;
}

struct Header {
    // Decides how the two frequencies read. The same window is 14'200'000 and 25'000 when centred,
    // but 14'175'000 and 14'225'000 with fixed edges.
    bool centred;
    std::int64_t first;  // centre or lower edge
    std::int64_t second; // half-span or upper edge
    bool outOfRange;
};

// Needs a division 1, as only that one starts with the 12 header bytes: the mode at 0, two
// five-byte BCD frequencies at 1 and 6, and the out-of-range flag at 11.
Header header(const Division &division) {
    const ByteView rest = division.rest;
    return {rest[0] == 0x00, decodeBCDLittleEndian(rest.subspan(1, 5)),
            decodeBCDLittleEndian(rest.subspan(6, 5)), rest[11] != 0};
}

// The amplitudes of the last whole sweep on a link.
Bytes lastSweep(const std::vector<CIVFrame> &frames) {
    const auto all = divisions(frames);
    Bytes amplitudes;
    for (const auto &division : all) {
        // Skipping the 12 header bytes leaves nothing of a serial division 1, but all the
        // amplitudes of a network one.
        const auto from = division.number == 1 ? division.rest.begin() + 12 : division.rest.begin();
        // A new division 1 discards what was gathered before it, so the result holds what follows
        // the last division 1 in the list.
        if (division.number == 1)
            amplitudes.clear();
        amplitudes.insert(amplitudes.end(), from, division.rest.end());
    }
    return amplitudes;
}

// Output is switched per link: the setting goes to the link the command came in on, and the other
// link stays without sweeps.
void enableOutput(RadioBench &bench, Link link) {
    ASSERT_EQ(bench.ask(0x27, {0x11, 0x01}, link), ok);
}

class ScopeLayout : public ::testing::TestWithParam<RadioModel> {};

TEST_P(ScopeLayout, SerialSweepIsAHeaderDivisionAndTenAmplitudeDivisions) {
    RadioBench bench(with([&](RadioOptions &o) {
        o.model = GetParam();
        o.initialFrequency = 14'200'000;
    }));
    enableOutput(bench, Link::serial);
    // Starts the count from an empty list, so that the 11 divisions below are one sweep and
    // nothing else.
    bench.frames(Link::serial).clear();
    bench.run(1ns); // the first sweep is due at once
    const auto sweep = divisions(bench.frames(Link::serial));
    // Asserted rather than expected, because the loop and the checks below index up to division
    // 11.
    ASSERT_EQ(sweep.size(), 11u);
    std::size_t points = 0;
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(sweep[i].number, i + 1);
        EXPECT_EQ(sweep[i].count, 11);
        if (i > 0)
            points += sweep[i].rest.size();
    }
    // Looks at the raw byte, since divisions() has decoded it already: 11 is sent as 0x11, where
    // plain binary would be 0x0B.
    EXPECT_EQ(bench.frames(Link::serial)[10].payload[2], 0x11) << "division numbers are BCD";
    ASSERT_EQ(sweep[0].rest.size(), 12u) << "division 1 carries the header only";
    const auto h = header(sweep[0]);
    EXPECT_TRUE(h.centred);
    EXPECT_EQ(h.first, 14'200'000);
    EXPECT_EQ(h.second, 25'000);
    EXPECT_FALSE(h.outOfRange);
    // The points counted are those of divisions 2 to 11; they must add up to the model's full
    // sweep width.
    EXPECT_EQ(points, GetParam() == RadioModel::ic7760 ? 689u : 475u);
    const auto amplitudes = lastSweep(bench.frames(Link::serial));
    EXPECT_LE(*std::max_element(amplitudes.begin(), amplitudes.end()), 0xA0);
}

TEST_P(ScopeLayout, NetworkSweepIsOneDivisionWithEverything) {
    RadioBench bench(with([&](RadioOptions &o) {
        o.model = GetParam();
        o.initialFrequency = 7'100'000;
    }));
    enableOutput(bench, Link::network);
    bench.frames(Link::network).clear();
    bench.run(1ns);
    const auto sweep = divisions(bench.frames(Link::network));
    ASSERT_EQ(sweep.size(), 1u);
    EXPECT_EQ(sweep[0].number, 1);
    EXPECT_EQ(sweep[0].count, 1);
    const auto h = header(sweep[0]);
    EXPECT_EQ(h.first, 7'100'000);
    // The 12 header bytes share the division with the amplitudes, so the rest is 701 bytes for 689
    // points and 487 for 475.
    EXPECT_EQ(sweep[0].rest.size() - 12, GetParam() == RadioModel::ic7760 ? 689u : 475u);
    EXPECT_TRUE(bench.frames(Link::serial).empty()) << "only the link that asked gets sweeps";
}

INSTANTIATE_TEST_SUITE_P(Models, ScopeLayout,
                         ::testing::Values(RadioModel::ic705, RadioModel::ic7760),
                         [](const auto &info) {
                             return info.param == RadioModel::ic7760 ? "Ic7760" : "Ic705";
                         });

TEST(Scope, CentreModeFollowsTheDialAndTheSpan) {
    RadioBench bench;
    enableOutput(bench, Link::network);
    // The span follows a 0x00 byte as little-endian BCD: 00 00 01 00 00 is 10'000 Hz, which comes
    // back as the half-span. In the next command 00 00 25 14 00 is 14'250'000 Hz.
    EXPECT_EQ(bench.ask(0x27, {0x15, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, Link::network), ok);
    EXPECT_EQ(bench.ask(0x05, {0x00, 0x00, 0x25, 0x14, 0x00}, Link::network), ok);
    bench.frames(Link::network).clear();
    // 50 ms is one period at the 20 sweeps a second a default bench sends, so at least one sweep
    // with the new window arrives.
    bench.run(50ms);
    const auto h = header(divisions(bench.frames(Link::network)).back());
    EXPECT_TRUE(h.centred);
    EXPECT_EQ(h.first, 14'250'000);
    EXPECT_EQ(h.second, 10'000);
}

TEST(Scope, FixedEdgesStayWhileTuningInsideAndMoveWhenTheDialLeaves) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = 14'200'000; }));
    enableOutput(bench, Link::network);
    // Tunes, forgets the older sweeps and reads the newest header. Taking the last division works
    // because a network sweep is a single division, so each one carries a header.
    auto edgesAfterTuningTo = [&](std::int64_t frequency) {
        EXPECT_EQ(bench.ask(0x05, bcdLittleEndian(frequency, 5), Link::network), ok);
        bench.frames(Link::network).clear();
        bench.run(50ms);
        const auto h = header(divisions(bench.frames(Link::network)).back());
        EXPECT_FALSE(h.centred);
        return std::pair<std::int64_t, std::int64_t>{h.first, h.second};
    };
    EXPECT_EQ(bench.ask(0x27, {0x14, 0x00, 0x01}, Link::network), ok);
    using Edges = std::pair<std::int64_t, std::int64_t>;
    // The window is 50 kHz wide and placed around the dial. 14'224'000 is still 1 kHz inside the
    // upper edge; 14'300'000 is outside, and the window is placed around it anew.
    EXPECT_EQ(edgesAfterTuningTo(14'200'000), (Edges{14'175'000, 14'225'000}));
    EXPECT_EQ(edgesAfterTuningTo(14'224'000), (Edges{14'175'000, 14'225'000})) << "inside: stays";
    EXPECT_EQ(edgesAfterTuningTo(14'300'000), (Edges{14'275'000, 14'325'000})) << "left: moves";
}

struct RangeCase {
    RadioModel model;
    std::int64_t frequency;
    bool outOfRange;
};

class ScopeRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ScopeRange, FlagsAWindowReachingBeyondWhatTheModelReceives) {
    const auto &c = GetParam();
    RadioBench bench(with([&](RadioOptions &o) {
        o.model = c.model;
        o.initialFrequency = c.frequency;
    }));
    enableOutput(bench, Link::network);
    bench.run(1ns);
    const auto sweep = divisions(bench.frames(Link::network));
    ASSERT_FALSE(sweep.empty());
    EXPECT_EQ(header(sweep.back()).outOfRange, c.outOfRange);
    const auto amplitudes = lastSweep(bench.frames(Link::network));
    // Bins the radio cannot receive are empty; 40 kHz +/- 25 kHz begins below 30 kHz.
    if (c.frequency == 40'000) {
        // The window runs from 15 kHz to 65 kHz, so the first bin lies below the coverage and the
        // last one inside it.
        EXPECT_EQ(amplitudes.front(), 0);
        EXPECT_GT(amplitudes.back(), 0);
    }
}

// The window reaches 25 kHz to each side of the dial. 469'990'000 ends at 470'015'000, above the
// IC-705's 470 MHz; 74'790'000 ends at 74'815'000, above the IC-7300's 74.8 MHz, while 74'700'000
// ends at 74'725'000 and fits.
INSTANTIATE_TEST_SUITE_P(Edges, ScopeRange,
                         ::testing::Values(RangeCase{RadioModel::ic705, 14'200'000, false},
                                           RangeCase{RadioModel::ic705, 40'000, true},
                                           RangeCase{RadioModel::ic705, 469'990'000, true},
                                           RangeCase{RadioModel::ic7300, 74'790'000, true},
                                           RangeCase{RadioModel::ic7300, 74'700'000, false}),
                         [](const auto &info) {
                             return orvane::testing::caseName(rawValue(info.param.model),
                                                              std::to_string(info.param.frequency));
                         });

// Works by the difference of a running counter, so calls can follow one another without clearing
// frames.
std::int64_t sweepsIn(RadioBench &bench, Duration time) {
    const auto before = bench.radio.counters().scopeSweepsSent;
    bench.run(time);
    return bench.radio.counters().scopeSweepsSent - before;
}

TEST(Scope, SweepsAtTheSetRateOnlyWhileOnAndAskedFor) {
    for (const double rate : {20.0, 5.0}) {
        RadioBench bench(with([&](RadioOptions &o) { o.scopeRate = rate; }));
        EXPECT_EQ(sweepsIn(bench, 1s), 0) << "data output starts off";
        enableOutput(bench, Link::serial);
        // The first sweep goes out at once, so 20 a second fall at 0, 50, ... 950 ms. The next is
        // due at exactly 1 s, and stopping 1 ns earlier keeps it out of the count.
        EXPECT_EQ(sweepsIn(bench, 1s - 1ns), static_cast<std::int64_t>(rate));
        // Scope and output are two switches and sweeps need both; here the output stays on while
        // the scope goes off.
        EXPECT_EQ(bench.ask(0x27, {0x10, 0x00}), ok); // scope off
        EXPECT_EQ(sweepsIn(bench, 1s), 0);
        EXPECT_FALSE(bench.radio.nextDeadline()) << "nothing to wake up for";
        EXPECT_EQ(bench.ask(0x27, {0x10, 0x01}), ok);
        EXPECT_GT(sweepsIn(bench, 1s), 0);
        EXPECT_EQ(bench.ask(0x27, {0x11, 0x00}), ok); // output off
        EXPECT_EQ(sweepsIn(bench, 1s), 0);
    }
}

TEST(Scope, StationsStayPutWhileTheDialMoves) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = 14'200'000; }));
    const auto &stations = bench.radio.stations();
    const auto carrier = std::find_if(stations.begin(), stations.end(), [](const Station &s) {
        return s.kind == StationKind::carrier && std::abs(s.frequency - 14'206'000) < 2'000;
    });
    ASSERT_NE(carrier, stations.end());
    enableOutput(bench, Link::network);
    auto peakNear = [&](std::int64_t dial) {
        EXPECT_EQ(bench.ask(0x05, bcdLittleEndian(dial, 5), Link::network), ok);
        bench.frames(Link::network).clear();
        bench.run(50ms);
        const auto amplitudes = lastSweep(bench.frames(Link::network));
        // N points have N - 1 gaps between them: 475 points over 50 kHz lie about 105.5 Hz apart.
        const double spacing = 50'000.0 / static_cast<double>(amplitudes.size() - 1);
        // The carrier's distance from the left edge, in bins. A carrier on 14'206'000 with the
        // dial on 14'200'000 is 31'000 Hz from the edge, which gives about 293.9.
        const double expected = static_cast<double>(carrier->frequency - (dial - 25'000)) / spacing;
        // Searches seven bins around the expected one, 290 to 296 in that example, so that a
        // stronger station elsewhere in the window cannot be taken for the carrier.
        const auto from = static_cast<std::size_t>(std::max(0.0, expected - 3));
        const auto peak =
            std::max_element(amplitudes.begin() + from, amplitudes.begin() + from + 7);
        EXPECT_GT(*peak, 80) << "a carrier stands far above the noise";
        return std::pair{static_cast<double>(peak - amplitudes.begin()), expected};
    };
    // Moving the dial shifts the expected bin by many places, while the peak must stay within one
    // bin of it.
    for (const std::int64_t dial : {14'200'000, 14'205'000, 14'190'000}) {
        const auto [peak, expected] = peakNear(dial);
        EXPECT_NEAR(peak, expected, 1.0) << "dial " << dial;
    }
}

TEST(Scope, StopsForGoodAfterTheFaultTime) {
    RadioBench bench(with([&](RadioOptions &o) { o.scopeStopsAfterSeconds = 2.0; }));
    enableOutput(bench, Link::serial);
    // 20 sweeps a second from time 0 make 40 before the 2 s mark, where the fault sets in.
    EXPECT_EQ(sweepsIn(bench, 2s - 1ns), 40);
    EXPECT_EQ(sweepsIn(bench, 1s), 0);
    // The radio still accepts both switches after the fault, yet no sweep follows.
    EXPECT_EQ(bench.ask(0x27, {0x10, 0x01}), ok);
    EXPECT_EQ(bench.ask(0x27, {0x11, 0x01}), ok);
    EXPECT_EQ(sweepsIn(bench, 1s), 0);
    EXPECT_EQ(bench.radio.eventLog(), std::vector<std::string>{"Scope stopped sending (fault)"});
}

} // namespace
} // namespace orvane::sim::testing
