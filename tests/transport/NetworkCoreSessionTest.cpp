// An open network connection: CI-V and audio both ways, what the radio can end it with, the
// teardown with its goodbyes in order, credentials on the wire, and calls back into the core
// from its own callbacks.

#include "NetworkCoreTestBytes.h"
#include "SimulatedNetwork.h"
#include "transport/Credential.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::hex;
using testing::RadioScript;
using testing::ShellCall;
using testing::SimulatedNetwork;

// A whole six-byte CI-V frame, from the FE FE preamble to the closing FD.
// MalformedCIVFromTheRadioIsDropped relies on that length when it states 5 and then 6 for it.
const Bytes frequencyRead = hex("FEFE94E003FD");

// The wire mixes byte orders, so there are two readers. The CI-V counter, the audio counter and
// the audio payload length are big-endian: 05 54 reads as 1364. The caller makes sure that at + 1
// is inside the packet.
std::uint16_t be16(const Bytes &bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}
// The stream's own sequence number, at offset 6 of the header, is little-endian: 02 00 reads as 2.
std::uint16_t le16(const Bytes &bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Googletest builds a new fixture for each test, so each starts with its own simulated network and
// a client that is already open. The call log therefore already holds the opening; tests that look
// at later calls take a mark first.
class OpenConnection : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies can take an open client
    // for granted.
    void SetUp() override { ASSERT_EQ(net.openClient(), OpenResult::opened()); }

    // Transmit audio stays enabled whatever the argument, so config(false) still gives a session
    // with an audio stream, just one that hands up no received samples.
    static IcomNetworkConfig config(bool receivesAudio = true) {
        IcomNetworkConfig c;
        c.username = "operator";
        c.password = "hunter2";
        c.receivesAudio = receivesAudio;
        c.enablesTransmitAudio = true;
        return c;
    }

    // A mark in the call log. Take it before the action and pass it to describeFrom, which then
    // leaves out what came earlier.
    std::size_t callsSoFar() const { return net.calls().size(); }

    // The calls since `from`, as short words: "transmit civ 22 C0 00", "release audio", ...
    std::vector<std::string> describeFrom(std::size_t from) const {
        // Indexed by the numeric value of NetworkStream, so the order here has to follow that
        // enum: control 0, civ 1, audio 2.
        static const char *streams[] = {"control", "civ", "audio"};
        std::vector<std::string> out;
        for (std::size_t i = from; i < net.calls().size(); ++i) {
            const auto &call = net.calls()[i];
            const std::string stream = streams[static_cast<int>(call.stream)];
            switch (call.kind) {
            case ShellCall::Kind::transmit: {
                const Bytes &d = call.bytes;
                std::string what = "transmit " + stream + " ";
                // Packets are told apart by total size first and then by a byte inside it. The
                // size test also guards the index: d[21] is read only once the packet is known to
                // have 22 or 64 bytes.
                if (d.size() == 16 && d[4] == 5)
                    what += "disconnect";
                else if (d.size() == 22 && d[16] == 0xC0)
                    what += d[21] == 0 ? "CI-V close" : "CI-V open";
                else if (d.size() == 64 && d[21] == 1)
                    what += "token removal";
                else
                    what += "other";
                out.push_back(what);
                break;
            }
            case ShellCall::Kind::releaseSocket:
                out.push_back("release " + stream);
                break;
            case ShellCall::Kind::openFinished:
                out.push_back("openFinished");
                break;
            case ShellCall::Kind::incomingFinished:
                out.push_back("incomingFinished");
                break;
            case ShellCall::Kind::teardownFinished:
                out.push_back("teardownFinished");
                break;
            // Kinds without a word of their own are still listed, so an unexpected call in the
            // middle of a teardown breaks the comparison instead of going unnoticed.
            default:
                out.push_back("other");
            }
        }
        return out;
    }

    SimulatedNetwork net{config()};
};

