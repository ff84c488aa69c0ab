// The stream layer on its own: handshake, keep-alive, tracked sends with their history and the
// answers to retransmission requests, goodbye and failure; every timer at its edges, in
// virtual time.

#include "NetworkCoreTestBytes.h"
#include "transport/IcomUDPStream.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::concat;
using testing::hex;
using Stage = IcomUDPStream::Stage;

// The id travels little-endian, so 0x0A0B0C0D appears on the wire as 0D 0C 0B 0A. Packets from us
// carry it as sender at offset 8, packets from the radio as receiver at offset 12.
constexpr std::uint32_t ourId = 0x0A0B0C0D;
const Bytes ourIdBytes = hex("0D0C0B0A");
// Kept as raw bytes, because the stream has to echo the radio's id exactly as it came, without
// caring about its byte order.
const Bytes radioIdBytes = hex("11223344");

// Builds a packet as the radio would send it: length at 0, type at 4, sequence at 6, all
// little-endian, then the radio's id and ours. Sequence 300 becomes 2C 01. The size must be at
// least 16, since the ids are written up to byte 15; anything beyond stays zero for the test to
// fill.
Bytes fromRadio(std::uint16_t type, std::uint16_t sequence, std::size_t size = 16) {
    Bytes packet(size, 0);
    packet[0] = static_cast<std::uint8_t>(size);
    packet[1] = static_cast<std::uint8_t>(size >> 8);
    packet[4] = static_cast<std::uint8_t>(type);
    packet[6] = static_cast<std::uint8_t>(sequence);
    packet[7] = static_cast<std::uint8_t>(sequence >> 8);
    std::copy(radioIdBytes.begin(), radioIdBytes.end(), packet.begin() + 8);
    std::copy(ourIdBytes.begin(), ourIdBytes.end(), packet.begin() + 12);
    return packet;
}

// The 16-byte packet expected from us. Type and sequence are given as wire bytes, so "0600 0100"
// is type 6 with sequence 1. The receiver is all zeros until the radio has told us its id.
Bytes ours(const char *typeAndSequence, const Bytes &receiver) {
    return concat({hex("10000000"), hex(typeAndSequence), ourIdBytes, receiver});
}

// Drives a stream with no socket and no clock. Tests pass the time in by hand, and the callbacks
// record what comes out in the vectors and counters below.
class StreamTest : public ::testing::Test {
protected:
    // Well away from the clock's zero, so a ping that carried the time since the epoch instead of
    // since construction would be off by an hour.
    const MonotonicTime t0 = MonotonicTime{} + 1h;

    IcomUDPStream::Callbacks callbacks() {
        // The bytes are copied out of the view, so later checks do not depend on how long the
        // stream keeps its buffer.
        return {.transmit = [this](ByteView d) { sent.emplace_back(d.begin(), d.end()); },
                .releaseSocket = [this] { ++releases; },
                .ready = [this](std::optional<TransportError> e) { readyResults.push_back(e); },
                .onPacket = [this](ByteView p) { packets.emplace_back(p.begin(), p.end()); },
                .onDisconnect = [this](const TransportError &e) { disconnects.push_back(e); },
                .onLocalNetworkBlocked = [this] { ++blocked; }};
    }

    // What a shell does: fire the timer at each deadline up to `until`.
    void advanceTo(MonotonicTime until) {
        // The deadline is read again on each pass because onTimer moves it, and the loop ends when
        // it lies beyond `until` or is gone. The bound is inclusive: advancing to x - 1ns and then
        // to x pins a tick to exactly x.
        while (stream.nextDeadline() && *stream.nextDeadline() <= until)
            stream.onTimer(*stream.nextDeadline());
    }

    // Walks the whole handshake: type 4 answers are-you-there, type 6 answers are-you-ready. The
    // ping and idle timers count from `at`. The handshake packets are cleared from sent, but
    // readyResults keeps its one success entry.
    void makeReady(MonotonicTime at) {
        stream.socketReady(t0);
        stream.receive(fromRadio(4, 0), at);
        stream.receive(fromRadio(6, 1), at);
        ASSERT_EQ(stream.stage(), Stage::ready);
        sent.clear();
    }

