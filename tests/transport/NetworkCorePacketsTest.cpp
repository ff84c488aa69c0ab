// The packets of the radio's UDP remote-control protocol, byte for byte: what our builders
// write and what the parsers accept from the radio.

#include "NetworkCoreTestBytes.h"
#include "ScriptedRadio.h"
#include "transport/CIVAudioPackets.h"
#include "transport/ControlPackets.h"
#include "transport/Credential.h"
#include "transport/StreamPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace orvane {
namespace {

using testing::concat;
using testing::hex;
using testing::slice;
using testing::zeros;

// The two parts travel differently: the number goes out low byte first, 0x12345678 as 78 56 34 12,
// and the four bytes after it keep their order.
const StreamAddress address{0x12345678, {0xA1, 0xB2, 0xC3, 0xD4}};
const Bytes addressBytes = hex("78563412 A1B2C3D4");

// Copies all 16 encoded bytes into a Bytes, so that they compare directly with packet slices and
// hex().
Bytes credentialBytes(std::string_view text) {
    const Credential c = encodeCredential(text);
    return Bytes(c.begin(), c.end());
}

// A byte's position is added to its value before the table is read: "AA" uses entries 65 and 66
// and so gives two different bytes.
TEST(Credential, Encodings) {
    struct Case {
        const char *name;
        std::string text;
        Bytes expected; // the leading bytes; the rest of the 16 are zero
    };
    // The folds expected here fit 32 plus the remainder by 127 for sums above 126: 127 gives 32,
    // 255 gives 33 and 222 gives 127. Sums below 32 give zero, which is why fifteen bytes of 1,
    // with sums 1 to 15, leave zeros in front of the last byte. That last "A" has the sum 65 + 15
    // = 80.
    const Case cases[] = {
        {"position shifts the entry", "AA", hex("5E 4A")},
        {"empty text", "", {}},
        {"highest printable entry", "~", hex("52")},
        {"control character at position 0",
         "\x01"
         "A",
         hex("00 4A")},
        {"position 1 moves 0x7E past 126 and folds to entry 32", "A~", hex("5E 47")},
        {"0xFF folds to entry 33", "\xFF", hex("5D")},
        {"0xDE folds to entry 127, which is zero",
         "\xDE"
         "A",
         hex("00 4A")},
        {"0xDF folds to 96, which leaves zero",
         "\xDF"
         "A",
         hex("00 4A")},
        {"the 16th byte is encoded", std::string(15, '\x01') + "A", concat({zeros(15), hex("5B")})},
        {"only 16 bytes count", std::string(16, ' ') + "xyzw",
         credentialBytes(std::string(16, ' '))},
    };
    for (const auto &c : cases) {
        Bytes expected = c.expected;
        expected.resize(16, 0);
        EXPECT_EQ(credentialBytes(c.text), expected) << c.name;
    }
}

TEST(Credential, PrintableTableIsAPermutation) {
    // Entries 32 to 126 map the printable bytes onto themselves, each once: a typo in the table
    // shows up as a repeated or missing value.
    std::string printable;
    for (int b = 32; b <= 126; ++b)
        printable += static_cast<char>(b);
    Bytes encoded;
    // Each character is encoded alone, at position 0, where nothing is added, so byte b reads
    // exactly entry b. Encoding the whole string at once would shift the entries and stop after 16
    // bytes.
    for (const char c : printable)
        encoded.push_back(encodeCredential(std::string(1, c))[0]);
    std::sort(encoded.begin(), encoded.end());
    // The printable string was built in ascending order, so only the encoded side needs sorting.
    EXPECT_EQ(encoded, Bytes(printable.begin(), printable.end()));
}

// The two numbers have different byte orders on the wire: innerSeq goes high byte first, 0x0102 as
// 01 02, while 0x3456 goes low byte first, as 56 34.
ControlContext context(std::uint16_t innerSeq) {
    return {address, innerSeq, 0x3456, {0xDE, 0xAD, 0xBE, 0xEF}};
}

TEST(ControlPackets, TokenPacketsHaveTheControlHeader) {
    struct Case {
        ControlRequest request;
        const char *typeByte;
    };
    for (const auto &c :
         {Case{ControlRequest::tokenAcknowledge, "02"}, Case{ControlRequest::tokenRenewal, "05"},
          Case{ControlRequest::tokenRemoval, "01"}}) {
        // Two lengths have to agree: the first is the whole packet, 0x40 = 64, low byte first, and
        // the second is what follows the 16-byte header, 0x30 = 48, high byte first. Bytes 6 and
        // 7, the stream number, are still zero when the builder returns.
        const Bytes expected = concat({hex("40000000 0000 0000"), addressBytes, hex("00000030 01"),
                                       hex(c.typeByte), hex("0102 0000 5634 DEADBEEF"), zeros(32)});
        EXPECT_EQ(makeTokenPacket(c.request, context(0x0102)), expected) << c.typeByte;
    }
}

TEST(ControlPackets, LoginPacket) {
    const Credential user = encodeCredential("AA");
    const Credential password = encodeCredential("~");
    const Bytes packet = makeLoginPacket(context(1), user, password);
    // A fatal check, because the slices below read up to byte 128. The inner length 0x70 = 112 is
    // again the size without the 16-byte header.
    ASSERT_EQ(packet.size(), 128u);
    EXPECT_EQ(slice(packet, 0, 32), concat({hex("80000000 0000 0000"), addressBytes,
                                            hex("00000070 01 00 0001 0000 5634 DEADBEEF")}));
    EXPECT_EQ(slice(packet, 32, 32), zeros(32));
    // The credentials arrive already encoded and fill fixed 16-byte fields, the user name at 64
    // and the password at 80, padded with zeros.
    EXPECT_EQ(slice(packet, 64, 16), concat({hex("5E4A"), zeros(14)}));
    EXPECT_EQ(slice(packet, 80, 16), concat({hex("52"), zeros(15)}));
    EXPECT_EQ(slice(packet, 96, 32), concat({hex("4F 72 76 61 6E 65"), zeros(26)}));
}

TEST(ControlPackets, LongUserNameIsCutAfterSixteenBytes) {
    const Bytes packet = makeLoginPacket(context(1), encodeCredential("abcdefghijklmnopqrst"),
                                         encodeCredential("pw"));
    // Of the 20 letters the 16 up to "p" remain. The password field starts right behind them at
    // byte 80, so checking it as well shows that the longer name does not run over into it.
    EXPECT_EQ(slice(packet, 64, 16), credentialBytes("abcdefghijklmnop"));
    EXPECT_EQ(slice(packet, 80, 16), credentialBytes("pw"));
}

TEST(ControlPackets, ConnectionInfoRequest) {
    RadioIdentity radio;
    // The two fields get separate value ranges, 0x10 to 0x1F and 0x80 to 0x9F, so a swapped or
    // shifted copy cannot go unnoticed.
    for (std::size_t i = 0; i < radio.guid.size(); ++i)
        radio.guid[i] = static_cast<std::uint8_t>(0x10 + i);
    for (std::size_t i = 0; i < radio.name.size(); ++i)
        radio.name[i] = static_cast<std::uint8_t>(0x80 + i);
    // Byte 113 is the one expected to differ between the two passes; every other expectation stays
    // the same.
    for (const bool transmit : {false, true}) {
        const Bytes packet =
            makeConnectionInfoPacket(context(3), radio, encodeCredential("AA"), transmit);
        ASSERT_EQ(packet.size(), 144u);
        EXPECT_EQ(slice(packet, 16, 16), hex("00000080 01 03 0003 0000 5634 DEADBEEF"));
        EXPECT_EQ(slice(packet, 32, 16), Bytes(radio.guid.begin(), radio.guid.end()));
        EXPECT_EQ(slice(packet, 48, 16), zeros(16));
        EXPECT_EQ(slice(packet, 64, 32), Bytes(radio.name.begin(), radio.name.end()));
        EXPECT_EQ(slice(packet, 96, 16), credentialBytes("AA"));
        // These fields are high byte first: 0xC352 is 50002 and 0xC353 is 50003, the same CI-V and
        // audio ports that parseStatus falls back on.
        EXPECT_EQ(slice(packet, 112, 32),
                  concat({hex("01"), hex(transmit ? "01" : "00"),
                          hex("04 04 | 0000BB80 0000BB80 | 0000C352 0000C353 | 00000096 | 01"),
                          zeros(7)}));
    }
}

TEST(ControlPackets, ClassifiedByTypeAndSize) {
    // Takes the packet by value, so the type byte is changed in a copy. Byte 4 is zero in the
    // other packets long enough to have one.
    const auto typed = [](Bytes packet, std::uint8_t type) {
        packet[4] = type;
        return packet;
    };
    struct Case {
        const char *name;
        Bytes packet;
        ControlPacketKind kind;
    };
    // With type 0 the size alone decides, since these packets hold nothing but zeros. Capabilities
    // are 66 bytes plus 102 for each radio, 168 for one and 270 for two, and need at least one
    // radio. So 66 and 167 are unknown.
    const Case cases[] = {
        {"login reply", Bytes(96, 0), ControlPacketKind::loginReply},
        {"connection info", Bytes(144, 0), ControlPacketKind::connectionInfo},
        {"status", Bytes(80, 0), ControlPacketKind::status},
        {"capabilities, one radio", Bytes(168, 0), ControlPacketKind::capabilities},
        {"capabilities, two radios", Bytes(270, 0), ControlPacketKind::capabilities},
        {"capabilities without a radio", Bytes(66, 0), ControlPacketKind::unknown},
        {"one byte short of a radio record", Bytes(167, 0), ControlPacketKind::unknown},
        {"token packet from the radio", Bytes(64, 0), ControlPacketKind::unknown},
        {"login reply size with type 7", typed(Bytes(96, 0), 7), ControlPacketKind::unknown},
        {"shorter than a header", Bytes(10, 0), ControlPacketKind::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classifyControlPacket(c.packet), c.kind) << c.name;
}

TEST(ControlPackets, ParsesTheRadiosAnswers) {
    const SessionToken token{0x01, 0x02, 0x03, 0x04};
    const auto accepted = parseLoginReply(testing::radioLoginReply(token, true));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->accepted);
    EXPECT_EQ(accepted->token, token);
    // A refused login is still a valid reply: the parser returns a value whose accepted is false.
    // An empty result means that the packet was no login reply, as with the 97 bytes below, one
    // more than the 96 a reply has.
    EXPECT_FALSE(parseLoginReply(testing::radioLoginReply(token, false))->accepted);
    EXPECT_FALSE(parseLoginReply(Bytes(97, 0)));

    const testing::RadioScript script;
    EXPECT_EQ(parseCapabilities(testing::radioCapabilities(script.identity, 2)), script.identity)
        << "two radios: the first one counts";
    EXPECT_EQ(parseConnectionInfo(testing::radioConnectionInfo(script.identity)), script.identity);
    // A parser refuses a packet of another kind instead of reading an identity from the wrong
    // place.
    EXPECT_FALSE(parseCapabilities(testing::radioConnectionInfo(script.identity)));
}

TEST(ControlPackets, StatusPorts) {
    struct Case {
        const char *name;
        Bytes packet;
        StatusReport expected;
    };
    // A port of 0 is replaced, by 50002 for CI-V and 50003 for audio, but other values pass
    // unchanged, even 1 and 2 in a status that closes the connection.
    const Case cases[] = {
        {"announced ports",
         testing::radioStatus(false, false, 50102, 50103),
         {false, false, 50102, 50103}},
        {"ports of 0 give the defaults",
         testing::radioStatus(false, false, 0, 0),
         {false, false, 50002, 50003}},
        {"busy", testing::radioStatus(true, false, 50002, 50003), {true, false, 50002, 50003}},
        {"closed by the radio", testing::radioStatus(false, true, 1, 2), {false, true, 1, 2}},
    };
    for (const auto &c : cases) {
        const auto report = parseStatus(c.packet);
        ASSERT_TRUE(report) << c.name;
        EXPECT_EQ(report->refused, c.expected.refused) << c.name;
        EXPECT_EQ(report->closedByRadio, c.expected.closedByRadio) << c.name;
        EXPECT_EQ(report->civPort, c.expected.civPort) << c.name;
        EXPECT_EQ(report->audioPort, c.expected.audioPort) << c.name;
    }
    // One differing byte in the refusal field is enough for the status not to count as busy, so a
    // partial match must not pass.
    Bytes almostBusy = testing::radioStatus(true, false, 0, 0);
    almostBusy[51] = 0xFE;
    EXPECT_FALSE(parseStatus(almostBusy)->refused);
}

TEST(CIVAudioPackets, Builders) {
    // The payload length is low byte first, 01 00 for 1, but the counter behind it is high byte
    // first, 0x0203 as 02 03. The last byte is 04 to open and 00 to close.
    EXPECT_EQ(makeCIVOpenClosePacket(true, 0, address),
              concat({hex("16000000 0000 0000"), addressBytes, hex("C0 0100 0000 04")}));
    EXPECT_EQ(makeCIVOpenClosePacket(false, 0x0203, address),
              concat({hex("16000000 0000 0000"), addressBytes, hex("C0 0100 0203 00")}));
    // The total is the 21 bytes in front of the message plus its 6, which makes 27 or 0x1B.
    EXPECT_EQ(makeCIVDataPacket(hex("FEFE94E003FD"), 1, address),
              concat({hex("1B000000 0000 0000"), addressBytes, hex("C1 0600 0001 FEFE94E003FD")}));
    // Audio has 24 bytes in front of the samples, so 4 bytes of samples make 28 or 0x1C. Here the
    // length is high byte first, 00 04, unlike the CI-V length.
    EXPECT_EQ(
        makeAudioPacket(hex("0180 FF7F"), 0x0A0B, address),
        concat({hex("1C000000 0000 0000"), addressBytes, hex("8000 0A0B 0000 0004 0180FF7F")}));
}

/// A received packet and the payload it should give; none where it must be refused.
struct PayloadCase {
    const char *name;
    Bytes packet;
    std::optional<Bytes> payload;
};

template <typename Read> void expectPayloads(Read read, std::span<const PayloadCase> cases) {
    for (const auto &c : cases) {
        const auto payload = read(c.packet);
        // Both sides become an optional Bytes, so one comparison covers a wrong payload, a packet
        // accepted by mistake and one refused by mistake.
        EXPECT_EQ(payload ? std::optional(Bytes(payload->begin(), payload->end())) : std::nullopt,
                  c.payload)
            << c.name;
    }
}

TEST(CIVAudioPackets, ReceivedCIVPayload) {
    // The size field is zero, which matches no packet below, and the good ones must still be
    // accepted: the length that counts is the one in the CI-V header.
    const Bytes header = concat({hex("00000000 0000 0700"), addressBytes});
    // The length field must equal the bytes that follow byte 21. For FE FE FD that is 3, so 2 and
    // 4 are both refused, and so is a payload of zero bytes even though its length matches.
    const PayloadCase cases[] = {
        {"data", concat({header, hex("C1 0300 0009 FE FE FD")}), hex("FEFEFD")},
        {"one byte", concat({header, hex("C1 0100 0000 FD")}), hex("FD")},
        {"open/close marker", concat({header, hex("C0 0100 0000 04")}), std::nullopt},
        {"length one short", concat({header, hex("C1 0200 0000 FE FE FD")}), std::nullopt},
        {"length one long", concat({header, hex("C1 0400 0000 FE FE FD")}), std::nullopt},
        {"no payload", concat({header, hex("C1 0000 0000")}), std::nullopt},
        {"cut inside the CI-V header", concat({header, hex("C1 03")}), std::nullopt},
        {"type 1", concat({hex("00000000 0100 0000"), addressBytes, hex("C1 0100 0000 FD")}),
         std::nullopt},
    };
    expectPayloads([](const Bytes &packet) { return civPayload(packet); }, cases);
}

TEST(CIVAudioPackets, ReceivedAudioPayload) {
    const Bytes header = concat({hex("00000000 0000 0700"), addressBytes});
    // The first two cases differ in bytes 16 and 17 and both are accepted, so those bytes do not
    // decide. A single byte is accepted too, although it is half a 16-bit sample; the parser
    // leaves that to whoever takes the payload.
    const PayloadCase cases[] = {
        {"two samples", concat({header, hex("9781 0001 0000 0004 0180FF7F")}), hex("0180FF7F")},
        {"one byte", concat({header, hex("8000 0000 0000 0001 01")}), hex("01")},
        {"length one short", concat({header, hex("8000 0000 0000 0003 0180FF7F")}), std::nullopt},
        {"no samples", concat({header, hex("8000 0000 0000 0000")}), std::nullopt},
        {"cut inside the audio header", concat({header, hex("8000 0000")}), std::nullopt},
        {"type 7", concat({hex("00000000 0700 0000"), addressBytes, hex("8000 0000 0000 0001 01")}),
         std::nullopt},
    };
    expectPayloads([](const Bytes &packet) { return audioPayload(packet); }, cases);
}

TEST(StreamPackets, PingRequestAndReply) {
    // Sequence and time are both low byte first, and the sequence is written here by the builder
    // itself, where the other builders leave it zero.
    const Bytes request = makePingRequest(0x0102, 0x0A0B0C0D, address);
    EXPECT_EQ(request, concat({hex("15000000 0700 0201"), addressBytes, hex("00 0D0C0B0A")}));
    // Our own address differs from the request's in every byte, so a reply that copied the old one
    // would fail. Sequence and time must come back unchanged, and byte 16 turns from 00 into 01.
    const StreamAddress ours{0x01020304, {0x55, 0x66, 0x77, 0x88}};
    EXPECT_EQ(makePingReply(request, ours),
              hex("15000000 0700 0201 04030201 55667788 01 0D0C0B0A"));
}

} // namespace
} // namespace orvane
