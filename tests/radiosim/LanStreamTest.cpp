/*
 * Drives a RadioStream from the client's side, without sockets and on a clock the tests move by
 * hand. Packets built by ClientStream go into receive, the data that comes out is collected in
 * order, and what the stream wants to send is drained with takeOutgoing. Timed behaviour is
 * reached by stepping from deadline to deadline, so seconds of stream time pass without waiting.
 * The table tests give each row a fresh stream and counters, so that numbering starts over. One
 * longer test puts a lossy link in each direction and checks that the data still arrives complete
 * and in order.
 */
#include "LanTestSupport.h"

#include "seeded/FaultyLink.h"
#include "station/Datagram.h"
#include "station/RadioStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

namespace orvane::station {
namespace {

using namespace std::chrono_literals;
using testing::ClientStream;

constexpr std::uint32_t radioId = 0x11223344;

std::uint16_t typeOf(const Bytes &packet) {
    // Reads two bytes at offset 4, so the packet must hold at least 6; the tests check how many
    // packets came back before looking inside one.
    return wire::readLE16(packet, 4);
}
std::uint16_t seqOf(const Bytes &packet) {
    return wire::readLE16(packet, 6);
}

class LanRadioStreamTest : public ::testing::Test {
protected:
    // Starting an hour past the clock's zero tells stream time from clock time: a ping stamp taken
    // from the clock itself would read 3,601,000 ms after one second, not 1000.
    MonotonicTime t0 = MonotonicTime{} + 1h;
    MonotonicTime now = t0;
    StreamCounters counters;
    ClientStream client;
    // Members are initialised in the order they are declared, so t0, counters and client must stay
    // above the stream that is built from them.
    RadioStream stream{radioId, client.id, t0, counters};
    std::vector<Bytes> delivered;

