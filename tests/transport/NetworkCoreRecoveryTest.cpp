// One stream's repair of lost packets both ways: what it answers when the radio asks for our
// packets (only what we sent, each number once, never more than the history), and how it asks
// for the radio's lost packets and hands them on in order, in virtual time.

#include "protocol/WireOrder.h"
#include "transport/IcomUDPStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Each id repeats one byte four times, so it reads the same in either byte order and the checks on
// `address().receiver` can spell the radio's id as four 0x5E bytes.
constexpr std::uint32_t clientId = 0x0C0C0C0C;
constexpr std::uint32_t peerId = 0x5E5E5E5E;

// Lays out the radio's 16-byte header, little endian: length at 0, type at 4, sequence at 6,
// sender id at 8, receiver id at 12. `size` must be at least 16 for these writes to fit, and what
// follows the header stays zero. The types used here are 0 for data or idle, 1 for a retransmit
// request, 4 for I-am-here, 5 for disconnect, 6 for I-am-ready and 7 for ping.
Bytes peerDatagram(std::uint16_t type, std::uint16_t sequence, std::size_t size = 16) {
    Bytes packet(size, 0);
    wire::writeLE32(packet, 0, static_cast<std::uint32_t>(size));
    wire::writeLE16(packet, 4, type);
    wire::writeLE16(packet, 6, sequence);
    wire::writeLE32(packet, 8, peerId);
    wire::writeLE32(packet, 12, clientId);
    return packet;
}

/// A data packet of the radio whose byte 16 names it, so that the order is visible.
Bytes peerData(std::uint16_t sequence) {
    // The 4 bytes after the header set data apart from an idle packet, which is also type 0 but
    // ends at 16 bytes.
    Bytes packet = peerDatagram(0, sequence, 20);
    wire::writeLE16(packet, 16, sequence);
    return packet;
}