TEST_F(OpenConnection, TeardownSaysGoodbyeInOrder) {
    // The CI-V close command goes out while its stream is still up, each disconnect comes before
    // the release of its own socket, and control goes last because the token removal still has to
    // travel on it.
    const std::vector<std::string> goodbye = {"transmit civ CI-V close",
                                              "transmit audio disconnect",
                                              "release audio",
                                              "transmit civ disconnect",
                                              "release civ",
                                              "transmit control token removal",
                                              "transmit control disconnect",
                                              "release control",
                                              "incomingFinished"};
    const std::size_t from = callsSoFar();
    // No virtual time passes between this call and the check, so the whole teardown has to happen
    // inside close() itself, without waiting for a timer or an answer.
    net.client().close(net.now());
    EXPECT_EQ(describeFrom(from), goodbye);

    // The goodbyes are still on the simulated link at this point. Time has to run before the
    // radio's own view of them can be checked.
    net.runFor(1s);
    // 0x04 is the open command from the setup and 0x00 the close, the same byte that describeFrom
    // reads at offset 21.
    EXPECT_EQ(net.radio().civCommands(), (std::vector<std::uint8_t>{0x04, 0x00}));
    for (auto stream : {NetworkStream::control, NetworkStream::civ, NetworkStream::audio})
        EXPECT_EQ(net.radio().disconnects(stream), 1);
    const auto &requests = net.radio().controlRequests();
    EXPECT_EQ(requests.back()[21], 1) << "token removal, the last control request";

    // A closed client has to ignore a second close and a late send alike, and an empty deadline
    // tells the shell that no timer is needed any more.
    const std::size_t after = callsSoFar();
    net.client().close(net.now());
    net.client().send(frequencyRead, net.now());
    EXPECT_EQ(callsSoFar(), after) << "closing twice changes nothing";
    EXPECT_FALSE(net.client().nextDeadline());
}

TEST_F(OpenConnection, GracefulCloseReportsTheEnd) {
    const std::size_t from = callsSoFar();
    net.client().closeGracefully(net.now());
    const auto calls = describeFrom(from);
    // Nine teardown steps as in TeardownSaysGoodbyeInOrder, plus the final report that a plain
    // close() does not make. ASSERT, because the next lines index into the list.
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[8], "incomingFinished");
    EXPECT_EQ(calls[9], "teardownFinished");
}

TEST_F(OpenConnection, CIVBothWays) {
    net.client().send(frequencyRead, net.now());
    net.client().send(hex("FEFE94E004FD"), net.now());
    net.runFor(10ms);
    EXPECT_EQ(net.radio().civMessages(), (std::vector<Bytes>{frequencyRead, hex("FEFE94E004FD")}));
    const auto civ = net.transmitted(NetworkStream::civ);
    std::vector<std::uint16_t> counters;
    for (const auto &d : civ) {
        // Keeps the packets that carry a CI-V counter, marked 0xC0 for open and close or 0xC1 for
        // data. The size test drops the 16-byte and 21-byte stream packets, which have no byte at
        // 21.
        if (d.size() > 21 && (d[16] == 0xC0 || d[16] == 0xC1))
            counters.push_back(be16(d, 19));
    }
    EXPECT_EQ(counters, (std::vector<std::uint16_t>{0, 1, 2})) << "the open packet takes 0";

    // In the other direction the frame reaches the shell whole, with preamble and FD, as a single
    // chunk.
    net.radio().sendCIV(hex("FEFEE09403 00401407 00FD"));
    net.runFor(10ms);
    EXPECT_EQ(net.chunks(), std::vector<Bytes>{hex("FEFEE09403 00401407 00FD")});
}