    // The marker sits in the first byte after the header, where it tells packets apart; the stream
    // fills in the sequence number itself.
    Bytes trackedPacket(std::uint8_t marker) {
        Bytes packet(24, 0);
        packet[0] = 24;
        packet[16] = marker;
        return packet;
    }

    std::vector<Bytes> sent;
    int releases = 0;
    std::vector<std::optional<TransportError>> readyResults;
    std::vector<Bytes> packets;
    std::vector<TransportError> disconnects;
    int blocked = 0;
    // Declared last because its callbacks write to the members above, which must be constructed
    // before it and destroyed after it.
    IcomUDPStream stream{ourId, t0, callbacks()};
};

TEST_F(StreamTest, HandshakePackets) {
    stream.socketReady(t0);
    // A repeated socketReady must not send a second are-you-there.
    stream.socketReady(t0);
    EXPECT_EQ(sent, std::vector<Bytes>{ours("0300 0000", hex("00000000"))});

    stream.receive(fromRadio(4, 0), t0 + 10ms);
    EXPECT_EQ(stream.stage(), Stage::areYouReady);
    EXPECT_EQ(sent.back(), ours("0600 0100", radioIdBytes)) << "the radio's id as received";

    stream.receive(fromRadio(6, 1), t0 + 20ms);
    EXPECT_EQ(stream.stage(), Stage::ready);
    ASSERT_EQ(readyResults.size(), 1u);
    // An empty optional means success; a failed handshake would deliver its error through the same
    // callback.
    EXPECT_FALSE(readyResults[0]);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(StreamTest, HandshakeGivesUpOnTheEleventhTick) {
    stream.socketReady(t0);
    // One nanosecond before the tick nothing may have been resent; at the tick itself the second
    // packet is there.
    advanceTo(t0 + 500ms - 1ns);
    EXPECT_EQ(sent.size(), 1u);
    advanceTo(t0 + 500ms);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]) << "the resend is the same are-you-there";

    // Resends fall at 500, 1000 and so on up to 5000 ms, ten in all. The eleventh tick, at 5500
    // ms, sends nothing more: it reports the timeout, releases the socket and leaves no deadline.
    advanceTo(t0 + 5500ms - 1ns);
    EXPECT_EQ(sent.size(), 11u) << "the first packet and ten resends";
    EXPECT_TRUE(readyResults.empty());
    advanceTo(t0 + 5500ms);
    ASSERT_EQ(readyResults.size(), 1u);
    EXPECT_EQ(readyResults[0], TransportError::timeout("waiting for the radio to answer"));
    EXPECT_EQ(stream.stage(), Stage::closed);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(sent.size(), 11u);
    EXPECT_FALSE(stream.nextDeadline());
}

TEST_F(StreamTest, IAmHereRestartsTheCountButNotThePhase) {
    stream.socketReady(t0);
    advanceTo(t0 + 1200ms);
    // The answer arrives between the ticks at 1000 and 1500 ms. The next tick stays at 1500 rather
    // than moving to 1700, but the count starts over: ten resends from 1500 to 6000 ms, then the
    // timeout at 6500.
    stream.receive(fromRadio(4, 0), t0 + 1200ms);
    sent.clear();
    advanceTo(t0 + 1500ms);
    EXPECT_EQ(sent, std::vector<Bytes>{ours("0600 0100", radioIdBytes)});
    advanceTo(t0 + 6500ms - 1ns);
    EXPECT_TRUE(readyResults.empty());
    EXPECT_EQ(sent.size(), 10u);
    advanceTo(t0 + 6500ms);
    ASSERT_EQ(readyResults.size(), 1u);
    EXPECT_EQ(readyResults[0]->kind(), TransportError::Kind::timeout);
}

TEST_F(StreamTest, IAmReadyBeforeIAmHereIsIgnored) {
    stream.socketReady(t0);
    // Type 6 is no answer to are-you-there, and the radio's id is not known yet. The stream stays
    // in its stage and keeps resending with a zero receiver.
    stream.receive(fromRadio(6, 1), t0 + 10ms);
    EXPECT_EQ(stream.stage(), Stage::areYouThere);
    advanceTo(t0 + 500ms);
    EXPECT_EQ(sent.back(), ours("0300 0000", hex("00000000")));
}

