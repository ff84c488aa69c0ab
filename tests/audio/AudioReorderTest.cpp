// Receive audio reordered and filled on its way into the jitter buffer, in virtual time: what a
// lossy, jittery path leaves of the radio's packets, and what comes out of the ring buffer.

#include "transport/AudioReorder.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "seeded/FaultyLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t perPacket = networkAudioSamplesPerPacket;

// Packet `counter` holds a level of its own in every sample, so a block read back tells which
// packet it was, and a fade of it shows as a falling level.
std::int16_t levelOf(std::uint16_t counter) {
    return static_cast<std::int16_t>(1000 + counter % 30000);
}

Bytes packetFor(std::uint16_t counter) {
    Bytes pcm(perPacket * 2);
    for (std::size_t i = 0; i < perPacket; ++i) {
        const auto value = static_cast<std::uint16_t>(levelOf(counter));
        pcm[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        pcm[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return pcm;
}

float asFloat(double pcm) {
    return static_cast<float>(pcm / 32768.0);
}

// One 10 ms place as it leaves the buffer.
struct Block {
    enum Kind { packet, fade, silence } kind;
    std::uint16_t counter = 0; // the packet played, or the one faded out
};

Block P(std::uint16_t counter) {
    return {Block::packet, counter};
}
Block F(std::uint16_t counter) {
    return {Block::fade, counter};
}
const Block S{Block::silence, 0};

struct Arrival {
    std::uint16_t counter;
    int atMs;
};

struct OrderCase {
    std::string name;
    std::vector<Arrival> arrivals; // in the order they arrive, at non-decreasing times
    std::vector<Block> out;
    std::int64_t concealed = 0, late = 0, duplicates = 0, restarts = 0;
};

// Packets sent every 10 ms, arriving 10 ms apart unless a case says otherwise.
std::vector<Arrival> steady(std::uint16_t first, int count, std::vector<std::uint16_t> lost = {}) {
    std::vector<Arrival> arrivals;
    for (int i = 0; i < count; ++i) {
        const auto counter = static_cast<std::uint16_t>(first + i);
        if (std::find(lost.begin(), lost.end(), counter) == lost.end())
            arrivals.push_back({counter, 10 * i});
    }
    return arrivals;
}

std::vector<Block> played(std::uint16_t first, int count) {
    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(P(static_cast<std::uint16_t>(first + i)));
    return blocks;
}

template <typename T, typename... Parts> std::vector<T> join(std::vector<T> all, Parts... parts) {
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

class AudioReorderCases : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AudioReorderCases, PlacesPacketsByCounterAndFillsThePlacesThatComeDueEmpty) {
    const auto &c = GetParam();
    AudioRingBuffer buffer(audioSampleRate);
    // The reserve already stored, so that a short case is read back as it was written.
    const std::vector<float> reserve(static_cast<std::size_t>(buffer.prefill()), 0.0f);
    buffer.write(reserve);
    AudioReorder order([&](ByteView pcm16) { buffer.writePCM16(pcm16); });
    const MonotonicTime start{std::chrono::hours(1)};
    auto runUntil = [&](MonotonicTime now) {
        while (order.nextDeadline() && *order.nextDeadline() <= now)
            order.onTimer(*order.nextDeadline());
    };
    for (const auto &arrival : c.arrivals) {
        const auto at = start + std::chrono::milliseconds(arrival.atMs);
        runUntil(at);
        const auto pcm = packetFor(arrival.counter);
        order.accept(arrival.counter, pcm, at);
    }
    runUntil(start + 10s);
    EXPECT_EQ(order.heldCount(), 0u);

    ASSERT_EQ(buffer.count(),
              buffer.prefill() + static_cast<std::int64_t>(c.out.size() * perPacket));
    std::vector<float> skipped(reserve.size());
    buffer.read(skipped);
    std::vector<float> out(c.out.size() * perPacket);
    buffer.read(out);
    for (std::size_t b = 0; b < c.out.size(); ++b) {
        const Block &want = c.out[b];
        const float *got = out.data() + b * perPacket;
        SCOPED_TRACE("place " + std::to_string(b));
        for (std::size_t i = 0; i < perPacket; i += 60) {
            const double level = levelOf(want.counter);
            const double expected = want.kind == Block::packet ? level
                                    : want.kind == Block::fade
                                        ? level * static_cast<double>(perPacket - i) / perPacket
                                        : 0.0;
            ASSERT_NEAR(got[i], asFloat(expected), 1.5 / 32768) << "sample " << i;
        }
    }
    EXPECT_EQ(order.counters().concealed, c.concealed);
    EXPECT_EQ(order.counters().late, c.late);
    EXPECT_EQ(order.counters().duplicates, c.duplicates);
    EXPECT_EQ(order.counters().restarts, c.restarts);
    EXPECT_EQ(order.counters().delivered + c.concealed, static_cast<std::int64_t>(c.out.size()));
}

std::vector<OrderCase> orderCases() {
    std::vector<OrderCase> cases;
    cases.push_back({"InOrder", steady(0, 10), played(0, 10)});
    cases.push_back(
        {"SingleLoss", steady(0, 10, {4}), join(played(0, 4), std::vector{F(3)}, played(5, 5)), 1});
    cases.push_back(
        {"TwoSingleLosses", steady(0, 12, {2, 8}),
         join(played(0, 2), std::vector{F(1)}, played(3, 5), std::vector{F(7)}, played(9, 3)), 2});
    cases.push_back({"BurstLoss", steady(0, 10, {3, 4, 5}),
                     join(played(0, 3), std::vector{F(2), S, S}, played(6, 4)), 3});
    // 5 overtaken by 6 and 7, but within the wait for it.
    cases.push_back(
        {"Reordered",
         {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}, {6, 50}, {7, 60}, {5, 72}, {8, 80}, {9, 90}},
         played(0, 10)});
    cases.push_back({"ReorderedPairs",
                     {{1, 0}, {0, 5}, {3, 20}, {2, 25}, {5, 40}, {4, 45}},
                     join(std::vector{P(1)}, played(2, 4)),
                     0,
                     1});
    // 4 comes 40 ms after 5, when its place was filled 30 ms after 5 arrived.
    cases.push_back(
        {"LateArrivalIsDroppedAfterItsPlaceWasFilled",
         {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {5, 50}, {6, 60}, {4, 90}, {7, 90}, {8, 100}},
         join(played(0, 4), std::vector{F(3)}, played(5, 4)),
         1,
         1});
    cases.push_back({"DuplicateOfAPlayedPacket",
                     {{0, 0}, {1, 10}, {2, 20}, {1, 25}, {3, 30}, {4, 40}},
                     played(0, 5),
                     0,
                     0,
                     1});
    cases.push_back({"DuplicateOfAHeldPacket",
                     {{0, 0}, {2, 20}, {2, 22}, {1, 25}, {3, 30}},
                     played(0, 4),
                     0,
                     0,
                     1});
    cases.push_back({"CounterWrapsWithALossAcrossIt", steady(65533, 6, {0}),
                     join(played(65533, 3), std::vector{F(65535)}, played(1, 2)), 1});
    // A jump further than the window is a new count, not a loss to fill.
    cases.push_back({"JumpBeyondTheWindowStartsAfresh",
                     join(steady(0, 4), std::vector<Arrival>{{1000, 40}, {1001, 50}}),
                     join(played(0, 4), played(1000, 2)), 0, 0, 0, 1});
    // Nothing after a loss yet: the place is not known to be due and nothing is made up.
    cases.push_back({"LossAtTheEndIsNotFilled", steady(0, 5, {4}), played(0, 4)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Order, AudioReorderCases, ::testing::ValuesIn(orderCases()),
                         [](const auto &info) { return info.param.name; });

// --- a whole minute over a lossy, jittery path, played at the speaker's steady pace

struct PathCase {
    std::string name;
    double loss;
    Duration delay;
    Duration jitter;       // uniform, 0 to this, on top of the delay
    double lateAtMost = 0; // of the packets: while the wait learns a spread wider than its start
};

class AudioReorderPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(AudioReorderPath, KeepsTheBufferFromRunningDryAndPlaysInOrder) {
    const auto &c = GetParam();
    AudioRingBuffer buffer(audioSampleRate);
    AudioReorder order([&](ByteView pcm16) { buffer.writePCM16(pcm16); });
    sim::FaultyLink<std::uint16_t> link({.loss = c.loss, .delay = c.delay, .jitter = c.jitter}, 7);

    const MonotonicTime start{std::chrono::hours(1)};
    constexpr int packets = 6000; // one minute
    std::vector<float> read(perPacket);
    std::vector<float> played;
    // One millisecond at a time: the radio sends every 10 ms, the speaker reads 10 ms every
    // 10 ms, five milliseconds after the sends.
    for (int ms = 0; ms < packets * 10 + 1000; ++ms) {
        const auto now = start + std::chrono::milliseconds(ms);
        if (ms % 10 == 0 && ms / 10 < packets)
            link.push(static_cast<std::uint16_t>(ms / 10), now);
        for (auto counter : link.takeDue(now)) {
            const auto pcm = packetFor(counter);
            order.accept(counter, pcm, now);
        }
        if (const auto due = order.nextDeadline(); due && *due <= now)
            order.onTimer(now);
        if (ms % 10 == 5 && ms < packets * 10) {
            buffer.read(read);
            played.insert(played.end(), read.begin(), read.end());
        }
    }
    // The packets heard whole, in the order heard: runs of one packet's level, a packet long (a
    // fade that follows starts at the level, one sample more).
    std::vector<std::uint16_t> heard;
    for (std::size_t at = 0; at < played.size();) {
        std::size_t end = at + 1;
        while (end < played.size() && played[end] == played[at])
            ++end;
        const auto level = static_cast<int>(std::lround(played[at] * 32768.0));
        if (level >= 1000)
            for (std::size_t k = 0; k < (end - at) / perPacket; ++k)
                heard.push_back(static_cast<std::uint16_t>(level - 1000));
        at = end;
    }
    EXPECT_EQ(buffer.underruns(), 0);
    EXPECT_LE(static_cast<double>(order.counters().late), c.lateAtMost * packets);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(std::adjacent_find(heard.begin(), heard.end()), heard.end()) << "a packet twice";
    // Every packet sent was heard or had its place filled, but for the last few, still in the
    // buffer when the speaker stopped.
    EXPECT_GE(static_cast<std::int64_t>(heard.size()) + order.counters().concealed, packets - 30);
    // Each place lost or given up on is filled once; a packet that came too late had its place
    // filled, except one that came before the order's first packet.
    const double lostOrLate = c.loss * packets + static_cast<double>(order.counters().late);
    EXPECT_NEAR(static_cast<double>(order.counters().concealed), lostOrLate,
                4 * std::sqrt(lostOrLate) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Path, AudioReorderPath,
    ::testing::Values(PathCase{"Clean", 0.0, 75ms, 0ms},
                      PathCase{"Loss2PercentJitter15ms", 0.02, 60ms, 30ms},
                      PathCase{"Loss5PercentJitter15ms", 0.05, 60ms, 30ms},
                      PathCase{"Loss2PercentNoJitter", 0.02, 75ms, 0ms},
                      // ±40 ms: packets up to 70 ms out of order, beyond the first wait.
                      PathCase{"Jitter40ms", 0.0, 35ms, 80ms, 0.01},
                      PathCase{"Loss2PercentJitter40ms", 0.02, 35ms, 80ms, 0.01},
                      PathCase{"Loss5PercentJitter40ms", 0.05, 35ms, 80ms, 0.01}),
    [](const auto &info) { return info.param.name; });

TEST(AudioReorderWait, ALateStragglerWidensTheWaitAndACleanPathNarrowsItSlowly) {
    AudioReorder order({});
    const MonotonicTime start{std::chrono::hours(1)};
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    const auto pcm = packetFor(0);
    order.accept(0, pcm, at(0));
    order.accept(2, pcm, at(20));
    order.onTimer(at(20) + AudioReorder::defaultWait);
    order.accept(1, pcm, at(60)); // 40 ms after 2: too late
    EXPECT_EQ(order.counters().late, 1);
    EXPECT_EQ(order.wait(), AudioReorder::defaultWait + AudioReorder::waitMargin);

    // A clean path, one packet every 10 ms: nothing changes for `shrinkAfter`, then 1 ms a second.
    std::uint16_t counter = 3;
    auto cleanUntil = [&](Duration end) {
        for (auto t = at(60) + 10ms; t <= at(60) + end; t += 10ms)
            order.accept(counter++, pcm, t);
    };
    cleanUntil(AudioReorder::shrinkAfter - 10ms);
    EXPECT_EQ(order.wait(), AudioReorder::defaultWait + AudioReorder::waitMargin);
    cleanUntil(AudioReorder::shrinkAfter + 5s);
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(order.wait());
    EXPECT_NEAR(static_cast<double>(waitMs.count()), 35.0, 1.0);
    cleanUntil(AudioReorder::shrinkAfter + 30s);
    EXPECT_EQ(order.wait(), AudioReorder::defaultWait);
}

TEST(AudioReorderWait, AWiderWaitKeepsMoreInTheBufferAndSilenceGivesItBack) {
    std::vector<std::size_t> blocks; // the length of each block handed on, in samples
    AudioReorder order([&](ByteView pcm16) { blocks.push_back(pcm16.size() / 2); });
    const MonotonicTime start{std::chrono::hours(1)};
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    const auto pcm = packetFor(0);
    // 1 comes too late twice over: the wait widens by 20 ms, which asks for 40 ms more reserve.
    std::uint16_t next = 0;
    int ms = 0;
    const auto loseOneLate = [&] {
        order.accept(next, pcm, at(ms));
        order.accept(static_cast<std::uint16_t>(next + 2), pcm, at(ms + 20));
        order.onTimer(at(ms + 20) + order.wait());
        order.accept(static_cast<std::uint16_t>(next + 1), pcm, at(ms + 200));
        next = static_cast<std::uint16_t>(next + 3);
        ms += 300;
    };
    loseOneLate();
    loseOneLate();
    EXPECT_EQ(order.wait(), AudioReorder::defaultWait + 2 * AudioReorder::waitMargin);
    const auto wanted = static_cast<std::int64_t>(audioSamplesIn(40));
    EXPECT_EQ(order.extraReserveWanted(), wanted);
    // The first place was filled before the wait widened; the second grows the reserve by at
    // most its own length.
    EXPECT_EQ(blocks, (std::vector<std::size_t>{perPacket, perPacket, perPacket, perPacket,
                                                2 * perPacket, perPacket}));
    const auto loseOne = [&] {
        order.accept(next, pcm, at(ms));
        order.accept(static_cast<std::uint16_t>(next + 2), pcm, at(ms + 20));
        order.onTimer(at(ms + 20) + order.wait());
        next = static_cast<std::uint16_t>(next + 3);
        ms += 300;
    };
    for (int i = 0; i < 3; ++i)
        loseOne();
    EXPECT_EQ(order.extraReserve(), wanted);
    loseOne();
    EXPECT_EQ(order.extraReserve(), wanted) << "no more than the wait asks for";

    // A clean path: the wait narrows after `shrinkAfter`, and packets of silence are left out
    // until the extra is back to what the wait asks for.
    const Bytes silence(perPacket * 2, 0);
    blocks.clear();
    for (int k = 0; k < 4000; ++k, ms += 10)
        order.accept(next++, silence, at(ms));
    EXPECT_EQ(order.wait(), AudioReorder::defaultWait);
    EXPECT_EQ(order.extraReserve(), 0);
    EXPECT_EQ(blocks.size(), 4000u - static_cast<std::size_t>(wanted) / perPacket);
}

TEST(AudioReorderWait, NeverWidensPastTheLongestWait) {
    AudioReorder order({});
    const MonotonicTime start{std::chrono::hours(1)};
    const auto pcm = packetFor(0);
    order.accept(0, pcm, start);
    for (std::uint16_t k = 1; k < 40; k += 2) {
        const auto t = start + std::chrono::milliseconds(200 * k);
        order.accept(static_cast<std::uint16_t>(k + 1), pcm, t);
        order.onTimer(t + order.wait());
        order.accept(k, pcm, t + order.wait() + 50ms); // always too late
    }
    EXPECT_EQ(order.wait(), AudioReorder::longestWait);
}

} // namespace
} // namespace orvane
