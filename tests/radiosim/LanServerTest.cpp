/*
 * Drives a LanServer over simulated time, with hand-built datagrams standing for the network
 * client and a FakeRadio standing for the radio, and checks the replies, session state, counters
 * and notes. No sockets are opened: datagrams go in through receive, and what the server wants to
 * send is drained with takeOutgoing. The fixture's helpers build on each other, handshake to login
 * to negotiate to openCiv, so a test starts at the stage it needs. The clock stands still while
 * packets are sent and moves only when a test changes it, mostly through runUntil. A test that
 * changes options calls makeServer again before using the server.
 */
#include "LanTestSupport.h"

#include "protocol/AudioFormat.h"
#include "seeded/SeededRandom.h"
#include "station/LanServer.h"
#include "station/MediaPackets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orvane::station {
namespace {

using namespace std::chrono_literals;
using namespace testing;

/// One client: its three sockets and streams, and what the radio told it.
struct Client {
    // The three sockets take consecutive ports and the three streams consecutive last id bytes:
    // the defaults give ports 40000, 40001 and 40002 and ids ending in 0xA4, 0xA5 and 0xA6. Tests
    // with several clients must keep these ranges apart wherever the clients are meant to differ.
    explicit Client(std::uint16_t basePort = 40000, std::string address = "127.0.0.1",
                    StreamId id = {0xA1, 0xA2, 0xA3, 0xA4}) {
        control = {address, basePort};
        civ = {address, static_cast<std::uint16_t>(basePort + 1)};
        audio = {address, static_cast<std::uint16_t>(basePort + 2)};
        controlStream.id = id;
        civStream.id = {id[0], id[1], id[2], static_cast<std::uint8_t>(id[3] + 1)};
        audioStream.id = {id[0], id[1], id[2], static_cast<std::uint8_t>(id[3] + 2)};
    }
    Peer control, civ, audio;
    ClientStream controlStream, civStream, audioStream;
    // Stays all zero until login sees an accepted reply; tests compare it with Token{} to tell
    // that none was granted.
    Token token{};
    // Empty until negotiate copies the 16-byte radio identifier out of the capabilities packet.
    Bytes guid;
};

// Tells the kinds of data packet apart by exact length alone and returns a copy of the first
// match. The packet type at offset 4 must be data, which skips control packets that happen to have
// the same size. The length is compared before the type is read, so a shorter datagram is never
// read past its end.
std::optional<Bytes> findPacket(const std::vector<Datagram> &datagrams, std::size_t length,
                                LanPort port = LanPort::control) {
    for (const auto &datagram : datagrams) {
        if (datagram.port == port && datagram.bytes.size() == length &&
            wire::readLE16(datagram.bytes, 4) == packetType::data)
            return datagram.bytes;
    }
    return std::nullopt;
}

// Unlike findPacket this does not look at the packet type, so it suits only lengths that no other
// packet on that port shares.
int countPackets(const std::vector<Datagram> &datagrams, std::size_t length, LanPort port) {
    return static_cast<int>(std::count_if(datagrams.begin(), datagrams.end(), [&](const auto &d) {
        return d.port == port && d.bytes.size() == length;
    }));
}

// The size test comes first so that reading the type at offset 4 stays inside the datagram.
bool hasDisconnect(const std::vector<Datagram> &datagrams, LanPort port) {
    return std::any_of(datagrams.begin(), datagrams.end(), [&](const auto &d) {
        return d.port == port && d.bytes.size() == 16 &&
               wire::readLE16(d.bytes, 4) == packetType::disconnect;
    });
}

class LanServerTest : public ::testing::Test {
protected:
    // Options are filled in before the server is built from them. The two media ports differ from
    // each other and from the client's own, so a test can tell which one a status packet reports.
    LanServerTest() {
        options.username = "operator";
        options.password = "secret";
        options.civPort = 51002;
        options.audioPort = 51003;
        makeServer();
    }

    // Starts over with no sessions, since the old server is replaced. The radio, the clock and the
    // wake count carry on, so a test that loops over cases has to reset the radio's records
    // itself.
    void makeServer() {
        server = std::make_unique<LanServer>(radio, options);
        server->setWake([this] { ++wakes; });
    }

    // Hands over one datagram at the current time and empties the outgoing queue. The result
    // therefore holds everything that was waiting, including packets for other peers, and a later
    // call will not see it again.
    std::vector<Datagram> send(LanPort port, const Peer &peer, const Bytes &bytes) {
        server->receive(Datagram{port, peer, bytes}, now);
        return server->takeOutgoing();
    }
    // Steps from deadline to deadline so that each timer fires at its own time, not all of them
    // late at the end. The loop relies on advance moving nextDeadline on. The given time must not
    // lie before now, because the clock is set to it without a check.
    std::vector<Datagram> runUntil(MonotonicTime until) {
        std::vector<Datagram> out;
        while (auto next = server->nextDeadline()) {
            // A deadline exactly at the end is still served. That lets a test run to a limit minus
            // 1 ms, see nothing, then run to the limit and see the effect.
            if (*next > until)
                break;
            // A deadline may already be in the past; taking the larger value keeps the clock from
            // running backwards.
            now = std::max(now, *next);
            server->advance(now);
            for (auto &datagram : server->takeOutgoing())
                out.push_back(std::move(datagram));
        }
        // Runs even when no deadline was due, so the clock lands on the requested time and output
        // queued earlier is collected.
        now = until;
        server->advance(now);
        for (auto &datagram : server->takeOutgoing())
            out.push_back(std::move(datagram));
        return out;
    }
    std::vector<Datagram> runFor(Duration span) { return runUntil(now + span); }

    // Returns the answers to both steps in order. An empty result means the server ignored the
    // stream, which the CI-V tests use as their sign of refusal.
    std::vector<Datagram> handshake(LanPort port, const Peer &peer, ClientStream &stream) {
        auto out = send(port, peer, stream.areYouThere());
        auto ready = send(port, peer, stream.areYouReady());
        out.insert(out.end(), ready.begin(), ready.end());
        return out;
    }