TEST_F(StreamTest, FailuresGoToTheReadyHandlerDuringTheHandshake) {
    struct Case {
        const char *name;
        std::function<void(IcomUDPStream &)> failure;
        TransportError error;
    };
    const Case cases[] = {
        {"disconnect packet", [&](IcomUDPStream &s) { s.receive(fromRadio(5, 0), t0); },
         TransportError::disconnectedByRadio()},
        {"socket failure", [&](IcomUDPStream &s) { s.socketFailed("No route to host", t0); },
         TransportError::connectionFailed("No route to host")},
    };
    for (const auto &c : cases) {
        std::vector<std::optional<TransportError>> ready;
        std::vector<TransportError> lost;
        int released = 0;
        std::size_t transmitted = 0;
        // A new stream for each case, since a failure closes it for good. Before ready, the error
        // has to arrive through ready and not through onDisconnect.
        IcomUDPStream s(ourId, t0,
                        {.transmit = [&](ByteView) { ++transmitted; },
                         .releaseSocket = [&] { ++released; },
                         .ready = [&](std::optional<TransportError> e) { ready.push_back(e); },
                         .onPacket = {},
                         .onDisconnect = [&](const TransportError &e) { lost.push_back(e); },
                         .onLocalNetworkBlocked = {}});
        s.socketReady(t0);
        s.receive(fromRadio(4, 0), t0);
        c.failure(s);
        EXPECT_EQ(ready, std::vector<std::optional<TransportError>>{c.error}) << c.name;
        EXPECT_TRUE(lost.empty()) << c.name;
        EXPECT_EQ(released, 1) << c.name;
        // The two packets are are-you-there and are-you-ready; a disconnect would be the third.
        EXPECT_EQ(transmitted, 2u) << c.name << ": no goodbye before ready";
        s.receive(fromRadio(5, 0), t0);
        EXPECT_EQ(ready.size(), 1u) << c.name << ": reported once";
    }
}

TEST_F(StreamTest, DisconnectAfterReadyGoesToOnDisconnect) {
    makeReady(t0);
    stream.receive(fromRadio(5, 0), t0 + 1s);
    EXPECT_EQ(disconnects, std::vector{TransportError::disconnectedByRadio()});
    // The one entry is the success from makeReady; the loss goes to onDisconnect instead. The
    // goodbye carries sequence 1, the next free number.
    EXPECT_EQ(readyResults.size(), 1u);
    EXPECT_EQ(sent, std::vector<Bytes>{ours("0500 0100", radioIdBytes)});
    EXPECT_EQ(releases, 1);
}

TEST_F(StreamTest, LocalNetworkWait) {
    stream.socketWaiting(false);
    EXPECT_FALSE(stream.isLocalNetworkBlocked());
    stream.socketWaiting(true);
    stream.socketWaiting(true);
    EXPECT_TRUE(stream.isLocalNetworkBlocked());
    // Each report of a blocked local network is passed on, even a repeated one, while an ordinary
    // wait is not.
    EXPECT_EQ(blocked, 2);
}