TEST_F(OpenConnection, MalformedCIVFromTheRadioIsDropped) {
    // Lays out a CI-V packet by hand so that marker and stated length can disagree with the
    // payload: marker at 16, little-endian length at 17 and 18, payload from 21.
    const auto civPacket = [](std::uint8_t marker, std::uint16_t lengthField, Bytes payload) {
        Bytes packet(21 + payload.size(), 0);
        packet[0] = static_cast<std::uint8_t>(packet.size());
        packet[16] = marker;
        packet[17] = static_cast<std::uint8_t>(lengthField);
        packet[18] = static_cast<std::uint8_t>(lengthField >> 8);
        std::copy(payload.begin(), payload.end(), packet.begin() + 21);
        return packet;
    };
    // The first packet has a correct length but the open/close marker, the second states 5 for six
    // bytes, and the third is right. One byte is enough for the total size, at most 27 here.
    net.radio().sendPacket(NetworkStream::civ, civPacket(0xC0, 1, {0x04}));
    net.radio().sendPacket(NetworkStream::civ, civPacket(0xC1, 5, frequencyRead));
    net.radio().sendPacket(NetworkStream::civ, civPacket(0xC1, 6, frequencyRead));
    net.runFor(10ms);
    EXPECT_EQ(net.chunks(), std::vector<Bytes>{frequencyRead}) << "only the well-formed one";
}