    // Hands the stream one datagram at the current time, keeps the data it releases in
    // `delivered`, and returns all that is waiting to go out, including anything queued earlier
    // and not yet taken.
    std::vector<Bytes> send(const Bytes &datagram) {
        auto received = stream.receive(datagram, now);
        for (auto &packet : received.packets)
            delivered.push_back(std::move(packet));
        return stream.takeOutgoing();
    }
    /// Runs the stream's deadlines up to `until`, returning what it sent.
    std::vector<Bytes> runUntil(MonotonicTime until) {
        while (auto next = stream.nextDeadline()) {
            if (*next > until)
                break;
            // Time steps to each deadline in turn and never backwards, so an overdue deadline is
            // handled at the present time. A run of 300 ms thus sees the deadlines at 100, 200 and
            // 300 ms one by one, not all at the end.
            now = std::max(now, *next);
            stream.advance(now);
        }
        // `until` must not lie before the current time, because the clock is set to it here
        // without a check.
        now = until;
        stream.advance(now);
        return stream.takeOutgoing();
    }
    // The clock does not move during the handshake, so deadlines can be counted from the moment
    // this returns. A failed ASSERT leaves only this helper; the calling test would run on.
    void makeReady() {
        send(client.areYouThere());
        send(client.areYouReady());
        ASSERT_TRUE(stream.isReady());
    }
    /// A tracked data packet whose one payload byte is its own sequence number.
    Bytes dataPacket(std::uint16_t seq) {
        auto packet = client.packet(17, packetType::data, seq);
        // Keeps the low byte only: packet 300 carries 300 & 0xFF = 44, which is why the order
        // table masks its expected values.
        packet[16] = static_cast<std::uint8_t>(seq);
        return packet;
    }
    std::vector<int> deliveredPayloads() const {
        std::vector<int> payloads;
        for (const auto &packet : delivered)
            payloads.push_back(packet[16]);
        return payloads;
    }
};

TEST_F(LanRadioStreamTest, HandshakeIsAnsweredWithTheRadioIdEveryTimeItIsAsked) {
    // Asking twice stands for a client that missed the first answer: the second must be the same,
    // and repeating the first question must not make the stream ready.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto here = send(client.areYouThere());
        ASSERT_EQ(here.size(), 1u);
        EXPECT_EQ(here[0].size(), 16u);
        EXPECT_EQ(typeOf(here[0]), packetType::iAmHere);
        EXPECT_EQ(wire::readLE32(here[0], 8), radioId);
        EXPECT_TRUE(std::equal(client.id.begin(), client.id.end(), here[0].begin() + 12));
        EXPECT_FALSE(stream.isReady());
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto ready = send(client.areYouReady());
        ASSERT_EQ(ready.size(), 1u);
        EXPECT_EQ(ready[0].size(), 16u);
        EXPECT_EQ(typeOf(ready[0]), packetType::ready);
        EXPECT_EQ(wire::readLE32(ready[0], 8), radioId);
        EXPECT_TRUE(stream.isReady());
    }
}

TEST_F(LanRadioStreamTest, MalformedDatagramsAreIgnored) {
    auto wrongLength = client.areYouThere();
    wire::writeLE32(wrongLength, 0, 17);
    auto longer = client.areYouThere();
    longer.push_back(0);
    // An empty datagram, one byte short of a header, 16 bytes that claim 17, and 17 bytes that
    // claim 16: the length field has to match the real size in both directions.
    const Bytes cases[] = {{}, Bytes(15, 0), wrongLength, longer};
    for (const auto &datagram : cases)
        EXPECT_TRUE(send(datagram).empty()) << datagram.size() << " bytes";
}

TEST_F(LanRadioStreamTest, ClientPingIsAnsweredAndItsReplyToOursIsNot) {
    makeReady();
    // The sequence and the stamp come back unchanged, with byte 16 turned to 1 to mark a reply.
    // Their bytes all differ, so a swapped byte order would show.
    const auto reply = send(client.ping(0x0102, 0xCAFEF00D, false));
    ASSERT_EQ(reply.size(), 1u);
    ASSERT_EQ(reply[0].size(), 21u);
    EXPECT_EQ(typeOf(reply[0]), packetType::ping);
    EXPECT_EQ(seqOf(reply[0]), 0x0102);
    EXPECT_EQ(reply[0][16], 1);
    EXPECT_EQ(wire::readLE32(reply[0], 17), 0xCAFEF00Du);
    EXPECT_EQ(wire::readLE32(reply[0], 8), radioId);
    EXPECT_TRUE(std::equal(client.id.begin(), client.id.end(), reply[0].begin() + 12));

    EXPECT_TRUE(send(client.ping(0, 5, true)).empty());
    auto longPing = client.ping(0, 5, false);
    longPing.push_back(0);
    // The length field is made to agree with the 22 bytes, so the packet passes the general length
    // check and is turned down for not having a ping's own size.
    wire::writeLE32(longPing, 0, 22);
    EXPECT_TRUE(send(longPing).empty());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(LanRadioStreamTest, PingsEveryHalfSecondAndIdlesOnlyWhenNothingTrackedWasSent) {
    makeReady();
    const MonotonicTime ready = now;
    EXPECT_TRUE(runUntil(ready + 99ms).empty());
    auto sent = runUntil(ready + 100ms);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 16u);
    EXPECT_EQ(typeOf(sent[0]), packetType::data);
    EXPECT_EQ(seqOf(sent[0]), 1);

    // Pings count from 0 in a numbering of their own, while idle packets share the tracked one.
    // The idle packet sent at 100 ms already took number 1, hence idles starts at 1; those at 200
    // to 1000 ms make ten, and the pings fall at 500 and 1000 ms.
    int pings = 0;
    int idles = 1;
    std::uint32_t lastStamp = 0;
    for (const auto &packet : runUntil(ready + 1000ms)) {
        if (typeOf(packet) == packetType::ping) {
            EXPECT_EQ(seqOf(packet), pings);
            EXPECT_EQ(packet[16], 0);
            lastStamp = wire::readLE32(packet, 17);
            ++pings;
        } else {
            EXPECT_EQ(seqOf(packet), idles + 1) << "idle packets are tracked";
            ++idles;
        }
    }
    EXPECT_EQ(pings, 2);
    EXPECT_EQ(idles, 10);
    EXPECT_EQ(lastStamp, 1000u) << "milliseconds since the stream began";

    // Steady tracked traffic leaves no room for idle packets.
    for (int i = 0; i < 10; ++i) {
        // A tracked packet every 90 ms keeps restarting the 100 ms idle wait. It is 20 bytes long
        // and a ping 21, so a size of 16 can only mean an idle packet.
        stream.sendTracked(Bytes(20, 0), now);
        for (const auto &packet : runUntil(now + 90ms))
            EXPECT_NE(packet.size(), 16u);
    }
}

// Packets get the numbers 1 to 300, so kept[i] holds number i + 1. The last 256 are 45 to 300,
// which makes 45 the oldest that can still be sent again and 44 the first one gone.
TEST_F(LanRadioStreamTest, RetransmitRequestsAreAnsweredFromTheLast256Packets) {
    makeReady();
    std::vector<Bytes> kept;
    for (int i = 0; i < 300; ++i)
        kept.push_back(stream.sendTracked(Bytes(17, static_cast<std::uint8_t>(i)), now));
    stream.takeOutgoing();
    EXPECT_EQ(seqOf(kept[0]), 1);

    const auto single = send(client.packet(16, packetType::retransmit, 300));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], kept[299]);

    // In the list form the numbers start at offset 16, two bytes each; three of them and one stray
    // byte make 23 bytes.
    auto list = client.packet(16 + 3 * 2 + 1, packetType::retransmit, 0);
    wire::writeLE16(list, 16, 299);
    wire::writeLE16(list, 18, 45);
    wire::writeLE16(list, 20, 44); // 256 back from the newest: forgotten
    const auto answered = send(list);
    ASSERT_EQ(answered.size(), 3u) << "the odd trailing byte asks for nothing";
    EXPECT_EQ(answered[0], kept[298]);
    EXPECT_EQ(answered[1], kept[44]);
    EXPECT_EQ(answered[2].size(), 16u) << "an idle packet stands in for a forgotten one";
    EXPECT_EQ(typeOf(answered[2]), packetType::data);
    EXPECT_EQ(seqOf(answered[2]), 44);
}