TEST_F(StreamTest, ReceiveDispatch) {
    makeReady(t0);
    // A ping has exactly 21 bytes: byte 16 is 0 for a request and 1 for a reply, and the sender's
    // time follows. The answer repeats the sequence, 0x0304 as 04 03, and the time bytes, but
    // swaps the two ids.
    Bytes pingRequest = fromRadio(7, 0x0304, 21);
    pingRequest[17] = 0x99;
    Bytes pingReply = pingRequest;
    pingReply[16] = 1;
    const Bytes ourReply =
        concat({hex("15000000 0700 0403"), ourIdBytes, radioIdBytes, hex("01 99000000")});
    // Claims 255 bytes while 21 arrive. Copying the header into the answer would repeat the false
    // length; the expected answer states 0x15, which is 21.
    Bytes lyingPing = pingRequest;
    lyingPing[0] = 0xFF;
    struct Case {
        const char *name;
        Bytes datagram;
        std::vector<Bytes> answer;
        bool reachesOnPacket;
    };
    const Case cases[] = {
        {"empty", {}, {}, false},
        {"shorter than a header", Bytes(15, 0), {}, false},
        {"16-byte type 0 in order", fromRadio(0, 1), {}, false},
        {"16-byte type 7", fromRadio(7, 9), {}, false},
        {"16-byte I-am-ready once ready", fromRadio(6, 1), {}, false},
        {"the radio's ping is answered", pingRequest, {ourReply}, false},
        {"a reply to our ping is not", pingReply, {}, false},
        {"our answer states its real length", lyingPing, {ourReply}, false},
        {"22-byte type 7", fromRadio(7, 0, 22), {}, true},
        {"17-byte list asks for nothing", fromRadio(1, 0, 17), {}, false},
        {"data packet", fromRadio(0, 2, 30), {}, true},
        {"type 4 longer than a header", fromRadio(4, 0, 20), {}, true},
    };
    // All cases run on the same ready stream, so none of them may change its state; the check
    // after the loop confirms that. Packets the stream does not handle itself go up to onPacket.
    for (const auto &c : cases) {
        sent.clear();
        packets.clear();
        stream.receive(c.datagram, t0 + 1s);
        EXPECT_EQ(sent, c.answer) << c.name;
        EXPECT_EQ(packets.size(), c.reachesOnPacket ? 1u : 0u) << c.name;
        if (c.reachesOnPacket && !packets.empty()) {
            EXPECT_EQ(packets[0], c.datagram) << c.name << ": whole, header included";
        }
    }
    EXPECT_EQ(stream.stage(), Stage::ready);
}

TEST_F(StreamTest, RetransmissionFromTheHistory) {
    makeReady(t0);
    for (std::uint8_t marker : {0xA1, 0xA2, 0xA3})
        stream.sendTracked(trackedPacket(marker), t0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1][6], 2) << "numbered from 1";
    EXPECT_EQ(sent[1][16], 0xA2);
    const std::vector<Bytes> tracked = sent;

    sent.clear();
    // A 16-byte request names a single number in its own sequence field. Numbering starts at 1, so
    // number 2 is the second packet sent.
    stream.receive(fromRadio(1, 2), t0);
    EXPECT_EQ(sent, std::vector<Bytes>{tracked[1]}) << "one number: the kept packet, unchanged";

    sent.clear();
    stream.receive(fromRadio(1, 300), t0);
    EXPECT_TRUE(sent.empty()) << "a number never sent is not ours to answer";

    sent.clear();
    // A longer request lists little-endian numbers from offset 16. The seven bytes here ask for 1,
    // 3 and 9 and leave one over; 9 was never sent, so it gets no answer.
    Bytes list = fromRadio(1, 0, 23);
    const Bytes numbers = hex("0100 0300 0900 FF");
    std::copy(numbers.begin(), numbers.end(), list.begin() + 16);
    stream.receive(list, t0);
    EXPECT_EQ(sent, (std::vector<Bytes>{tracked[0], tracked[2]}))
        << "in order; the odd trailing byte asks for nothing";
    // Three tracked packets took 1 to 3. If answers were tracked, they would use up numbers and
    // push the radio's count out of step.
    EXPECT_EQ(stream.sendSeq(), 4) << "answers are not tracked";
}