    // Opens the control stream, sends the credentials and returns the answers to the login packet
    // only, not those of the handshake. The clock does not move.
    std::vector<Datagram> login(Client &client, std::string_view user = "operator",
                                std::string_view password = "secret") {
        handshake(LanPort::control, client.control, client.controlStream);
        auto out =
            send(LanPort::control, client.control,
                 client.controlStream.track(loginPacket(client.controlStream, user, password)));
        // The four token bytes at offset 28 are taken only when the result at offset 48 is zero,
        // so a refused client keeps whatever token it had, normally all zero.
        if (const auto reply = findPacket(out, loginReplySize);
            reply && wire::readBE32(*reply, 48) == 0)
            std::copy_n(reply->begin() + 28, 4, client.token.begin());
        return out;
    }
    std::vector<Datagram> sendControl(Client &client, Bytes packet) {
        return send(LanPort::control, client.control,
                    client.controlStream.track(std::move(packet)));
    }
    /// Logs in and negotiates up to the status packet, which it returns.
    Bytes negotiate(Client &client) {
        // The order matters: the acknowledgement needs the token from the login reply, and the
        // connection request needs the identifier from the capabilities packet that answers the
        // acknowledgement.
        login(client);
        const auto announced = sendControl(
            client, tokenPacket(client.controlStream, requestType::tokenAcknowledge, client.token));
        // The packet is a 66-byte front part and one radio's record, whose first 16 bytes are the
        // identifier copied below.
        const auto capabilities = findPacket(announced, 66 + capabilitiesRecordSize);
        EXPECT_TRUE(capabilities);
        // ASSERT macros cannot be used in a function that returns a value, so a missing packet is
        // recorded by EXPECT and then guarded against by hand, here and with value_or below.
        if (capabilities)
            client.guid.assign(capabilities->begin() + 66, capabilities->begin() + 82);
        const auto status =
            findPacket(sendControl(client, connectionInfoRequest(client.controlStream, client.token,
                                                                 client.guid)),
                       statusPacketSize);
        EXPECT_TRUE(status);
        return status.value_or(Bytes{});
    }
    // Negotiation comes first because a CI-V handshake goes unanswered until the client has been
    // told the ports. The open packet uses CI-V sequence number 0, so the data packets tests send
    // next usually start at 1. The result leaves out the negotiation's packets.
    std::vector<Datagram> openCiv(Client &client) {
        negotiate(client);
        auto out = handshake(LanPort::civ, client.civ, client.civStream);
        const Bytes open{civOpenCommand};
        auto opened = sendCiv(client, civPacket(client.civStream, civMarker::openClose, 0, open));
        out.insert(out.end(), opened.begin(), opened.end());
        return out;
    }
    std::vector<Datagram> sendCiv(Client &client, Bytes packet) {
        return send(LanPort::civ, client.civ, client.civStream.track(std::move(packet)));
    }
    /// Whether a fresh client's login is accepted now.
    bool loginAccepted(Client &client) {
        // This is not a mere query: on success the client stays logged in with its token set, and
        // normally holds the radio from then on.
        const auto reply = findPacket(login(client), loginReplySize);
        return reply && wire::readBE32(*reply, 48) == 0;
    }
    // A busy radio is recognised by a status packet carrying statusRefused, while wrong
    // credentials show as a nonzero result in the login reply. The two refusals are therefore
    // never confused.
    bool refusedAsBusy(const std::vector<Datagram> &out) {
        const auto status = findPacket(out, statusPacketSize);
        return status && wire::readBE32(*status, 48) == statusRefused;
    }