TEST_F(LanRadioStreamTest, WithTheGarbageFaultALostIdlePacketIsAnsweredWithJunk) {
    makeReady();
    stream.setResendsGarbage(true);
    const auto data = stream.sendTracked(Bytes(17, 0x42), now);
    // Silence for exactly idleAfter makes the stream send an idle packet, which takes the number
    // right after the data packet's.
    now += RadioStream::idleAfter;
    runUntil(now);
    stream.takeOutgoing();
    const std::uint16_t idle = static_cast<std::uint16_t>(seqOf(data) + 1);

    const auto junk = send(client.packet(16, packetType::retransmit, idle));
    ASSERT_EQ(junk.size(), 1u);
    EXPECT_EQ(junk[0].size(), 16u);
    EXPECT_NE(wire::readLE32(junk[0], 0), 16u) << "no header: its length field is wrong";
    EXPECT_FALSE(std::equal(client.id.begin(), client.id.end(), junk[0].begin() + 12))
        << "nor is it addressed to the client";

    const auto resent = send(client.packet(16, packetType::retransmit, seqOf(data)));
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0], data) << "data packets are still sent again as they were";
}

TEST_F(LanRadioStreamTest, WithoutRequestsForLostPacketsWhatArrivesIsTakenAsItComesOnce) {
    makeReady();
    stream.setAsksForLost(false);
    EXPECT_TRUE(send(dataPacket(1)).empty());
    EXPECT_TRUE(send(dataPacket(3)).empty()) << "no request for 2";
    send(dataPacket(3));
    send(dataPacket(2));
    // One second allows at most ten idle packets and two pings, so a single request for packet 2
    // would bring the total to 13.
    EXPECT_TRUE(runUntil(now + 1s).size() <= 12) << "pings and idle packets only";
    // Packet 3 is handed on without waiting for 2, its second copy is dropped, and 2 is still
    // accepted when it comes late.
    EXPECT_EQ(deliveredPayloads(), (std::vector<int>{1, 3, 2}));
}