TEST_F(StreamTest, SequenceWrapsAndTheHistoryStaysBounded) {
    makeReady(t0);
    // Starting from 1, these sends take 1 to 65535, so the next number wraps to 0. The history
    // then holds the last 256, from 65280 to 65535.
    for (int i = 0; i < 65535; ++i)
        stream.sendTracked(Bytes(16, 0), t0);
    EXPECT_EQ(stream.sendSeq(), 0);
    EXPECT_EQ(stream.historySize(), 256u);
    EXPECT_TRUE(stream.historyEntry(65280));
    // Takes number 0 and pushes out 65280. Age has to be judged modulo 65536, since a plain
    // comparison would treat 0 as the oldest entry.
    stream.sendTracked(Bytes(16, 0), t0);
    EXPECT_EQ(stream.sendSeq(), 1);
    EXPECT_TRUE(stream.historyEntry(0));
    EXPECT_FALSE(stream.historyEntry(65280)) << "256 numbers back, across the wrap";
    EXPECT_TRUE(stream.historyEntry(65281));
    EXPECT_EQ(stream.historySize(), 256u);

    sent.clear();
    // 65280 was sent but is no longer kept. Unlike a number never sent, it is answered with an
    // empty type 0 packet under the same number, 0xFF00 or 00 FF on the wire.
    stream.receive(fromRadio(1, 65280), t0);
    EXPECT_EQ(sent, std::vector<Bytes>{ours("0000 00FF", radioIdBytes)});
}

TEST_F(StreamTest, PingEveryHalfSecondWithTheTimeSinceConstruction) {
    // Ready comes 1234 ms after construction, so the first ping is due at 1734 ms. The time it
    // carries still counts from construction: 1734 is 0x06C6, sent as C6 06 00 00, and 2234 is
    // 0x08BA.
    makeReady(t0 + 1234ms);
    const auto pings = [&] {
        std::vector<Bytes> out;
        for (const auto &d : sent)
            if (d.size() == 21)
                out.push_back(d);
        return out;
    };
    advanceTo(t0 + 1734ms - 1ns);
    EXPECT_TRUE(pings().empty());
    advanceTo(t0 + 1734ms);
    EXPECT_EQ(pings(), std::vector<Bytes>{concat({hex("15000000 0700 0000"), ourIdBytes,
                                                  radioIdBytes, hex("00 C6060000")})});
    advanceTo(t0 + 2234ms);
    ASSERT_EQ(pings().size(), 2u);
    EXPECT_EQ(pings()[1],
              concat({hex("15000000 0700 0100"), ourIdBytes, radioIdBytes, hex("00 BA080000")}));
}

TEST_F(StreamTest, LateShellSkipsMissedTicks) {
    makeReady(t0);
    // Ping ticks at 500, 1000, 1500 and 2000 ms have passed unseen. They are made up for with one
    // ping, not four, and the next one is due at 2500 rather than 2700.
    stream.onTimer(t0 + 2200ms);
    std::size_t pings = 0;
    for (const auto &d : sent)
        pings += d.size() == 21 ? 1 : 0;
    EXPECT_EQ(pings, 1u);
    EXPECT_EQ(stream.nextDeadline(), t0 + 2300ms) << "idle keeps its 100 ms phase";
    sent.clear();
    advanceTo(t0 + 2500ms - 1ns);
    EXPECT_EQ(stream.pingSeq(), 1);
    advanceTo(t0 + 2500ms);
    EXPECT_EQ(stream.pingSeq(), 2) << "ping keeps its 500 ms phase";
}

TEST_F(StreamTest, IdlePacketsOnlyAfterAHundredMillisecondsOfQuiet) {
    const auto idles = [&] {
        int count = 0;
        for (const auto &d : sent)
            count += d.size() == 16 && d[4] == 0 ? 1 : 0;
        return count;
    };
    makeReady(t0);
    advanceTo(t0 + 100ms - 1ns);
    EXPECT_EQ(idles(), 0);
    advanceTo(t0 + 100ms);
    EXPECT_EQ(sent, std::vector<Bytes>{ours("0000 0100", radioIdBytes)})
        << "tracked: it takes number 1";
    EXPECT_EQ(stream.sendSeq(), 2);

    // Steady tracked traffic every 50 ms for two seconds: no idle packet at all.
    sent.clear();
    for (auto at = t0 + 150ms; at <= t0 + 2150ms; at += 50ms) {
        // The tick due at `at` fires before the new packet goes out, so it sees 50 ms since the
        // previous one and stays quiet.
        advanceTo(at);
        stream.sendTracked(trackedPacket(0xA0), at);
    }
    EXPECT_EQ(idles(), 0);

    // The last tracked packet at 2150 ms: the tick at 2200 ms sees 50 ms, the one at 2300 ms
    // sees 150 ms of quiet.
    advanceTo(t0 + 2300ms - 1ns);
    EXPECT_EQ(idles(), 0);
    advanceTo(t0 + 2300ms);
    EXPECT_EQ(idles(), 1);

    // Exactly 100 ms of quiet counts; 1 1ns less does not.
    stream.sendTracked(trackedPacket(0xA0), t0 + 2400ms);
    // The tick at 2400 sees no quiet at all, the one at 2500 exactly 100 ms, and that is enough.
    advanceTo(t0 + 2500ms);
    EXPECT_EQ(idles(), 2);
    stream.sendTracked(trackedPacket(0xA0), t0 + 2500ms + 1ns);
    // The tick at 2600 is one nanosecond short of 100 ms, so the idle packet has to wait for the
    // tick at 2700.
    advanceTo(t0 + 2600ms);
    EXPECT_EQ(idles(), 2);
    advanceTo(t0 + 2700ms);
    EXPECT_EQ(idles(), 3);
}