    // Declared before the server, which uses it: members are destroyed in reverse order, so the
    // radio outlives the server.
    FakeRadio radio;
    MonotonicTime now = MonotonicTime{} + 1h;
    LanServerOptions options;
    std::unique_ptr<LanServer> server;
    // Counts the server's calls for a turn, made when it has output that no running call will
    // collect.
    int wakes = 0;
};

TEST(LanCredential, EncodesEachByteThroughTheTableByValuePlusPosition) {
    struct Case {
        const char *name;
        std::string text;
        std::size_t position;
        std::uint8_t expected;
    };
    // The table index is byte plus position. In the wrap case 'z' is 122 at position 15, giving
    // 137; 137 mod 127 is 10, so entry 42 is used. 0xE0 is 224, and 224 mod 127 is 97, which would
    // lead to entry 129, past the table, so the output stays zero.
    const Case cases[] = {
        {"position 0, 0x41 is entry 65", "A", 0, 0x5E},
        {"position 1, 0x41 is entry 66", "AA", 1, 0x4A},
        {"a control character at 0 is entry 1: zero", "\x01", 0, 0x00},
        {"past 126 wraps to entry 32 + (p mod 127)", std::string(15, 'a') + "z", 15, 0x45},
        {"a wrap of 96 or more stays zero", "\xE0", 0, 0x00},
        {"UTF-8 bytes count one by one", "\xC3\xA9", 0, 0x50},
        {"unused positions are zero", "A", 1, 0x00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeCredential(c.text)[c.position], c.expected) << c.name;
    EXPECT_EQ(encodeCredential("abcdefghijklmnopqrst"), encodeCredential("abcdefghijklmnop"))
        << "cut after the 16th byte";
}

// Walks the whole negotiation by hand, without negotiate, so that each packet's fields can be
// checked on the way: login reply, capabilities and connection info, then status.
TEST_F(LanServerTest, AcceptedLoginLeadsToTheStatusPacketWithThePorts) {
    Client client;
    const auto reply = findPacket(login(client), loginReplySize);
    ASSERT_TRUE(reply);
    EXPECT_EQ(wire::readBE32(*reply, 48), 0u);
    EXPECT_NE(client.token, Token{});
    EXPECT_TRUE(server->isHeld());

    const auto announced = sendControl(
        client, tokenPacket(client.controlStream, requestType::tokenAcknowledge, client.token));
    const auto capabilities = findPacket(announced, 168);
    const auto info = findPacket(announced, connectionInfoSize);
    ASSERT_TRUE(capabilities);
    ASSERT_TRUE(info);
    // The identifier sits at offset 66 in one packet and at offset 32 in the other; both must name
    // the same radio, as the client sends it back in its connection request.
    EXPECT_TRUE(
        std::equal(capabilities->begin() + 66, capabilities->begin() + 82, info->begin() + 32))
        << "one radio identifier in both";
    // Building the string from a plain pointer reads up to the first zero byte, so this also
    // relies on the name being zero-terminated inside the packet.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(capabilities->data() + 82)), "IC-705");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(info->data() + 64)), "IC-705");
    client.guid.assign(capabilities->begin() + 66, capabilities->begin() + 82);

    const auto status = findPacket(
        sendControl(client, connectionInfoRequest(client.controlStream, client.token, client.guid)),
        statusPacketSize);
    ASSERT_TRUE(status);
    EXPECT_EQ(wire::readBE32(*status, 48), 0u);
    // Byte 64 is 0 for a live connection and 1 when the radio ends it, as the timed disconnect
    // test checks.
    EXPECT_EQ((*status)[64], 0);
    EXPECT_EQ(wire::readBE16(*status, 66), 51002);
    EXPECT_EQ(wire::readBE16(*status, 70), 51003);
}

TEST_F(LanServerTest, WrongCredentialsGetALoginReplyWithANonZeroResult) {
    struct Case {
        const char *name;
        const char *user;
        const char *password;
    };
    // Two cases differ from the right credentials only in the case of one letter, so the
    // comparison must be exact.
    const Case cases[] = {
        {"wrong password", "operator", "Secret"},
        {"wrong user name", "Operator", "secret"},
        {"no password", "operator", ""},
    };
    std::uint16_t port = 41000;
    for (const auto &c : cases) {
        // Each case gets its own port, 41010, 41020 and 41030, while the server is shared, so the
        // refusal count adds up to 3 after the loop.
        Client client(port += 10);
        const auto reply = findPacket(login(client, c.user, c.password), loginReplySize);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_NE(wire::readBE32(*reply, 48), 0u) << c.name;
        EXPECT_EQ(client.token, Token{}) << c.name;
        EXPECT_FALSE(server->isHeld()) << c.name;
        // A refused client still has the all-zero token; acknowledging with it must not pass for a
        // login.
        EXPECT_TRUE(sendControl(client, tokenPacket(client.controlStream,
                                                    requestType::tokenAcknowledge, Token{}))
                        .empty())
            << c.name << ": nothing is served without a token";
    }
    EXPECT_EQ(server->counters().loginsRefused, 3);
    // Earlier refusals do not lock out a client with the right credentials.
    Client right(42000);
    EXPECT_TRUE(loginAccepted(right));
}

TEST(LanCredential, DecodingGivesBackThePrintableTextAndNothingForAFieldNoTextEncodesTo) {
    // "ab" fills positions 0 and 1 and leaves the rest zero. A valid table byte at position 5 then
    // follows the end of the text, which no encoding can produce, so the whole field is rejected
    // instead of being cut at the gap.
    auto afterZero = encodeCredential("ab");
    afterZero[5] = encodeCredential("x")[0];
    struct Case {
        const char *name;
        std::array<std::uint8_t, 16> field;
        std::optional<std::string> expected;
    };
    // Encoding loses the difference between bytes that reach the same entry. 0xC3 at position 0 is
    // 195, which wraps to 68 + 32 = 100, the entry for 'd'; 0xA9 at position 1 gives 170, which
    // wraps to 43 + 32 = 75, the entry for 'J' there. Decoding picks the printable one. A '~' is
    // 126, so it wraps from position 1 onwards.
    const Case cases[] = {
        {"empty", encodeCredential(""), ""},
        {"a word", encodeCredential("operator"), "operator"},
        {"every punctuation mark", encodeCredential(" !\"#$%&'()*+,-./"), " !\"#$%&'()*+,-./"},
        {"the highest character, wrapping at every position",
         encodeCredential(std::string(16, '~')), std::string(16, '~')},
        {"digits and letters", encodeCredential("0123456789abcdef"), "0123456789abcdef"},
        {"text past 16 bytes was cut", encodeCredential("abcdefghijklmnopqrst"),
         "abcdefghijklmnop"},
        {"a byte no entry of the table has", {0x01}, std::nullopt},
        {"a byte after the end of the text", afterZero, std::nullopt},
        {"non-ASCII reads as the printable text of the same encoding", encodeCredential("\xC3\xA9"),
         "dJ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeCredential(c.field), c.expected) << c.name;
}

TEST_F(LanServerTest, ALoginCheckDecidesWithTheTextsAndAddressAndTheHolderIsKnownByName) {
    std::vector<LoginAttempt> attempts;
    // Once set, this check alone decides. It records each attempt, so the test can also see that
    // it gets the decoded texts, the sender's address and the server's time.
    options.checkLogin = [&](const LoginAttempt &attempt) {
        attempts.push_back(attempt);
        return attempt.user == "alice" && attempt.password == "pass word";
    };
    makeServer();
    Client wrong(41000, "192.0.2.7");
    const auto refusal = findPacket(login(wrong, "alice", "nope"), loginReplySize);
    ASSERT_TRUE(refusal);
    EXPECT_NE(wire::readBE32(*refusal, 48), 0u);
    EXPECT_EQ(server->holderName(), "");

    Client right(41100, "192.0.2.8");
    const auto accepted = findPacket(login(right, "alice", "pass word"), loginReplySize);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(wire::readBE32(*accepted, 48), 0u);
    EXPECT_EQ(server->holderName(), "alice");
    // Exactly one check for each login, in order, whether it was accepted or not.
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[0].password, "nope");
    EXPECT_EQ(attempts[0].address, "192.0.2.7");
    EXPECT_EQ(attempts[0].now, now);
    EXPECT_EQ(attempts[1].address, "192.0.2.8");
    EXPECT_EQ(options.username, "operator") << "the fixed credentials no longer count";

    sendControl(right, tokenPacket(right.controlStream, requestType::tokenRemoval, right.token));
    EXPECT_EQ(server->holderName(), "") << "released";
}

TEST_F(LanServerTest, AFloodOfNewControlStreamsKeepsMemoryBoundedAndTheRadioReachable) {
    options.maxSessions = 8;
    makeServer();
    Client holder(40000);
    ASSERT_TRUE(loginAccepted(holder));
    for (std::uint16_t port = 1; port <= 200; ++port) {
        ClientStream stream;
        // The port is spread over two id bytes, so all 200 streams have different ids as well as
        // different sockets; port 200 gives 0x00 and 0xC8.
        stream.id = {0x10, 0x20, static_cast<std::uint8_t>(port >> 8),
                     static_cast<std::uint8_t>(port)};
        send(LanPort::control, Peer{"198.51.100.1", port}, stream.areYouThere());
        // Gives each stream its own age, so that "oldest" is well defined when the limit of 8
        // forces one out.
        now += 1ms;
    }
    EXPECT_TRUE(server->isHeld()) << "the holder is never the one pushed out";
    EXPECT_EQ(server->holderName(), "operator");
    EXPECT_FALSE(send(LanPort::control, holder.control,
                      holder.controlStream.track(tokenPacket(
                          holder.controlStream, requestType::tokenAcknowledge, holder.token)))
                     .empty())
        << "the holder's stream still answers";
    // The holder leaves first, so the next login depends only on getting a place among the flood's
    // leftover streams.
    sendControl(holder, tokenPacket(holder.controlStream, requestType::tokenRemoval, holder.token));
    Client next(43000, "192.0.2.9");
    EXPECT_TRUE(loginAccepted(next)) << "a newcomer pushes out the flood's oldest stream";
}

TEST_F(LanServerTest, AHostileStormLeavesStreamsBoundedAndTheHolderServed) {
    options.maxSessions = 16;
    makeServer();
    Client holder(40000);
    openCiv(holder);
    ASSERT_TRUE(server->isHeld());
    // The fixed seed replays the same storm on each run, so a failure can be repeated.
    sim::SeededRandom random(32);
    // Junk of every size, new streams from many sockets, and tracked packets far out of order
    // on the holder's own streams, some far larger than any client sends.
    for (int i = 0; i < 3000; ++i) {
        // Kind 0 sends random bytes, kind 1 opens a new control stream, and the others abuse the
        // holder's own streams: kind 2 with a 40-byte payload, kind 3 with 60000 bytes.
        const auto kind = random.between(std::int64_t{0}, std::int64_t{3});
        const auto port = static_cast<LanPort>(random.between(std::int64_t{0}, std::int64_t{2}));
        const Peer stranger{
            "198.51.100." + std::to_string(random.between(std::int64_t{1}, std::int64_t{50})),
            static_cast<std::uint16_t>(random.between(std::int64_t{1024}, std::int64_t{65535}))};
        if (kind == 0) {
            Bytes junk(
                static_cast<std::size_t>(random.between(std::int64_t{0}, std::int64_t{9000})));
            for (auto &byte : junk)
                byte = static_cast<std::uint8_t>(random.next());
            send(port, stranger, junk);
        } else if (kind == 1) {
            ClientStream stream;
            // The loop counter over two bytes keeps ids distinct: the last value, 2999, gives 0x0B
            // and 0xB7.
            stream.id = {0x77, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 1};
            send(LanPort::control, stranger, stream.areYouThere());
        } else {
            // The holder is attacked on two streams only; when the audio port is drawn, the packet
            // goes to the CI-V stream.
            auto &stream = port == LanPort::control ? holder.controlStream : holder.civStream;
            const Peer &peer = port == LanPort::control ? holder.control : holder.civ;
            const auto size = kind == 2 ? std::size_t{40} : std::size_t{60000};
            auto packet = civPacket(stream, civMarker::data, 7, Bytes(size, 0xFE));
            // Overwrites the stream sequence number with any 16-bit value, so packets look far
            // ahead, far behind or repeated.
            wire::writeLE16(packet, 6, static_cast<std::uint16_t>(random.next()));
            send(port == LanPort::control ? LanPort::control : LanPort::civ, peer, packet);
        }
        now += 1ms;
        // Checked after each datagram, so going over the limit even for a moment is caught.
        EXPECT_LE(server->sessionCount(), 16u);
    }
    EXPECT_TRUE(server->isHeld());
    EXPECT_EQ(server->holderName(), "operator");
    for (const auto &civ : radio.civ)
        EXPECT_LE(civ.size(), LanServer::largestMediaDatagram) << "no giant reached the radio";
}

TEST_F(LanServerTest, ListenersHearTheRadioAsTheHolderDoesAndNothingOfTheirsReachesIt) {
    options.listeners = 1;
    makeServer();
    Client holder(40000);
    openCiv(holder);
    // A different sender id, besides the port, makes this a client of its own. It goes through the
    // same negotiation as the holder and becomes a listener because the radio is already held.
    Client listener(41000, "127.0.0.1", {0xB1, 0xB2, 0xB3, 0xB4});
    openCiv(listener);
    EXPECT_EQ(server->listenerCount(), 1u);
    EXPECT_EQ(server->holderName(), "operator");
    Client third(42000, "127.0.0.1", {0xC1, 0xC2, 0xC3, 0xC4});
    EXPECT_TRUE(refusedAsBusy(login(third))) << "no listener place left";

    ASSERT_TRUE(radio.sink);
    const Bytes report{0xFE, 0xFE, 0x00, 0xA4, 0x00, 0x00, 0x00, 0x07, 0x14, 0x00, 0xFD};
    // The sink is called outside any server call, so nothing returns the resulting datagrams
    // directly; the short run below collects them.
    radio.sink(report);
    const auto out = runFor(1ms);
    for (const Peer *peer : {&holder.civ, &listener.civ}) {
        // Only the CI-V payload is compared, because each client's packet has its own stream
        // header.
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const Datagram &d) {
            const auto civ = readCivPacket(d.bytes);
            return d.peer == *peer && civ && std::ranges::equal(civ->payload, report);
        })) << peer->port;
    }