struct GapCase {
    const char *name;
    std::vector<std::uint16_t> arrivals;
    std::vector<std::vector<std::uint16_t>> requests; ///< one entry per request sent
};

TEST_F(LanRadioStreamTest, EveryGapIsAskedForAtOnceInTheSingleOrTheListForm) {
    // Numbering is expected to start at 1, so a first arrival of 2 already leaves a gap. In the
    // row 1, 3, 5 the arrival of 5 asks for 2 again along with 4, since a request names all that
    // is missing.
    const GapCase cases[] = {
        {"in order", {1, 2, 3}, {}},
        {"one missing", {1, 3}, {{2}}},
        {"several missing", {1, 5}, {{2, 3, 4}}},
        {"first packet missing", {2}, {{1}}},
        {"a second gap asks for both", {1, 3, 5}, {{2}, {2, 4}}},
        {"a late packet closes its gap", {1, 3, 2, 4}, {{2}}},
        {"duplicates open no gap", {1, 1, 2, 2}, {}},
    };
    for (const auto &gap : cases) {
        StreamCounters caseCounters;
        RadioStream fresh{radioId, client.id, now, caseCounters};
        std::vector<std::vector<std::uint16_t>> requests;
        for (const auto seq : gap.arrivals) {
            fresh.receive(dataPacket(seq), now);
            for (const auto &packet : fresh.takeOutgoing()) {
                ASSERT_EQ(typeOf(packet), packetType::retransmit) << gap.name;
                // A request of 16 bytes names one packet in the header's sequence field; a longer
                // one lists its numbers from offset 16.
                if (packet.size() == 16) {
                    requests.push_back({seqOf(packet)});
                } else {
                    std::vector<std::uint16_t> numbers;
                    for (std::size_t at = 16; at + 1 < packet.size(); at += 2)
                        numbers.push_back(wire::readLE16(packet, at));
                    requests.push_back(numbers);
                }
            }
        }
        EXPECT_EQ(requests, gap.requests) << gap.name;
        // Counts request packets, not the numbers in them: 1 then 5 leaves three packets missing
        // but adds one to the counter.
        EXPECT_EQ(caseCounters.retransmitRequestsSent,
                  static_cast<std::int64_t>(gap.requests.size()))
            << gap.name;
    }
}

TEST_F(LanRadioStreamTest, GapIsAskedForAgainEvery100msUntilItHeals) {
    makeReady();
    send(dataPacket(1));
    // Numbers 2 and 3 are missing, and both are asked for in one packet. The clock has not moved
    // since the handshake, so no ping or idle packet can be among the answers.
    ASSERT_EQ(send(dataPacket(4)).size(), 1u);
    const MonotonicTime seen = now;
    const auto countRequests = [](const std::vector<Bytes> &packets) {
        return std::count_if(packets.begin(), packets.end(),
                             [](const Bytes &p) { return typeOf(p) == packetType::retransmit; });
    };
    EXPECT_EQ(countRequests(runUntil(seen + 99ms)), 0);
    EXPECT_EQ(countRequests(runUntil(seen + 100ms)), 1);
    EXPECT_EQ(countRequests(runUntil(seen + 300ms)), 2);
    // One request at once, then one each at 100, 200 and 300 ms.
    EXPECT_EQ(counters.retransmitRequestsSent, 4);

    send(dataPacket(3));
    // Gaps are counted by packet: 3 arriving heals one although 2 is still missing, and the next
    // request shrinks to the single form for 2.
    EXPECT_EQ(counters.gapsHealed, 1);
    const auto stillMissing = runUntil(now + 100ms);
    ASSERT_EQ(countRequests(stillMissing), 1);
    for (const auto &packet : stillMissing) {
        if (typeOf(packet) == packetType::retransmit) {
            EXPECT_EQ(packet.size(), 16u);
            EXPECT_EQ(seqOf(packet), 2);
        }
    }
    // An idle packet standing in for a packet the client no longer has heals the gap too.
    send(client.packet(16, packetType::data, 2));
    EXPECT_EQ(counters.gapsHealed, 2);
    EXPECT_EQ(countRequests(runUntil(now + 1s)), 0);
    // Packets 3 and 4 were held back until the place of 2 was filled. The idle packet fills it but
    // brings no payload, so 2 does not appear.
    EXPECT_EQ(deliveredPayloads(), (std::vector<int>{1, 3, 4}));
}

