// The link's figures as the client core counts them, against the simulator's radio side on a
// link with a known delay and loss, in virtual time; and the counting itself.

#include "transport/LinkStatistics.h"
#include "SimulatorLink.h"
#include "transport/ReceiveOrder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::SimulatorLink;

SimulatorLink::Options linkWith(Duration oneWay, double loss, std::uint64_t seed = 3) {
    SimulatorLink::Options options;
    options.faults.delay = oneWay;
    options.faults.loss = loss;
    options.seed = seed;
    options.receivesAudio = true; // a steady stream of the radio's packets to lose
    return options;
}

TEST(LinkFigures, ARoundTripOfTwiceTheOneWayDelayReadsAsThatDelay) {
    for (const Duration oneWay : {Duration(5ms), Duration(50ms), Duration(200ms)}) {
        SimulatorLink link(linkWith(oneWay, 0));
        link.newClient();
        ASSERT_EQ(link.openClient(), OpenResult::opened());
        link.runFor(12s);
        const auto figures = link.client().statistics(link.now());
        ASSERT_TRUE(figures.roundTrip);
        const auto measured =
            std::chrono::duration_cast<std::chrono::milliseconds>(*figures.roundTrip);
        const auto expected = std::chrono::duration_cast<std::chrono::milliseconds>(2 * oneWay);
        EXPECT_NEAR(measured.count(), expected.count(), 2) << expected.count() << " ms";
        EXPECT_EQ(figures.packetsLost, 0);
        EXPECT_GT(figures.packetsReceived, 400) << "audio packets at 50 a second";
    }
}

TEST(LinkFigures, FivePercentLossShowsLossesRecoveredByAsking) {
    SimulatorLink link(linkWith(10ms, 0.05));
    link.newClient();
    ASSERT_EQ(link.openClient(), OpenResult::opened());
    link.runFor(30s);
    const auto figures = link.client().statistics(link.now());
    ASSERT_GT(figures.packetsReceived, 1000);
    const double lostShare = static_cast<double>(figures.packetsLost) /
                             static_cast<double>(figures.packetsReceived + figures.packetsLost);
    EXPECT_GT(lostShare, 0.02);
    EXPECT_LT(lostShare, 0.09);
    // Lost audio is filled in, not asked for; of the rest, a request or its answer is lost now
    // and then too, and asked again: most come back.
    EXPECT_GT(figures.audioConcealed, 0);
    const auto askedFor = figures.packetsLost - figures.audioConcealed;
    EXPECT_GT(askedFor, 0);
    EXPECT_GT(figures.packetsRecovered, askedFor * 8 / 10);
    EXPECT_LE(figures.packetsRecovered, askedFor);
    ASSERT_TRUE(figures.roundTrip);
    EXPECT_NEAR(std::chrono::duration_cast<std::chrono::milliseconds>(*figures.roundTrip).count(),
                20, 2);
}

TEST(LinkFigures, OnlyTheLastTenSecondsOfPingsCount) {
    SimulatorLink link(linkWith(50ms, 0));
    link.newClient();
    ASSERT_EQ(link.openClient(), OpenResult::opened());
    link.runFor(5s);
    ASSERT_TRUE(link.client().statistics(link.now()).roundTrip);
    // Read later with no newer replies, the old ones have left the window.
    EXPECT_FALSE(link.client().statistics(link.now() + LinkStatistics::window + 1s).roundTrip);
}

TEST(LinkFigures, AnUnaskedOrRepeatedPingReplyIsNoRoundTrip) {
    SimulatorLink link(linkWith(5ms, 0));
    link.newClient();
    ASSERT_EQ(link.openClient(), OpenResult::opened());
    const auto *control = link.client().stream(NetworkStream::control);
    const auto before = control->roundTrips().size();
    // A reply to a ping never sent, and one to a ping answered already.
    Bytes reply(21, 0);
    reply[0] = 21;
    reply[4] = 7;
    reply[6] = 0xEE;
    reply[7] = 0xEE;
    reply[16] = 1;
    link.sendToClient(NetworkStream::control, reply);
    reply[6] = static_cast<std::uint8_t>(control->pingSeq() - 1);
    reply[7] = static_cast<std::uint8_t>((control->pingSeq() - 1) >> 8);
    link.sendToClient(NetworkStream::control, reply);
    EXPECT_EQ(control->roundTrips().size(), before);
}

TEST(LinkFigures, TheMedianOfTheMiddleValues) {
    EXPECT_EQ(median({}), std::nullopt);
    EXPECT_EQ(median({3ms}), Duration(3ms));
    EXPECT_EQ(median({9ms, 1ms, 5ms}), Duration(5ms));
    EXPECT_EQ(median({9ms, 1ms, 5ms, 3ms}), Duration(4ms));
    EXPECT_EQ(median({400ms, 100ms, 100ms, 100ms, 100ms}), Duration(100ms)) << "one slow reply";
}

TEST(ReceiveCounts, LostNumbersAreCountedOnceAndRecoveredWhenTheyCome) {
    ReceiveOrder order;
    const Bytes packet(20, 0);
    order.accept(1, packet, false, {});
    order.accept(4, packet, false, {}); // 2 and 3 lost
    order.takeRequest({});
    order.takeRequest({}); // asked twice, lost once each
    order.accept(3, packet, false, {});
    order.accept(3, packet, false, {}); // a duplicate is nothing new
    EXPECT_EQ(order.counts().received, 3);
    EXPECT_EQ(order.counts().lost, 2);
    EXPECT_EQ(order.counts().recovered, 1);
    order.accept(2, packet, false, {});
    EXPECT_EQ(order.counts().recovered, 2);
    EXPECT_EQ(order.counts().received, 4);
}

} // namespace
} // namespace orvane