    // Later checks count from here, so they see only what the next packets add.
    const std::size_t heard = radio.civ.size();
    sendCiv(listener, civPacket(listener.civStream, civMarker::data, 1, Bytes{0xFE, 0xFD}));
    EXPECT_EQ(radio.civ.size(), heard) << "a listener's CI-V stays out";
    sendCiv(holder, civPacket(holder.civStream, civMarker::data, 1, Bytes{0xFE, 0xFD}));
    EXPECT_EQ(radio.civ.size(), heard + 1);

    // The holder says goodbye: the radio is told the controller left, and stays attached for
    // the listener, who gets the radio's output on; a new login takes control.
    sendControl(holder, tokenPacket(holder.controlStream, requestType::tokenRemoval, holder.token));
    EXPECT_EQ(radio.controllersLeft, 1);
    EXPECT_FALSE(server->isHeld());
    EXPECT_EQ(radio.detaches, 0);
    ASSERT_TRUE(radio.sink);
    Client next(43000, "127.0.0.1", {0xD1, 0xD2, 0xD3, 0xD4});
    // The newcomer gets the control place and the listener count stays at 1, so a listener is not
    // promoted when the holder leaves.
    EXPECT_TRUE(loginAccepted(next));
    EXPECT_EQ(server->listenerCount(), 1u);
}