struct OrderCase {
    const char *name;
    // The values are int because the sign marks idle packets and numbers up to 65535 must fit.
    // Number 0 can therefore be a data packet only.
    std::vector<int> arrivals;  ///< -n: an idle packet numbered n
    std::vector<int> delivered; ///< payloads, which are the low byte of the number
};

TEST_F(LanRadioStreamTest, DataIsDeliveredOnceAndInSequenceOrder) {
    // When 300 arrives the stream stops waiting for 2, releases 3 and 300, and drops 2 when it
    // comes later. Near the wrap, 0 is held until 65535 has arrived, so 0 counts as later than
    // 65535. The jumps, 29999 and 30000, stay below 32768, beyond which a number would count as
    // behind.
    const OrderCase cases[] = {
        {"in order", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"reversed", {4, 3, 2, 1}, {1, 2, 3, 4}},
        {"every packet twice", {1, 1, 3, 2, 3, 2, 4}, {1, 2, 3, 4}},
        {"retransmission after delivery", {1, 2, 3, 2, 1}, {1, 2, 3}},
        {"idle packets hold their places", {1, -3, 4, -2, 5}, {1, 4, 5}},
        {"too far ahead gives the gap up", {1, 3, 300, 2, 301}, {1, 3, 300 & 0xFF, 301 & 0xFF}},
        {"an idle packet far ahead moves nothing", {1, -20000, 3, 2}, {1, 2, 3}},
        // Two jumps of under half the number space bring the order to the wrap.
        {"across the wrap",
         {1, 30000, 60000, 65534, 0, 65535, 1},
         {1, 30000 & 0xFF, 60000 & 0xFF, 0xFE, 0xFF, 0, 1}},
    };
    for (const auto &order : cases) {
        StreamCounters caseCounters;
        RadioStream fresh{radioId, client.id, now, caseCounters};
        std::vector<int> payloads;
        for (const int arrival : order.arrivals) {
            const auto seq = static_cast<std::uint16_t>(arrival < 0 ? -arrival : arrival);
            const auto packet =
                arrival < 0 ? client.packet(16, packetType::data, seq) : dataPacket(seq);
            for (const auto &data : fresh.receive(packet, now).packets)
                payloads.push_back(data[16]);
        }
        EXPECT_EQ(payloads, order.delivered) << order.name;
    }
}