// The list form of a request: its own sequence field stays 0 and the numbers asked for follow the
// header, two bytes each. Three numbers make 22 bytes. An empty list would come out at 16 bytes,
// which is the single form asking for number 0.
Bytes listRequest(const std::vector<std::uint16_t> &numbers) {
    Bytes request = peerDatagram(1, 0, 16 + 2 * numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        wire::writeLE16(request, 16 + 2 * i, numbers[i]);
    return request;
}

// A stream already through its handshake, with what it transmits collected in `sent` and what it
// hands on in `packets`. Time passes only through the instants given to `receive`, `sendTracked`
// and `onTimer`, so a test decides exactly what happens before what.
class RepairingStream : public ::testing::Test {
protected:
    const MonotonicTime t0 = MonotonicTime{} + 1h;

    // Both answers arrive at t0 itself, so the handshake measures no delay and the repair waits
    // start from a round trip of zero. The handshake's own packets are then cleared, so that a
    // test finds in `sent` only what it caused.
    RepairingStream() {
        stream.socketReady(t0);
        stream.receive(peerDatagram(4, 0), t0);
        stream.receive(peerDatagram(6, 1), t0);
        EXPECT_EQ(stream.stage(), IcomUDPStream::Stage::ready);
        sent.clear();
    }

    // The stream numbers these from 1: after `sendOurs(3)` the numbers 1 to 3 are sent and 4 is
    // the next. Clearing `sent` leaves only the answers to be collected later.
    void sendOurs(int count) {
        for (int i = 0; i < count; ++i)
            stream.sendTracked(Bytes(20, 0xAA), t0);
        sent.clear();
    }

    /// Fires the stream's timers up to `until`, as its shell would.
    void runTo(MonotonicTime until) {
        // Each timer fires at its own deadline and not at `until`, and the deadline is read again
        // every time because `onTimer` may set a new one. A deadline exactly at `until` still
        // fires. The loop ends only if `onTimer` moves or clears the deadline it was called for.
        while (stream.nextDeadline() && *stream.nextDeadline() <= until)
            stream.onTimer(*stream.nextDeadline());
    }

    // Reads the number that `peerData` wrote behind the header, so it suits only packets built
    // there. `packets` is not cleared between steps: the result covers everything since the test
    // began.
    std::vector<std::uint16_t> handedOn() const {
        std::vector<std::uint16_t> order;
        for (const auto &packet : packets)
            order.push_back(wire::readLE16(packet, 16));
        return order;
    }

    /// Our retransmit requests among `sent`, each as the numbers it names.
    std::vector<std::vector<std::uint16_t>> requests() const {
        std::vector<std::vector<std::uint16_t>> out;
        for (const auto &d : sent) {
            if (wire::readLE16(d, 4) != 1)
                continue;
            // A 16-byte request has no room for a list: its single number stands in the sequence
            // field. Anything longer carries its numbers from byte 16 on, as `listRequest` writes
            // them.
            if (d.size() == 16) {
                out.push_back({wire::readLE16(d, 6)});
                continue;
            }
            std::vector<std::uint16_t> numbers;
            for (std::size_t at = 16; at + 1 < d.size(); at += 2)
                numbers.push_back(wire::readLE16(d, at));
            out.push_back(numbers);
        }
        return out;
    }

    // Declared before `stream`, whose callbacks append to both vectors: they exist before the
    // stream is constructed and outlive it when the fixture is destroyed.
    std::vector<Bytes> sent;
    std::vector<Bytes> packets;
    // The callbacks copy the bytes of each view, so a test can look at them after the call that
    // produced them has returned.
    IcomUDPStream stream{
        clientId,
        t0,
        {.transmit = [this](ByteView d) { sent.emplace_back(d.begin(), d.end()); },
         .releaseSocket = [] {},
         .ready = [](std::optional<TransportError>) {},
         .onPacket = [this](ByteView p) { packets.emplace_back(p.begin(), p.end()); },
         .onDisconnect = [](const TransportError &) {},
         .onLocalNetworkBlocked = [] {}}};
};

// ---- what we answer -----------------------------------------------------------------------

struct HostileRequest {
    const char *name;
    int ourPackets;                      ///< tracked packets we sent first
    Bytes request;                       ///< from the radio's address and port
    std::vector<std::uint16_t> answered; ///< the sequence numbers of our answers, in order
    std::size_t idleAnswers;             ///< how many of them are idle stand-ins
};

class RetransmitAnswers : public RepairingStream,
                          public ::testing::WithParamInterface<HostileRequest> {};

TEST_P(RetransmitAnswers, OnlyWhatWeSentEachNumberOnceAndNeverMoreThanTheHistory) {
    const auto &c = GetParam();
    sendOurs(c.ourPackets);
    stream.receive(c.request, t0);
    std::vector<std::uint16_t> numbers;
    std::size_t idles = 0;
    for (const auto &d : sent) {
        numbers.push_back(wire::readLE16(d, 6));
        idles += d.size() == 16 && wire::readLE16(d, 4) == 0 ? 1 : 0;
    }
    EXPECT_EQ(numbers, c.answered);
    EXPECT_EQ(idles, c.idleAnswers);
    EXPECT_LE(sent.size(), IcomUDPStream::historyCapacity);

    // The same request again is a new request: answered again, just as much.
    const auto first = sent.size();
    sent.clear();
    stream.receive(c.request, t0);
    EXPECT_EQ(sent.size(), first);
}

// Both ends are included. The counter is an int, so a `last` of 65535 still ends the loop, where a
// 16-bit counter would wrap to 0 and go on.
std::vector<std::uint16_t> numbersFrom(int first, int last) {
    std::vector<std::uint16_t> out;
    for (int n = first; n <= last; ++n)
        out.push_back(static_cast<std::uint16_t>(n));
    return out;
}

// Runs through 1 to 300 over and over, 33 full rounds and then 1 to 100, so the 10,000 entries
// name only 300 different numbers.
std::vector<std::uint16_t> tenThousand() {
    std::vector<std::uint16_t> out;
    for (int i = 0; i < 10000; ++i)
        out.push_back(static_cast<std::uint16_t>(1 + i % 300));
    return out;
}

// With 300 packets sent, the 44 idle answers are for 1 to 44, the oldest, which a history of 256
// no longer holds; number 2 alone is such a case too. The 10,000 entries get 256 answers, 1 to
// 256, of which 45 to 256 are the kept packets; 257 to 300 go unanswered because the limit is
// reached.
INSTANTIATE_TEST_SUITE_P(
    Stream, RetransmitAnswers,
    ::testing::Values(
        HostileRequest{"one number kept", 3, peerDatagram(1, 2), {2}, 0},
        HostileRequest{"a number never sent", 3, peerDatagram(1, 4000), {}, 0},
        HostileRequest{"the next number, not sent yet", 3, peerDatagram(1, 4), {}, 0},
        HostileRequest{"a number sent but gone from the history", 300, peerDatagram(1, 2), {2}, 1},
        HostileRequest{"each number twice in the list", 3, listRequest({1, 1, 3, 3}), {1, 3}, 0},
        HostileRequest{"never-sent numbers among kept ones", 3, listRequest({9, 2, 60000}), {2}, 0},
        HostileRequest{"10,000 numbers", 300, listRequest(tenThousand()), numbersFrom(1, 256), 44},
        HostileRequest{"before any packet of ours", 0, listRequest({0, 1, 65535}), {}, 0}),
    [](const auto &info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so "10,000
        // numbers" becomes "10_000_numbers". Two names that differ only in punctuation would
        // collide. The cast is needed because `isalnum` is undefined for negative values of char.
        std::string name = info.param.name;
        for (auto &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// ---- how long we wait ---------------------------------------------------------------------

struct WaitCase {
    // Used as the test's name without any replacement, so it may hold only letters, digits and
    // underscores.
    const char *name;
    /// The I-am-ready after the are-you-ready, or none: a resend went out first.
    std::optional<Duration> handshakeTrip;
    std::vector<Duration> pingTrips; ///< our pings' round trips, in order
    Duration requestInterval;
    Duration hold;
};

// Makes its own stream instead of using `RepairingStream`, whose handshake is already over with a
// round trip of zero; here the handshake's timing is part of the case.
class RepairWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RepairWaits, FollowTheLongestOfTheLatestRoundTripsWithinTheirBounds) {
    const auto &c = GetParam();
    const MonotonicTime t0 = MonotonicTime{} + 1h;
    std::vector<Bytes> sent;
    IcomUDPStream stream(clientId, t0,
                         {.transmit = [&](ByteView d) { sent.emplace_back(d.begin(), d.end()); },
                          .releaseSocket = [] {},
                          .ready = [](std::optional<TransportError>) {},
                          .onPacket = [](ByteView) {},
                          .onDisconnect = [](const TransportError &) {},
                          .onLocalNetworkBlocked = [] {}});
    stream.socketReady(t0);
    stream.receive(peerDatagram(4, 0), t0);
    // Without a trip the answer comes a whole handshake interval later, after the resend. It could
    // then belong to either are-you-ready, so no round trip can be read from it and the waits stay
    // at their starting values.
    MonotonicTime now = t0 + c.handshakeTrip.value_or(IcomUDPStream::handshakeInterval);
    if (!c.handshakeTrip)
        stream.onTimer(now); // the are-you-ready goes out again before the answer
    stream.receive(peerDatagram(6, 1), now);
    ASSERT_EQ(stream.stage(), IcomUDPStream::Stage::ready);
    for (const auto trip : c.pingTrips) {
        // The trip is added only to the reply's arrival and not to `now`, so pings stay one
        // interval apart however long the replies take.
        now += IcomUDPStream::pingInterval;
        sent.clear();
        stream.onTimer(now);
        // The timer may send other packets as well, so the ping is picked out by its type and its
        // 21 bytes.
        const auto ping = std::find_if(sent.begin(), sent.end(), [](const Bytes &d) {
            return d.size() == 21 && wire::readLE16(d, 4) == 7;
        });
        ASSERT_NE(ping, sent.end());
        // The reply repeats the ping's sequence number, which ties it to that ping, and the 1 in
        // byte 16 marks it as a reply.
        Bytes reply = peerDatagram(7, wire::readLE16(*ping, 6), 21);
        reply[16] = 1;
        stream.receive(reply, now + trip);
    }
    EXPECT_EQ(stream.requestInterval(), c.requestInterval);
    EXPECT_EQ(stream.holdLimit(), c.hold);
}

std::vector<Duration> trips(std::initializer_list<Duration> values) {
    return values;
}

// Within the bounds, the request interval is the longest trip plus 10 ms and the hold twice that
// trip plus 50 ms: a trip of 30 ms gives 40 and 110. A trip of 120 ms would give 130 and 290, cut
// to 100 and 200, which also apply before any trip is known. In the case of the latest eight, the
// eight trips of 9 ms push out both the 300 ms and the handshake's 1 ms, leaving 19 and 68.
INSTANTIATE_TEST_SUITE_P(
    Stream, RepairWaits,
    ::testing::Values(WaitCase{"noRoundTripYet", std::nullopt, {}, 100ms, 200ms},
                      WaitCase{"theHandshakesAnswer", 4ms, {}, 14ms, 58ms},
                      WaitCase{"pingsOverTheHandshake", 4ms, trips({20ms, 30ms, 10ms}), 40ms,
                               110ms},
                      WaitCase{"onlyTheLatestEightCount", 1ms,
                               trips({300ms, 9ms, 9ms, 9ms, 9ms, 9ms, 9ms, 9ms, 9ms}), 19ms, 68ms},
                      WaitCase{"aSlowLinkAtTheBounds", 1ms, trips({120ms}), 100ms, 200ms}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- whose packets we take ----------------------------------------------------------------

struct ForeignCase {
    const char *name;
    Bytes datagram;
};

// Changes the two ids and nothing else. Length, type and sequence stay valid, so the ids are the
// only ground for dropping the result.
Bytes withIds(Bytes packet, std::uint32_t sender, std::uint32_t receiver) {
    wire::writeLE32(packet, 8, sender);
    wire::writeLE32(packet, 12, receiver);
    return packet;
}

class ForeignPackets : public RepairingStream, public ::testing::WithParamInterface<ForeignCase> {};

// The radio's packet 1 comes first to give the order a start and `lastHeard` a value. The foreign
// one arrives 1 ms later, so a wrongly refreshed `lastHeard` would show. The radio's own 2 at the
// end must still be handed on: had a foreign data packet numbered 2 been taken, the real one would
// look like a duplicate.
TEST_P(ForeignPackets, AreDroppedAndCountedAndChangeNothing) {
    stream.receive(peerData(1), t0);
    sent.clear();
    stream.receive(GetParam().datagram, t0 + 1ms);
    EXPECT_EQ(stream.rejected(), 1);
    EXPECT_EQ(stream.stage(), IcomUDPStream::Stage::ready) << "not ended";
    EXPECT_TRUE(sent.empty()) << "not answered";
    EXPECT_EQ(stream.address().receiver, (StreamId{0x5E, 0x5E, 0x5E, 0x5E}))
        << "the radio's id kept";
    EXPECT_EQ(stream.missingCount(), 0u) << "the order not moved";
    EXPECT_EQ(stream.lastHeard(), t0) << "a foreign packet is no sign of the radio";
    stream.receive(peerData(2), t0 + 2ms);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 2}));
}

// Byte 16 stays 0, so this is a ping and not a reply: taken as the radio's, it would call for an
// answer, which the check on `sent` would catch.
Bytes foreignPing() {
    Bytes ping = withIds(peerDatagram(7, 3, 21), 0x0BADF00D, clientId);
    return ping;
}

// The disconnects have both ids wrong, then only the sender, then only the receiver, so checking
// just one of the two fields would let one of them end the session.
INSTANTIATE_TEST_SUITE_P(
    Stream, ForeignPackets,
    ::testing::Values(
        ForeignCase{"disconnectWithMadeUpIds", withIds(peerDatagram(5, 9), 0x0BADF00D, 0x0DEFACED)},
        ForeignCase{"disconnectFromAnotherSender",
                    withIds(peerDatagram(5, 9), 0x0BADF00D, clientId)},
        ForeignCase{"disconnectToAnotherClient", withIds(peerDatagram(5, 9), peerId, 0x0DEFACED)},
        ForeignCase{"dataOfAnotherSession", withIds(peerData(2), 0x0BADF00D, 0x0DEFACED)},
        ForeignCase{"dataFarAheadOfAnotherSession", withIds(peerData(1000), 0x0BADF00D, clientId)},
        ForeignCase{"idleOfAnotherSession", withIds(peerDatagram(0, 3), 0x0BADF00D, clientId)},
        ForeignCase{"iAmHereOfAnotherRadio", withIds(peerDatagram(4, 0), 0x0BADF00D, clientId)},
        ForeignCase{"pingOfAnotherSession", foreignPing()},
        ForeignCase{"requestOfAnotherSession", withIds(peerDatagram(1, 1), 0x0BADF00D, clientId)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ForeignHandshake, AnIAmHereForAnotherClientIsNotTakenAndALaterOneChangesNothing) {
    const MonotonicTime t0 = MonotonicTime{} + 1h;
    IcomUDPStream stream(clientId, t0,
                         {.transmit = [](ByteView) {},
                          .releaseSocket = [] {},
                          .ready = [](std::optional<TransportError>) {},
                          .onPacket = [](ByteView) {},
                          .onDisconnect = [](const TransportError &) {},
                          .onLocalNetworkBlocked = [] {}});
    stream.socketReady(t0);
    // Before the first accepted I-am-here the stream has no radio id to compare a sender with, so
    // it is the receiver id, not ours, that gives this packet away.
    stream.receive(withIds(peerDatagram(4, 0), 0x0BADF00D, 0x0DEFACED), t0);
    EXPECT_EQ(stream.stage(), IcomUDPStream::Stage::areYouThere);
    EXPECT_EQ(stream.rejected(), 1);
    stream.receive(peerDatagram(4, 0), t0 + 1ms);
    EXPECT_EQ(stream.stage(), IcomUDPStream::Stage::areYouReady);
    // An I-am-here addressed to us but from another sender, while we wait for the radio's
    // I-am-ready, is not the radio's.
    stream.receive(withIds(peerDatagram(4, 0), 0x0BADF00D, clientId), t0 + 2ms);
    EXPECT_EQ(stream.address().receiver, (StreamId{0x5E, 0x5E, 0x5E, 0x5E}));
    stream.receive(peerDatagram(6, 1), t0 + 3ms);
    EXPECT_EQ(stream.stage(), IcomUDPStream::Stage::ready);
}

// ---- what we ask for ----------------------------------------------------------------------

TEST_F(RepairingStream, AGapIsAskedForAtOnceAndAgainUntilItFillsThenAllGoesOnInOrder) {
    // The handshake here answers at once: the waits are those of a link of no delay.
    const Duration again = stream.requestInterval();
    ASSERT_LT(2 * again, stream.holdLimit()) << "two requests fit in the wait";
    stream.receive(peerData(1), t0);
    stream.receive(peerData(3), t0);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(requests(), (std::vector<std::vector<std::uint16_t>>{{2}})) << "single form";

    sent.clear();
    runTo(t0 + again);
    EXPECT_EQ(requests(), (std::vector<std::vector<std::uint16_t>>{{2}})) << "asked again";

    sent.clear();
    // Packet 6 opens a second gap, 4 and 5, while 2 is still missing. Since `sent` was cleared
    // just before, the check shows that exactly one request went out by the second interval,
    // naming both gaps together.
    stream.receive(peerData(6), t0 + again + 1ms);
    runTo(t0 + 2 * again);
    EXPECT_EQ(requests(), (std::vector<std::vector<std::uint16_t>>{{2, 4, 5}})) << "list form";

    const auto filled = t0 + 2 * again + 1ms;
    stream.receive(peerData(2), filled);
    stream.receive(peerData(3), filled);        // a second copy
    stream.receive(peerDatagram(0, 4), filled); // an idle packet in the place of 4
    stream.receive(peerData(5), filled);
    // Number 4 is absent because an idle packet closes its gap but carries nothing to hand on, and
    // 3 appears once despite its second copy. Packet 6 had to wait until both 4 and 5 were
    // settled.
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(stream.missingCount(), 0u);

    sent.clear();
    runTo(t0 + 2s);
    EXPECT_TRUE(requests().empty()) << "no gap, no request";
}

// The hold runs from the arrival of 3, the first data stuck behind the gap, and not from 1 or 4,
// hence 5 ms plus the hold. The check 1 ns earlier pins the limit exactly. Giving up on 2 releases
// 3 and 4 but does not stop the requests for it, so its late copy still goes on, out of order.
TEST_F(RepairingStream, DataWaitsBehindAGapNoLongerThanTheHoldAndTheMissingOneComesLate) {
    const Duration hold = stream.holdLimit();
    stream.receive(peerData(1), t0);
    stream.receive(peerData(3), t0 + 5ms);
    stream.receive(peerData(4), t0 + 6ms);
    runTo(t0 + 5ms + hold - 1ns);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1}));
    runTo(t0 + 5ms + hold);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 3, 4})) << "handed on after the hold";
    EXPECT_EQ(stream.heldBack(), 0u);

    sent.clear();
    runTo(t0 + 5ms + hold + stream.requestInterval());
    EXPECT_EQ(requests(), (std::vector<std::vector<std::uint16_t>>{{2}})) << "still asked for";
    stream.receive(peerData(2), t0 + 100ms);
    stream.receive(peerData(2), t0 + 101ms);
    stream.receive(peerData(5), t0 + 102ms);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 3, 4, 2, 5})) << "late, once, not lost";
    EXPECT_EQ(stream.receiveCounts().givenUp, 1);
    EXPECT_EQ(stream.receiveCounts().late, 1);
    sent.clear();
    runTo(t0 + 2s);
    EXPECT_TRUE(requests().empty());
}