TEST_F(LanServerTest, AListenerThatFallsSilentIsLetGoAfterTheHoldAndTheHolderKeepsTheRadio) {
    options.listeners = 2;
    options.hold = 5s;
    makeServer();
    Client holder(40000);
    openCiv(holder);
    Client listener(41000, "127.0.0.1", {0xB1, 0xB2, 0xB3, 0xB4});
    openCiv(listener);
    ASSERT_EQ(server->listenerCount(), 1u);
    // Nine rounds of 500 ms make 4.5 s. The holder's idle packets renew its own hold only, while
    // the listener's keeps running from its last datagram.
    for (int i = 0; i < 9; ++i) { // the holder keeps talking, the listener does not
        runFor(500ms);
        sendControl(holder, holder.controlStream.idle());
    }
    EXPECT_EQ(server->listenerCount(), 1u) << "4.5 s: still within its hold";
    // The tenth half second brings the listener to exactly 5 s of silence; the holder was last
    // heard 0.5 s ago.
    runFor(500ms);
    EXPECT_EQ(server->listenerCount(), 0u) << "5 s after its last datagram";
    EXPECT_TRUE(server->isHeld());
    EXPECT_EQ(radio.detaches, 0) << "the holder's CI-V is still open";
    EXPECT_EQ(radio.controllersLeft, 0);
}

TEST_F(LanServerTest, AnotherClientIsRefusedWhileOneHoldsTheRadio) {
    Client owner;
    openCiv(owner);
    struct Case {
        const char *name;
        Client client;
    };
    // Each case changes just one part of the owner's identity, port, sender id or address, so
    // every part is shown to count.
    const Case cases[] = {
        {"another port", Client(40100)},
        {"another sender id on the same port",
         Client(40000, "127.0.0.1", {0xB1, 0xB2, 0xB3, 0xB4})},
        {"another address", Client(40000, "127.0.0.2")},
    };
    std::int64_t refused = 0;
    // Copied because login changes the client's streams and token, while the table is const.
    for (auto c : cases) {
        EXPECT_TRUE(refusedAsBusy(login(c.client))) << c.name;
        EXPECT_EQ(server->counters().clientsRefused, ++refused) << c.name;
    }
    // Refusals are repeated every 500 ms, so 600 ms holds one repeat for each of the three
    // clients. Repeats must not raise the refusal counter.
    const auto resent = runFor(600ms);
    EXPECT_EQ(countPackets(resent, statusPacketSize, LanPort::control), 3)
        << "the refusal is sent again";
    EXPECT_EQ(server->counters().clientsRefused, 3) << "each client counted once";

    sendCiv(owner, civPacket(owner.civStream, civMarker::data, 1, Bytes{0xFE, 0xFD}));
    EXPECT_EQ(radio.civ.size(), 1u) << "the holder carries on";
}

TEST_F(LanServerTest, BusyRadioRefusesEveryone) {
    options.refuseControl = true;
    makeServer();
    Client client;
    // The credentials are right and nobody holds the radio, so the refusal comes from the option
    // alone and counts as a refused client, not a refused login.
    EXPECT_TRUE(refusedAsBusy(login(client)));
    EXPECT_FALSE(server->isHeld());
    EXPECT_EQ(server->counters().clientsRefused, 1);
}

TEST_F(LanServerTest, VanishedClientHoldsTheRadioForTheHoldTimeFromItsLastDatagram) {
    Client owner;
    openCiv(owner);
    runFor(30s);
    // Sent after 30 s of silence on the CI-V stream, to show that a datagram on any stream tried
    // here renews the hold, not only control traffic. The default hold must be longer than 30 s
    // for this.
    sendCiv(owner, owner.civStream.idle()); // its last word, on the CI-V stream
    const MonotonicTime lastHeard = now;

    runUntil(lastHeard + options.hold - 1ms);
    // This refused attempt, 1 ms before the end, must not prolong the hold: the radio is freed on
    // time below.
    Client early(40100);
    EXPECT_TRUE(refusedAsBusy(login(early)));
    EXPECT_EQ(radio.detaches, 0);

    runUntil(lastHeard + options.hold);
    EXPECT_FALSE(server->isHeld());
    EXPECT_EQ(radio.detaches, 1);
    Client late(40200);
    EXPECT_TRUE(loginAccepted(late));
}