TEST_F(LanRadioStreamTest, OverALossyLinkEveryPacketArrivesOnceAndInOrder) {
    // 10 % loss both ways, some reordering and doubling; the client sends a data packet every
    // 10 ms and idle packets when it has nothing to say, and answers requests from its history.
    makeReady();
    sim::FaultyLink<Datagram> toRadio({0.1, 0.05, 0.05, std::chrono::milliseconds(2)}, 11);
    sim::FaultyLink<Datagram> toClient({0.1, 0.05, 0.05, std::chrono::milliseconds(2)}, 12);
    const Peer peer{"127.0.0.1", 40000};
    // Holds idle packets as well as data, since both use up tracked numbers and either can be
    // lost. A request for a number never sent makes at() throw, which fails the test.
    std::map<std::uint16_t, Bytes> history;
    MonotonicTime lastTracked = now;
    const auto clientSends = [&](Bytes packet) {
        history[wire::readLE16(packet, 6)] = packet;
        lastTracked = now;
        toRadio.push(Datagram{LanPort::civ, peer, std::move(packet)}, now);
    };
    constexpr int count = 1000;
    int sent = 0;
    // A thousand packets at 10 ms take ten seconds; the other two leave time to repair the last
    // losses.
    const MonotonicTime end = now + 12s;
    while (now < end) {
        now += 1ms;
        if (sent < count && (now - t0) % 10ms == 0ms) {
            auto packet = client.track(client.packet(18, packetType::data, 0));
            // The payload has its own count, because idle packets take sequence numbers in
            // between. It needs two bytes to reach 999.
            wire::writeLE16(packet, 16, static_cast<std::uint16_t>(sent++));
            clientSends(std::move(packet));
        } else if (now - lastTracked >= 100ms) {
            clientSends(client.idle());
        }
        for (const auto &datagram : toRadio.takeDue(now)) {
            for (auto &packet : stream.receive(datagram.bytes, now).packets)
                delivered.push_back(std::move(packet));
        }
        stream.advance(now);
        for (auto &packet : stream.takeOutgoing())
            toClient.push(Datagram{LanPort::civ, peer, std::move(packet)}, now);
        for (const auto &datagram : toClient.takeDue(now)) {
            const auto &packet = datagram.bytes;
            if (typeOf(packet) != packetType::retransmit)
                continue;
            std::vector<std::uint16_t> asked;
            if (packet.size() == 16)
                asked.push_back(seqOf(packet));
            for (std::size_t at = 16; at + 1 < packet.size(); at += 2)
                asked.push_back(wire::readLE16(packet, at));
            // Resent packets keep their old numbers and pass through the same lossy link, so they
            // can be lost again. They do not touch lastTracked, so they never delay an idle
            // packet.
            for (const auto seq : asked)
                toRadio.push(Datagram{LanPort::civ, peer, history.at(seq)}, now);
        }
    }
    // The count has to be right before the loop below may index `delivered`.
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(wire::readLE16(delivered[static_cast<std::size_t>(i)], 16), i);
    // With a tenth of a thousand packets lost, about a hundred gaps are expected; a link that
    // dropped nothing would let the test pass without testing repair.
    EXPECT_GT(counters.gapsHealed, 50) << "the link did lose packets";
}

TEST_F(LanRadioStreamTest, DisconnectEndsTheStreamAndCloseSaysGoodbyeOnce) {
    makeReady();
    // Calls receive directly because the send helper throws the goodbye flag away.
    const auto received = stream.receive(client.disconnect(), now);
    EXPECT_TRUE(received.goodbye);
    EXPECT_TRUE(stream.isClosed());
    // Two seconds on an open stream would bring pings and idle packets; a closed one sends nothing
    // and has no deadline left.
    EXPECT_TRUE(runUntil(now + 2s).empty());
    EXPECT_FALSE(stream.nextDeadline());

    StreamCounters otherCounters;
    RadioStream other{radioId, client.id, now, otherCounters};
    other.receive(client.areYouReady(), now);
    other.takeOutgoing();
    other.close();
    other.close();
    const auto goodbye = other.takeOutgoing();
    ASSERT_EQ(goodbye.size(), 1u);
    EXPECT_EQ(goodbye[0].size(), 16u);
    EXPECT_EQ(typeOf(goodbye[0]), packetType::disconnect);
    // Closing twice queued one disconnect, and time passing afterwards must not bring pings or
    // idle packets back.
    other.advance(now + 1s);
    EXPECT_TRUE(other.takeOutgoing().empty());
}

} // namespace
} // namespace orvane::station