TEST_F(RepairingStream, IdlePacketsBehindAGapHoldNothingBack) {
    // Only data is held for: a gap before idle packets alone is asked for without hurry.
    stream.receive(peerData(1), t0);
    stream.receive(peerDatagram(0, 3), t0);
    stream.receive(peerDatagram(0, 4), t0);
    runTo(t0 + stream.holdLimit() + 1ms);
    // The gap has outlasted the hold without being given up, so 2 still takes its proper place
    // when it comes. Packet 5 follows at once, since the idle 3 and 4 already account for their
    // numbers.
    EXPECT_EQ(stream.missingCount(), 1u);
    EXPECT_EQ(stream.receiveCounts().givenUp, 0);
    stream.receive(peerData(2), t0 + stream.holdLimit() + 2ms);
    stream.receive(peerData(5), t0 + stream.holdLimit() + 2ms);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 2, 5}));
}

TEST_F(RepairingStream, AnAnswerThatIsNoPacketOfTheRadiosIsDroppedAndCounted) {
    // A radio side that answers a request for a lost idle packet with bytes that are no packet.
    stream.receive(peerData(1), t0);
    stream.receive(peerData(3), t0);
    const Bytes junk = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x00, 0x02, 0x00,
                        0x13, 0x37, 0xC0, 0xDE, 0xFE, 0xED, 0xFA, 0xCE};
    stream.receive(junk, t0 + 1ms);
    // Three bytes cannot hold the 16-byte header, so the length has to be checked before any field
    // is read.
    stream.receive(Bytes{0x10, 0x00, 0x00}, t0 + 1ms);
    EXPECT_EQ(stream.rejected(), 2);
    EXPECT_EQ(stream.missingCount(), 1u) << "the gap is still open";
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1}));
    runTo(t0 + stream.holdLimit());
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 3}));
}