TEST_F(LanServerTest, AVanishedClientLeavesTheRadioCoolingDownWithPortsOfZero) {
    options.hold = 2s;
    options.cooldown = 20s;
    makeServer();
    Client owner;
    openCiv(owner);
    // Opening CI-V does not move the clock, so this is also the time of the owner's last datagram.
    // With a hold of 2 s the radio is let go at 2 s, refuses at 21.999 s and accepts at 22 s.
    const MonotonicTime lastHeard = now;
    runUntil(lastHeard + options.hold);
    EXPECT_FALSE(server->isHeld());

    runUntil(lastHeard + options.hold + options.cooldown - 1ms);
    Client early(40100);
    const auto refusal = findPacket(login(early), statusPacketSize);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(wire::readBE32(*refusal, 48), statusRefused);
    EXPECT_EQ(wire::readBE16(*refusal, 66), 0) << "no CI-V port";
    EXPECT_EQ(wire::readBE16(*refusal, 70), 0) << "no audio port";

    runUntil(lastHeard + options.hold + options.cooldown);
    Client late(40200);
    EXPECT_TRUE(loginAccepted(late));
}

TEST_F(LanServerTest, AGoodbyeLeavesNoCooldown) {
    options.cooldown = 20s;
    makeServer();
    Client owner;
    openCiv(owner);
    sendControl(owner, tokenPacket(owner.controlStream, requestType::tokenRemoval, owner.token));
    EXPECT_FALSE(server->isHeld());
    // The clock has not moved since the token removal, so any cooldown would still be running; it
    // follows only a client that fell silent.
    Client next(40100);
    EXPECT_TRUE(loginAccepted(next));
}

TEST_F(LanServerTest, GoodbyeFreesTheRadioAtOnce) {
    struct Case {
        const char *name;
        bool removesToken;
        bool wrongToken;
        bool freed;
    };
    const Case cases[] = {
        {"token removal", true, false, true},
        {"disconnect packet", false, false, true},
        {"token removal with another token", true, true, false},
    };
    std::uint16_t port = 43000;
    for (const auto &c : cases) {
        makeServer();
        // Reset after makeServer, so whatever replacing the previous case's server did to the
        // radio is not counted here.
        radio.detaches = 0;
        Client owner(port += 10);
        openCiv(owner);
        if (c.removesToken) {
            Token token = owner.token;
            // XOR with 0xFF flips every bit of the first byte, so the token is sure to differ; XOR
            // with 0 leaves it as it was.
            token[0] ^= c.wrongToken ? 0xFF : 0;
            sendControl(owner, tokenPacket(owner.controlStream, requestType::tokenRemoval, token));
        } else {
            send(LanPort::control, owner.control, owner.controlStream.disconnect());
        }
        EXPECT_EQ(server->isHeld(), !c.freed) << c.name;
        EXPECT_EQ(radio.detaches, c.freed ? 1 : 0) << c.name;
        Client next(port += 5);
        EXPECT_EQ(loginAccepted(next), c.freed) << c.name;
    }
}

TEST_F(LanServerTest, ALostGoodbyeFreesTheRadioButTheOldStreamLingersAndFollowsTheAddress) {
    options.losesGoodbye = true;
    makeServer();
    Client owner(44000);
    openCiv(owner);
    // Two goodbyes are sent: the token removal is still honoured, while the disconnect has no
    // effect on the control stream, which goes on sending.
    sendControl(owner, tokenPacket(owner.controlStream, requestType::tokenRemoval, owner.token));
    send(LanPort::control, owner.control, owner.controlStream.disconnect());
    EXPECT_FALSE(server->isHeld()) << "the token removal still frees the radio";
    EXPECT_EQ(radio.detaches, 1);

    // Counts control datagrams to one peer whose four bytes at offset 12 are the old client's
    // stream id. The id tells the lingering stream's packets from those of the new client, even
    // when both go to the same socket.
    const auto fromOldStream = [&](const std::vector<Datagram> &out, const Peer &to) {
        return std::count_if(out.begin(), out.end(), [&](const Datagram &d) {
            return d.port == LanPort::control && d.peer == to &&
                   std::equal(owner.controlStream.id.begin(), owner.controlStream.id.end(),
                              d.bytes.begin() + 12);
        });
    };
    EXPECT_GT(fromOldStream(runFor(1s), owner.control), 5) << "idle packets and pings go on";

    // Same address but another port and id, which is what makes the old stream turn to the new
    // socket.
    Client next(44100, "127.0.0.1", {0xB1, 0xB2, 0xB3, 0xB4});
    EXPECT_TRUE(loginAccepted(next));
    EXPECT_GT(fromOldStream(runFor(1s), next.control), 5)
        << "the old stream now sends to the new socket at the same address";
    runFor(LanServer::guestSilenceLimit);
    EXPECT_EQ(fromOldStream(runFor(1s), next.control), 0) << "and is forgotten in the end";
}

TEST_F(LanServerTest, RepliesAreSentAgainUntilTheClientTakesTheNextStep) {
    Client client;
    const auto reply = findPacket(login(client), loginReplySize);
    ASSERT_TRUE(reply);
    // Stops 1 ms short of the 500 ms repeat interval; the next millisecond brings the repeat,
    // equal to the first reply byte for byte, sequence number included.
    EXPECT_TRUE(findPacket(runFor(499ms), loginReplySize) == std::nullopt);
    EXPECT_EQ(findPacket(runFor(1ms), loginReplySize), reply) << "the very same packet";

    sendControl(client,
                tokenPacket(client.controlStream, requestType::tokenAcknowledge, client.token));
    // The acknowledgement is the next step after the login reply, so that reply stops and its
    // successors, capabilities and connection info, are repeated instead.
    auto later = runFor(500ms);
    EXPECT_FALSE(findPacket(later, loginReplySize));
    EXPECT_TRUE(findPacket(later, 168));
    EXPECT_TRUE(findPacket(later, connectionInfoSize));

    // Not the identifier the radio announced; the server answers the connection request with a
    // status packet all the same.
    client.guid = Bytes(16, 0x42);
    sendControl(client, connectionInfoRequest(client.controlStream, client.token, client.guid));
    later = runFor(500ms);
    EXPECT_FALSE(findPacket(later, 168));
    EXPECT_TRUE(findPacket(later, statusPacketSize));

    // Using the CI-V port is what ends the status repeats; 2 s would have held four of them.
    handshake(LanPort::civ, client.civ, client.civStream);
    EXPECT_FALSE(findPacket(runFor(2s), statusPacketSize)) << "the client has used the ports";
}