TEST_F(OpenConnection, CIVLengthLimit) {
    // 65,536 does not fit the 16-bit length field and would wrap to 0, so this message is refused
    // whole rather than cut.
    net.client().send(Bytes(65'536, 0xFE), net.now());
    net.client().send(Bytes(65'535, 0xFE), net.now());
    const auto civ = net.transmitted(NetworkStream::civ);
    EXPECT_EQ(civ.back().size(), 65'535u + 21) << "the largest the length field can say";
    // The open packet took 0 and the accepted message 1, which leaves 2 as the next number. The
    // refused message must not use one up, or the count would be 3.
    EXPECT_EQ(net.client().civSendSeq(), 2);
}

TEST_F(OpenConnection, TransmitAudioInPacketsOfAtMost1364Bytes) {
    const auto before = net.transmitted(NetworkStream::audio).size();
    net.client().sendAudio({}, net.now());
    EXPECT_EQ(net.transmitted(NetworkStream::audio).size(), before);
    EXPECT_EQ(net.client().audioSendSeq(), 0) << "empty audio takes no number";

    // 3000 bytes split into 1364, 1364 and 272; with the 24-byte header that makes 1388, 1388 and
    // 296. The byte pattern repeats every 256, which does not divide 1364, so swapped packets
    // would show in the joined result.
    Bytes pcm(3000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::uint8_t>(i);
    net.client().sendAudio(pcm, net.now());
    const auto audio = net.transmitted(NetworkStream::audio);
    ASSERT_EQ(audio.size(), before + 3);
    const std::size_t sizes[] = {1388, 1388, 296};
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes &d = audio[before + i];
        EXPECT_EQ(d.size(), sizes[i]);
        EXPECT_EQ(be16(d, 18), i) << "audio counter";
        EXPECT_EQ(be16(d, 22), sizes[i] - 24) << "payload length";
        EXPECT_EQ(le16(d, 6), le16(audio[before], 6) + i) << "consecutive stream numbers";
    }
    net.runFor(10ms);
    Bytes received;
    for (const auto &payload : net.radio().audioPayloads())
        received.insert(received.end(), payload.begin(), payload.end());
    EXPECT_EQ(received, pcm);
}

TEST_F(OpenConnection, ReceiveAudioGoesToTheShell) {
    // The radio numbers its audio packets; each packet here takes the next number.
    std::uint16_t counter = 0;
    // Audio layout: marker at 16, big-endian counter at 18, big-endian payload length at 22,
    // samples from 24. The high counter byte is written before the increment in the next line, so
    // both halves belong to the same number.
    const auto audioPacket = [&counter](Bytes samples) {
        Bytes packet(24 + samples.size(), 0);
        packet[0] = static_cast<std::uint8_t>(packet.size());
        packet[16] = 0x80;
        packet[18] = static_cast<std::uint8_t>(counter >> 8);
        packet[19] = static_cast<std::uint8_t>(counter++);
        packet[22] = static_cast<std::uint8_t>(samples.size() >> 8);
        packet[23] = static_cast<std::uint8_t>(samples.size());
        std::copy(samples.begin(), samples.end(), packet.begin() + 24);
        return packet;
    };
    Bytes wrongLength = audioPacket(hex("0080"));
    // States one byte where two follow.
    wrongLength[23] = 1;
    const auto sendAll = [&](SimulatedNetwork &to) {
        to.radio().sendPacket(NetworkStream::audio, audioPacket(hex("0080 FF7F 0000 0100")));
        to.radio().sendPacket(NetworkStream::audio, audioPacket(hex("01")));
        to.radio().sendPacket(NetworkStream::audio, audioPacket(hex("0080 FF")));
        to.radio().sendPacket(NetworkStream::audio, wrongLength);
        to.runFor(10ms);
    };
    sendAll(net);
    EXPECT_EQ(net.receivedAudio(), (std::vector<Bytes>{hex("0080 FF7F 0000 0100"), hex("0080")}))
        << "4 samples, none from 1 byte, 1 from 3 bytes, none malformed";

    // The same packets go to a session that differs only in receivesAudio, so an empty result
    // comes from that setting and not from the input.
    SimulatedNetwork transmitOnly(config(false));
    ASSERT_EQ(transmitOnly.openClient(), OpenResult::opened());
    sendAll(transmitOnly);
    EXPECT_TRUE(transmitOnly.receivedAudio().empty())
        << "an audio stream opened for transmit alone hands up nothing";
}

TEST_F(OpenConnection, ReceiveAudioGoesOnInTheRadiosCountWithALostPacketsPlaceFilled) {
    const auto audioPacket = [](std::uint16_t counter, std::uint8_t level) {
        Bytes packet(24 + 4, 0);
        packet[0] = static_cast<std::uint8_t>(packet.size());
        packet[16] = 0x80;
        packet[18] = static_cast<std::uint8_t>(counter >> 8);
        packet[19] = static_cast<std::uint8_t>(counter);
        packet[23] = 4;
        packet[25] = level; // two samples of level × 256
        packet[27] = level;
        return packet;
    };
    // 2 overtakes 1 and has to be held until 1 is there. 4 and 5 wait behind the missing 3, and
    // the second 2 comes after its place has been handed up, so it counts as a duplicate.
    for (std::uint16_t counter : {0, 2, 1, 4, 5, 2}) {
        net.radio().sendPacket(NetworkStream::audio,
                               audioPacket(counter, static_cast<std::uint8_t>(counter + 1)));
        net.runFor(5ms);
    }
    // Lets the wait for 3 run out; only then are its filler and the held 4 and 5 handed up. The
    // faded half is 0x0300 / 2 = 0x0180, which is 80 01 on the wire.
    net.runFor(AudioReorder::defaultWait);
    // 3 is lost: its place is 2's samples faded, the first at full level and the second halved.
    EXPECT_EQ(net.receivedAudio(),
              (std::vector<Bytes>{hex("0001 0001"), hex("0002 0002"), hex("0003 0003"),
                                  hex("0003 8001"), hex("0005 0005"), hex("0006 0006")}));
    EXPECT_EQ(net.client().audioCounters().concealed, 1);
    EXPECT_EQ(net.client().audioCounters().duplicates, 1);
    for (const auto &sent : net.transmitted(NetworkStream::audio))
        EXPECT_NE(sent[4], 1) << "no retransmit request on the audio stream";
}

TEST_F(OpenConnection, TheRadioEndsIt) {
    struct Case {
        const char *name;
        NetworkStream stream;
        Bytes packet;
        bool endsIncoming;
    };
    Bytes disconnect(16, 0);
    disconnect[0] = 16;
    disconnect[4] = 5;
    const Case cases[] = {
        {"status: closed by the radio", NetworkStream::control,
         testing::radioStatus(false, true, 0, 0), true},
        {"status, not closed", NetworkStream::control, testing::radioStatus(false, false, 0, 0),
         false},
        {"disconnect on the control stream", NetworkStream::control, disconnect, true},
        {"disconnect on the CI-V stream", NetworkStream::civ, disconnect, true},
        {"disconnect on the audio stream", NetworkStream::audio, disconnect, false},
    };
    // An ended session does not come back, so each case needs a network of its own.
    for (const auto &c : cases) {
        SimulatedNetwork fresh(config());
        ASSERT_EQ(fresh.openClient(), OpenResult::opened());
        fresh.radio().sendPacket(c.stream, c.packet);
        fresh.runFor(10ms);
        int ends = 0;
        // Counted rather than merely looked for, so an end reported twice fails as well.
        for (const auto &call : fresh.calls())
            ends += call.kind == ShellCall::Kind::incomingFinished ? 1 : 0;
        EXPECT_EQ(ends, c.endsIncoming ? 1 : 0) << c.name;
        EXPECT_EQ(fresh.client().isOpen(), !c.endsIncoming) << c.name;
    }
}

TEST(NetworkCoreCredentials, NeverOnTheWireInTheClear) {
    IcomNetworkConfig config;
    config.username = "night-owl";
    config.password = "Tr0ub4dor&3";
    config.enablesTransmitAudio = true;
    SimulatedNetwork net(config);
    ASSERT_EQ(net.openClient(), OpenResult::opened());
    net.client().send(frequencyRead, net.now());
    // Just over a virtual minute, so that packets sent by the client's timers in that time come
    // under the same check as the login.
    net.runFor(61s);
    net.client().close(net.now());

    const Bytes password(config.password.begin(), config.password.end());
    const Bytes username(config.username.begin(), config.username.end());
    const auto encoded = encodeCredential("Tr0ub4dor&3");
    bool loginSeen = false;
    for (const auto &call : net.calls()) {
        if (call.kind != ShellCall::Kind::transmit)
            continue;
        EXPECT_FALSE(testing::contains(call.bytes, password));
        EXPECT_FALSE(testing::contains(call.bytes, username));
        // Compares the first 11 encoded bytes, one for each password character. Without a login in
        // the log, the two checks above could pass on traffic that never carried credentials.
        loginSeen |= testing::contains(call.bytes, Bytes(encoded.begin(), encoded.begin() + 11));
    }
    EXPECT_TRUE(loginSeen) << "the login went out, encoded";
}

TEST(NetworkCoreReentrancy, CloseFromInsideCIVReceived) {
    IcomNetworkConfig config;
    config.username = "operator";
    config.password = "hunter2";
    SimulatedNetwork net(config);
    ASSERT_EQ(net.openClient(), OpenResult::opened());
    // The core is still inside its own receive path when this calls close(). The second frame is
    // already on its way, so the test also shows that it is not delivered after the end.
    net.onCivReceived = [&](ByteView) { net.client().close(net.now()); };
    net.radio().sendCIV(frequencyRead);
    net.radio().sendCIV(frequencyRead);
    net.runFor(10ms);

    std::vector<ShellCall::Kind> kinds;
    for (const auto &call : net.calls()) {
        // The teardown's transmits and releases are left out; what matters here is the order of
        // the chunk and the end.
        if (call.kind == ShellCall::Kind::civReceived ||
            call.kind == ShellCall::Kind::incomingFinished)
            kinds.push_back(call.kind);
    }
    EXPECT_EQ(kinds, (std::vector{ShellCall::Kind::civReceived, ShellCall::Kind::incomingFinished}))
        << "the close runs after the chunk; nothing arrives after the end";
    EXPECT_TRUE(net.client().isClosed());
}

} // namespace
} // namespace orvane