// Only number 2 is missing, so each request names just that one and the number of requests equals
// the tries per number, the immediate first one included. The data behind the gap is released all
// the same.
TEST_F(RepairingStream, AGapThatNeverFillsIsGivenUpAfterABoundedNumberOfRequests) {
    stream.receive(peerData(1), t0);
    stream.receive(peerData(3), t0);
    stream.receive(peerData(4), t0);
    runTo(t0 + 10s);
    EXPECT_EQ(requests().size(), static_cast<std::size_t>(ReceiveOrder::requestsPerNumber));
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 3, 4}));
    EXPECT_EQ(stream.heldBack(), 0u);
}

// An idle packet carries no data, so a jump in its number alone must not count as a gap: otherwise
// the 39,998 numbers from 2 to 39999 would be missing. Data that jumps ahead is treated
// differently, as the next test shows.
TEST_F(RepairingStream, AStrayIdlePacketFarAheadDoesNotMoveTheOrder) {
    stream.receive(peerData(1), t0);
    stream.receive(peerDatagram(0, 40000), t0);
    EXPECT_TRUE(requests().empty());
    stream.receive(peerData(2), t0);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 2}));
}

// Packet 3, held behind the missing 2, is handed on before 1000, so data already received survives
// the restart. The missing numbers, 2 and 4 to 999, are forgotten and not requested any more.
TEST_F(RepairingStream, DataFarAheadMeansTheGapCannotBeRepairedAndTheOrderRestartsThere) {
    stream.receive(peerData(1), t0);
    stream.receive(peerData(3), t0);
    stream.receive(peerData(1000), t0);
    stream.receive(peerData(1001), t0);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 3, 1000, 1001}));
    EXPECT_EQ(stream.missingCount(), 0u);
}

// The first data packet sets where the order begins. A fixed start at 1, as the other tests number
// their data, would make 0 look old or repeated.
TEST_F(RepairingStream, ARadioThatNumbersFromElsewhereStartsTheOrderThere) {
    stream.receive(peerData(0), t0);
    stream.receive(peerData(1), t0);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{0, 1}));
    EXPECT_TRUE(requests().empty());
}

// The ordering is set before the first packet arrives. Packet 3 then goes on at once despite the
// missing 2, and 2 follows when it comes; nothing is held, so no timer has a gap to ask about.
TEST_F(RepairingStream, AStreamTakenAsArrivedHandsEachPacketOnAtOnceAndAsksForNothing) {
    stream.setOrdering(IcomUDPStream::Ordering::asArrived);
    stream.receive(peerData(1), t0);
    stream.receive(peerData(3), t0);
    stream.receive(peerDatagram(0, 4), t0); // idle: nothing to hand on
    stream.receive(peerData(2), t0 + 5ms);
    EXPECT_EQ(handedOn(), (std::vector<std::uint16_t>{1, 3, 2}));
    runTo(t0 + 2s);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(stream.heldBack(), 0u);
}

} // namespace
} // namespace orvane