TEST_F(LanServerTest, WithoutRepeatsAReplyComesAgainOnlyWhenTheClientAsksForIt) {
    options.repeatReplies = false;
    makeServer();
    Client client;
    const auto reply = findPacket(login(client), loginReplySize);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(findPacket(runFor(3s), loginReplySize)) << "not repeated unasked";
    // A 16-byte request that names the missed reply by its sequence number, read from offset 6 of
    // that reply.
    const auto asked =
        send(LanPort::control, client.control,
             client.controlStream.packet(16, packetType::retransmit, wire::readLE16(*reply, 6)));
    EXPECT_EQ(findPacket(asked, loginReplySize), reply) << "the very same packet, when asked";
}

TEST_F(LanServerTest, CivStreamIsForTheHolderOnceItKnowsThePorts) {
    Client owner;
    login(owner);
    EXPECT_TRUE(handshake(LanPort::civ, owner.civ, owner.civStream).empty())
        << "ports not told yet";
    // Logs in a second time from the same sockets and ids, which the server accepts from the
    // client that already holds the radio.
    negotiate(owner);
    // Port and stream ids equal the owner's; only the address differs, and that is enough to be
    // ignored.
    Client stranger(40000, "127.0.0.2");
    EXPECT_TRUE(handshake(LanPort::civ, stranger.civ, stranger.civStream).empty());
    const auto answered = handshake(LanPort::civ, owner.civ, owner.civStream);
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(wire::readLE16(answered[0].bytes, 4), packetType::iAmHere);
    EXPECT_EQ(answered[0].port, LanPort::civ);
    EXPECT_EQ(answered[0].peer, owner.civ);
}

TEST_F(LanServerTest, ClientCivIsDeliveredOnceAndInTheStreamsOrder) {
    struct Case {
        const char *name;
        std::vector<std::uint16_t> arrivals; ///< stream sequence numbers; the open packet is 1
        std::vector<int> delivered;          ///< payload bytes, each the packet's number
    };
    // In the reordered case packet 4 arrives early and waits until 2 and 3 have come. In the last
    // case 3 and 2 arrive before the open packet, yet are delivered once packet 1 opens the
    // stream, because order goes by sequence number and not by arrival.
    const Case cases[] = {
        {"in order", {1, 2, 3, 4}, {2, 3, 4}},
        {"reordered", {1, 4, 2, 3}, {2, 3, 4}},
        {"duplicated", {1, 2, 2, 3, 2, 3, 4}, {2, 3, 4}},
        {"open packet late", {3, 2, 1, 4}, {2, 3, 4}},
    };
    std::uint16_t port = 44000;
    for (const auto &c : cases) {
        makeServer();
        radio.civ.clear();
        Client client(port += 10);
        negotiate(client);
        handshake(LanPort::civ, client.civ, client.civStream);
        for (const auto seq : c.arrivals) {
            auto packet = seq == 1 ? civPacket(client.civStream, civMarker::openClose, 0,
                                               Bytes{civOpenCommand})
                                   : civPacket(client.civStream, civMarker::data, seq,
                                               Bytes{static_cast<std::uint8_t>(seq)});
            // The packets skip track, so the test sets the stream sequence number itself and can
            // repeat or reorder it.
            wire::writeLE16(packet, 6, seq);
            send(LanPort::civ, client.civ, packet);
        }
        std::vector<int> delivered;
        for (const auto &bytes : radio.civ)
            delivered.push_back(bytes.at(0));
        EXPECT_EQ(delivered, c.delivered) << c.name;
        // Counts delivered data packets: duplicates and the open packet are left out, so each case
        // gives 3.
        EXPECT_EQ(server->counters().civPacketsReceived, 3) << c.name;
    }
}

TEST_F(LanServerTest, MalformedOrUnopenedCivIsDropped) {
    Client client;
    negotiate(client);
    handshake(LanPort::civ, client.civ, client.civStream);
    const Bytes frame{0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD};
    sendCiv(client, civPacket(client.civStream, civMarker::data, 0, frame));
    EXPECT_TRUE(radio.civ.empty()) << "before the open packet";
    sendCiv(client, civPacket(client.civStream, civMarker::openClose, 1, Bytes{civOpenCommand}));
    EXPECT_EQ(radio.attaches, 1);
    // The last argument replaces the length field. The frame has 6 bytes, so 5 and 7 are one too
    // few and one too many.
    sendCiv(client, civPacket(client.civStream, civMarker::data, 2, frame, 5));
    sendCiv(client, civPacket(client.civStream, civMarker::data, 3, frame, 7));
    // The marker says open or close, but the payload is a CI-V frame, so it must neither reach the
    // radio as data nor close the stream, which a later packet does.
    sendCiv(client, civPacket(client.civStream, civMarker::openClose, 4, frame));
    EXPECT_TRUE(radio.civ.empty()) << "length field off by one either way; wrong marker";
    sendCiv(client, civPacket(client.civStream, civMarker::openClose, 5, Bytes{civCloseCommand}));
    EXPECT_EQ(radio.detaches, 1);
    sendCiv(client, civPacket(client.civStream, civMarker::data, 6, frame));
    EXPECT_TRUE(radio.civ.empty()) << "after the close packet";
}