TEST_F(StreamTest, ClosingAReadyStreamSaysGoodbyeOnce) {
    makeReady(t0);
    stream.sendTracked(trackedPacket(0xA0), t0);
    sent.clear();
    int completions = 0;
    // The goodbye carries 2, the next free number, without using it up. The completion runs before
    // close() returns.
    stream.close([&] { ++completions; });
    EXPECT_EQ(sent, std::vector<Bytes>{ours("0500 0200", radioIdBytes)}) << "sequence not advanced";
    EXPECT_EQ(stream.sendSeq(), 2);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(stream.nextDeadline());

    // A second close sends and releases nothing, but its completion still runs, so a caller
    // waiting for it is not left hanging.
    stream.close([&] { ++completions; });
    stream.sendTracked(trackedPacket(0xA0), t0);
    stream.sendUntracked(Bytes(16, 0));
    // Number 1 was tracked before the close, yet a request for it now goes unanswered.
    stream.receive(fromRadio(1, 1), t0);
    EXPECT_EQ(sent.size(), 1u) << "a closed stream sends nothing";
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(disconnects.empty());
}

TEST_F(StreamTest, ClosingDuringTheHandshakeSendsNoGoodbye) {
    stream.socketReady(t0);
    sent.clear();
    // The radio has not confirmed the stream, so there is nobody to say goodbye to; the socket is
    // still released.
    stream.close();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(readyResults.empty()) << "closing is not a failure";
}

TEST_F(StreamTest, CloseFromInsideARetransmissionStopsIt) {
    bool closeOnSend = false;
    IcomUDPStream s(ourId, t0,
                    {.transmit =
                         [&](ByteView d) {
                             sent.emplace_back(d.begin(), d.end());
                             // The goodbye passes through this same callback, so close() is
                             // entered again from inside itself. The stream must already count as
                             // closed before it sends the goodbye, or this would recurse without
                             // end.
                             if (closeOnSend)
                                 s.close();
                         },
                     .releaseSocket = [&] { ++releases; },
                     .ready = {},
                     .onPacket = {},
                     .onDisconnect = {},
                     .onLocalNetworkBlocked = {}});
    s.socketReady(t0);
    s.receive(fromRadio(4, 0), t0);
    s.receive(fromRadio(6, 1), t0);
    for (int i = 0; i < 9; ++i)
        s.sendTracked(Bytes(16, 0), t0);
    sent.clear();
    closeOnSend = true;
    // 16 header bytes and three numbers: 7, 8 and 9, all within the nine packets sent above.
    Bytes list = fromRadio(1, 0, 22);
    list[16] = 7;
    list[18] = 8;
    list[20] = 9;
    s.receive(list, t0);
    // The first answer, then the goodbye its callback caused; nothing after the close.
    ASSERT_EQ(sent.size(), 2u);
    // Only 7 was answered; the second packet is the disconnect. The loop over the list has to
    // notice the close after each send, or 8 and 9 would still go out on a released socket.
    EXPECT_EQ(sent[1][4], 5);
    EXPECT_EQ(releases, 1);
}

} // namespace
} // namespace orvane
