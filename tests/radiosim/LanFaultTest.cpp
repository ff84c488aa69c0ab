/*
 * Pushes numbered datagrams through the seeded faulty link and reads from what comes out which
 * were lost, doubled, held back or overtaken. The tests supply the time: push and takeDue get the
 * moment as an argument, so nothing waits and limits can be checked to the nanosecond. Faults are
 * drawn from the seed, so a run can be repeated exactly and its rates compared with the configured
 * ones.
 */
#include "seeded/FaultyLink.h"
#include "station/Datagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace orvane::sim {
namespace {

using namespace std::chrono_literals;

using station::Datagram;
using station::LanPort;
using station::Peer;
using Link = FaultyLink<Datagram>;

const MonotonicTime t0 = MonotonicTime{} + 1h;

// The number goes into two bytes, high one first: 300 becomes 01 2C. It has to stay below 65536 or
// numbers would repeat.
Datagram numbered(int n) {
    return Datagram{LanPort::civ, Peer{"127.0.0.1", 40000},
                    Bytes{static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}};
}

int numberOf(const Datagram &datagram) {
    return (datagram.bytes[0] << 8) | datagram.bytes[1];
}

/// Pushes `count` numbered datagrams 1 ms apart and drains the link to the end.
std::vector<int> runLink(LinkFaults faults, std::uint64_t seed, int count) {
    Link link(faults, seed);
    std::vector<int> out;
    MonotonicTime now = t0;
    for (int n = 0; n < count; ++n, now += 1ms) {
        link.push(numbered(n), now);
        for (const auto &datagram : link.takeDue(now))
            out.push_back(numberOf(datagram));
    }
    // An hour later everything still held is due; without this last call a datagram held at the
    // end would look lost.
    for (const auto &datagram : link.takeDue(now + 1h))
        out.push_back(numberOf(datagram));
    return out;
}

TEST(LanFaultyLink, WithoutFaultsEveryDatagramPassesAtOnceInOrder) {
    const auto out = runLink({}, 1, 1000);
    ASSERT_EQ(out.size(), 1000u);
    for (int n = 0; n < 1000; ++n)
        EXPECT_EQ(out[static_cast<std::size_t>(n)], n);
}

TEST(LanFaultyLink, TheSeedReproducesARunAndAnotherSeedGivesAnother) {
    // In order: loss, duplication, reordering, delay; a fifth value, where given, is the jitter.
    const LinkFaults faults{0.2, 0.1, 0.1, 3ms};
    EXPECT_EQ(runLink(faults, 7, 2000), runLink(faults, 7, 2000));
    EXPECT_NE(runLink(faults, 7, 2000), runLink(faults, 8, 2000));
}

TEST(LanFaultyLink, LossAndDuplicationHappenAtTheirRates) {
    constexpr int count = 20000;
    struct Case {
        const char *name;
        LinkFaults faults;
        // 1 minus the loss, or 1 plus the share of duplicates.
        double expectedRatio; ///< datagrams out per datagram in
    };
    const Case cases[] = {
        {"10 % loss", {0.1, 0, 0, {}}, 0.9},
        {"30 % loss", {0.3, 0, 0, {}}, 0.7},
        {"10 % duplicates", {0, 0.1, 0, {}}, 1.1},
        {"reordering neither loses nor adds", {0, 0, 0.3, {}}, 1.0},
    };
    for (const auto &c : cases) {
        // The tolerance is 200 datagrams of 20000, about three standard deviations at 30 % loss,
        // where chance has the widest spread.
        const auto out = runLink(c.faults, 3, count);
        EXPECT_NEAR(static_cast<double>(out.size()) / count, c.expectedRatio, 0.01) << c.name;
    }
}

TEST(LanFaultyLink, AReorderedDatagramFollowsTheNextOneOrLeavesAfterTheLongestHold) {
    // Even at probability 1 only every other datagram is held: 0 waits, 1 passes and releases it,
    // then 2 and 3 do the same.
    const auto swapped = runLink({0, 0, 1.0, {}}, 1, 4);
    EXPECT_EQ(swapped, (std::vector<int>{1, 0, 3, 2}));

    Link link({0, 0, 1.0, {}}, 1);
    link.push(numbered(9), t0);
    // No second datagram follows, so only time can free this one, and not a nanosecond early.
    EXPECT_TRUE(link.takeDue(t0 + Link::longestHold - 1ns).empty());
    EXPECT_EQ(link.nextDeadline(), t0 + Link::longestHold);
    EXPECT_EQ(link.takeDue(t0 + Link::longestHold).size(), 1u);
    EXPECT_FALSE(link.nextDeadline());
}

TEST(LanFaultyLink, DelayHoldsEveryDatagramForExactlyTheDelay) {
    Link link({0, 0, 0, 25ms}, 1);
    link.push(numbered(1), t0);
    link.push(numbered(2), t0 + 1ms);
    // The deadline belongs to the earliest datagram; the second one, pushed 1 ms later, is due at
    // 26 ms.
    EXPECT_EQ(link.nextDeadline(), t0 + 25ms);
    EXPECT_TRUE(link.takeDue(t0 + 25ms - 1ns).empty());
    const auto first = link.takeDue(t0 + 25ms);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(numberOf(first[0]), 1);
    EXPECT_EQ(link.takeDue(t0 + 26ms).size(), 1u);
}

TEST(LanFaultyLink, JitterKeepsEachDatagramAndCopyWithinItsRangeAndLetsCloseOnesOvertake) {
    // 1 ms apart with up to 10 ms of jitter: many overtake, none leaves early or late.
    constexpr int count = 2000;
    const LinkFaults faults{0, 0.2, 0, 5ms, 10ms};
    Link link(faults, 5);
    std::vector<int> order;
    int copies = 0;
    MonotonicTime now = t0;
    // The last push is at 1999 ms and can leave up to 5 + 10 ms later, so 20 more steps empty the
    // link.
    for (int step = 0; step < count + 20; ++step, now += 1ms) {
        if (step < count)
            link.push(numbered(step), now);
        for (const auto &datagram : link.takeDue(now)) {
            const int n = numberOf(datagram);
            const auto sentAt = t0 + n * 1ms;
            ASSERT_GE(now, sentAt + faults.delay) << n;
            ASSERT_LE(now, sentAt + faults.delay + faults.jitter) << n;
            // A number seen before is a duplicate; its copy has to keep to the same time range, as
            // the checks above run for it too.
            if (std::find(order.begin(), order.end(), n) != order.end())
                ++copies;
            order.push_back(n);
        }
    }
    EXPECT_FALSE(link.nextDeadline());
    EXPECT_NEAR(static_cast<double>(copies) / count, 0.2, 0.03);
    int overtaken = 0;
    // Counts each step back in the sequence. A copy right behind its original has the same number
    // and is not counted.
    for (std::size_t i = 1; i < order.size(); ++i)
        overtaken += order[i] < order[i - 1] ? 1 : 0;
    EXPECT_GT(overtaken, count / 10);
}

} // namespace
} // namespace orvane::sim