TEST_F(LanServerTest, RadioCivGoesToTheClientAsCivDataPackets) {
    Client client;
    openCiv(client);
    ASSERT_TRUE(radio.sink);
    const Bytes transceive{0xFE, 0xFE, 0x00, 0xA4, 0x00, 0x00, 0x00, 0x07, 0x14, 0x00, 0xFD};
    radio.sink(transceive);
    EXPECT_EQ(wakes, 1) << "output outside a call asks the shell for a turn";
    // A run of 0 ms collects pending output without moving the clock. The header takes 21 bytes,
    // with the marker at 16 and a little-endian length at 17, so this 11-byte message makes a
    // packet of 32.
    const auto sent = findPacket(runFor(0ms), 21 + transceive.size(), LanPort::civ);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)[16], civMarker::data);
    EXPECT_EQ(wire::readLE16(*sent, 17), transceive.size());
    EXPECT_TRUE(std::equal(transceive.begin(), transceive.end(), sent->begin() + 21));

    // Now the radio answers while the server is still handling the datagram. The 6-byte answer, 27
    // with its header, is returned by the same call, so no further wake is needed.
    radio.answersAtOnce = true;
    const auto answered = sendCiv(client, civPacket(client.civStream, civMarker::data, 1,
                                                    Bytes{0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD}));
    EXPECT_TRUE(findPacket(answered, 27, LanPort::civ)) << "an answer leaves with the call";
    EXPECT_EQ(wakes, 1);
}

TEST_F(LanServerTest, AudioStreamSendsReceiveAudioEvery10msAndPassesTransmitAudioOn) {
    Client client;
    openCiv(client);
    handshake(LanPort::audio, client.audio, client.audioStream);
    const auto sent = runFor(100ms);
    std::vector<Bytes> audio;
    for (const auto &datagram : sent) {
        // Leaves out the bare 16-byte packets that carry no audio.
        if (datagram.port == LanPort::audio && datagram.bytes.size() > 16)
            audio.push_back(datagram.bytes);
    }
    ASSERT_EQ(audio.size(), 10u);
    // The fake radio's samples count up from 0. Carrying the expected value across packets shows
    // that none is lost, repeated or out of order. The samples are little-endian, although the
    // length field at offset 22 is big-endian.
    std::int16_t expected = 0;
    for (const auto &packet : audio) {
        ASSERT_EQ(packet.size(), 24 + networkAudioBytesPerPacket);
        EXPECT_EQ(wire::readBE16(packet, 22), networkAudioBytesPerPacket);
        for (std::size_t at = 24; at < packet.size(); at += 2)
            ASSERT_EQ(static_cast<std::int16_t>(wire::readLE16(packet, at)), expected++);
    }

    const std::vector<std::int16_t> samples{1, -2, 300, -32768};
    send(LanPort::audio, client.audio,
         client.audioStream.track(audioPacket(client.audioStream, samples)));
    // The same four samples, 8 bytes, with a length field of 7. The packet is dropped, so the
    // radio has received the samples only once.
    send(LanPort::audio, client.audio,
         client.audioStream.track(audioPacket(client.audioStream, samples, 7)));
    EXPECT_EQ(radio.transmit, samples);
}

TEST_F(LanServerTest, RadioDisconnectsTheClientAfterTheConfiguredTime) {
    options.disconnectAfter = 5s;
    makeServer();
    Client client;
    // Taken before the login, but the clock stands still through openCiv, so the 5 s are counted
    // from the login itself.
    const MonotonicTime loggedIn = now;
    openCiv(client);
    auto before = runUntil(loggedIn + 5s - 1ms);
    EXPECT_FALSE(hasDisconnect(before, LanPort::control));
    EXPECT_TRUE(server->isHeld());

    const auto goodbye = runUntil(loggedIn + 5s);
    const auto status = findPacket(goodbye, statusPacketSize);
    ASSERT_TRUE(status);
    // The radio announces the end with this flag in a status packet, besides the disconnect
    // packets on both open streams.
    EXPECT_EQ((*status)[64], 1);
    EXPECT_TRUE(hasDisconnect(goodbye, LanPort::control));
    EXPECT_TRUE(hasDisconnect(goodbye, LanPort::civ));
    EXPECT_FALSE(server->isHeld());
    EXPECT_EQ(radio.detaches, 1);
    Client next(40100);
    EXPECT_TRUE(loginAccepted(next));
}

// What a ham watching the simulator sees of a client's session, step by step.
TEST_F(LanServerTest, EachLoginTokenStepAndDisconnectIsNoted) {
    Client wrong(40100);
    login(wrong, "operator", "guess");
    Client client;
    negotiate(client);
    sendControl(client, tokenPacket(client.controlStream, requestType::tokenRenewal, client.token));
    Client other(40200);
    login(other);
    // The clock has not moved since the client's last datagram, so this run ends exactly when its
    // hold does and brings the last note.
    runUntil(now + options.hold);

    // Exactly six, so the connection request adds no note. Being an ASSERT, it also stops the test
    // before a missing entry is indexed.
    ASSERT_EQ(radio.sessionNotes.size(), 6u);
    EXPECT_EQ(radio.sessionNotes[0], "LAN login refused: wrong user name or password");
    // rfind with position 0 tests only the start of the string. The token differs between logins,
    // so just its length, eight characters, is checked next.
    EXPECT_EQ(radio.sessionNotes[1].rfind("LAN login accepted: token ", 0), 0u);
    EXPECT_EQ(radio.sessionNotes[1].size(), std::string("LAN login accepted: token ").size() + 8);
    EXPECT_EQ(radio.sessionNotes[2], "LAN token acknowledged");
    EXPECT_EQ(radio.sessionNotes[3], "LAN token renewed");
    EXPECT_EQ(radio.sessionNotes[4], "LAN login refused: the radio is in use");
    EXPECT_EQ(radio.sessionNotes[5], "LAN disconnect: the client fell silent");

    radio.sessionNotes.clear();
    Client leaving(40300);
    negotiate(leaving);
    sendControl(leaving,
                tokenPacket(leaving.controlStream, requestType::tokenRemoval, leaving.token));
    ASSERT_FALSE(radio.sessionNotes.empty());
    EXPECT_EQ(radio.sessionNotes.back(), "LAN token removed: the client said goodbye");
}

} // namespace
} // namespace orvane::station
