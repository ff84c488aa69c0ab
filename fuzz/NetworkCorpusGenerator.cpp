// Writes the seed corpora of the network fuzz targets from real packets: those our builders make
// and those the radio sends. Usage: orvane_network_fuzz_corpus <fuzz/corpus directory>

#include "NetworkFuzzInput.h"
#include "RadioPackets.h"
#include "protocol/AudioFormat.h"
#include "transport/CIVAudioPackets.h"
#include "transport/ControlPackets.h"
#include "transport/StreamPackets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace orvane;
using fuzz::FuzzWriter;

namespace {

// The last four bytes are 0x0A0B0C0D with the low byte first, the id the stream target gives its
// own side.
const StreamAddress radio{fuzz::radioId, {0x0D, 0x0C, 0x0B, 0x0A}};
// FuzzWriter folds these into the op byte as kind + 4 * stream, so a CI-V datagram is written as 4
// and audio sent by us as 10. The reader gets the stream back with op / 4 % 3, which keeps the
// numbers within 0 to 2.
constexpr int control = 0, civ = 1, audio = 2;

// A seed of the same name is replaced, while other files in the directory stay. Missing parent
// directories are made too, and a failure to make them throws. Binary mode matters because a 0x0A
// in a packet must not be turned into a line ending.
void write(const std::filesystem::path &dir, const char *name, const FuzzWriter &input) {
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(input.bytes().data()),
              static_cast<std::streamsize>(input.bytes().size()));
}

// Each number takes two bytes, low byte first, after the 16-byte header. {1, 3, 7} with an odd
// tail gives 16 + 6 + 1 = 23 bytes, the last being half a number that a parser must not read as a
// whole one.
Bytes retransmitList(std::initializer_list<std::uint16_t> numbers, bool oddTail) {
    Bytes packet = fuzz::radioPacket(16 + 2 * numbers.size() + (oddTail ? 1 : 0), 1);
    std::size_t at = 16;
    for (const auto n : numbers) {
        packet[at++] = static_cast<std::uint8_t>(n);
        packet[at++] = static_cast<std::uint8_t>(n >> 8);
    }
    return packet;
}

const Bytes civRead = {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};

// The setup byte picks the stage by setup % 5: 1 waits for the radio's first answer, 3 is ready
// and 4 already closed. The stream argument stays 0 because this target looks only at op % 4.
void streamCorpus(const std::filesystem::path &dir) {
    write(dir, "handshake",
          FuzzWriter(1)
              .datagram(0, fuzz::iAmHere())
              .time(100)
              .datagram(0, fuzz::iAmReady())
              .time(20));
    // Five steps of 255 * 5 ms make 6.375 s without an answer. As 255 is odd, the target first
    // makes one late onTimer call in each step.
    write(dir, "handshake_gives_up",
          FuzzWriter(1).time(255).time(255).time(255).time(255).time(255));
    write(dir, "ready_early",
          FuzzWriter(1).datagram(0, fuzz::iAmReady()).datagram(0, fuzz::iAmHere()));
    // The reply answers a request the stream did not send itself, and round trips may count only
    // its own pings. Then 100 steps run each timer on its deadline, while 101 steps start with one
    // late call.
    write(dir, "pings",
          FuzzWriter(3)
              .datagram(0, makePingRequest(7, 1234, radio))
              .datagram(0, makePingReply(makePingRequest(0, 99, radio), radio))
              .time(100)
              .time(101));
    // The packets sent are 24, 16 and 216 bytes long, the header included. The last list holds no
    // whole number at all, only the odd byte.
    write(dir, "retransmit",
          FuzzWriter(3)
              .send(0, 8)
              .send(0, 0)
              .send(0, 200)
              .datagram(0, fuzz::radioPacket(16, 1, 2))
              .datagram(0, fuzz::radioPacket(16, 1, 999))
              .datagram(0, retransmitList({1, 3, 7}, true))
              .datagram(0, retransmitList({}, true)));
    // The last packet shares type 7 with pings but is 22 bytes long; the target lets type 7 reach
    // onPacket only when the size is not a ping's.
    write(dir, "data",
          FuzzWriter(3)
              .datagram(0, makeCIVDataPacket(civRead, 5, radio))
              .datagram(0, makeAudioPacket(Bytes(networkAudioBytesPerPacket, 0x11), 6, radio))
              .datagram(0, fuzz::loginReply(true))
              .datagram(0, fuzz::radioPacket(22, 7)));
    write(dir, "idle_and_traffic",
          FuzzWriter(3).time(10).send(0, 4).time(10).time(30).send(0, 4).time(21));
    write(dir, "disconnect_in_handshake", FuzzWriter(2).datagram(0, fuzz::radioPacket(16, 5)));
    // The send after the disconnect tries the rule that nothing is transmitted once the socket is
    // released.
    write(dir, "disconnect_when_ready",
          FuzzWriter(3).time(40).datagram(0, fuzz::radioPacket(16, 5)).send(0, 1));
    write(dir, "socket_events", FuzzWriter(1).other(0, 4).other(0, 1).time(100));
    write(dir, "closed", FuzzWriter(4).datagram(0, fuzz::iAmHere()).send(0, 3).time(100));
}

void coreCorpus(const std::filesystem::path &dir) {
    // The flags sit above the two low bits that open fills, so they can be joined with |: all four
    // give 0x73.
    constexpr std::uint8_t open = 3, withReceiveAudio = 0x10, withTransmit = 0x20, graceful = 0x40;
    // The order follows a login: control answers first, then the handshakes of the other two
    // streams. Audio gets only its first answer, so the input ends with that handshake half done.
    write(dir, "negotiation",
          FuzzWriter(1)
              .datagram(control, fuzz::loginReply(true))
              .datagram(control, fuzz::capabilities(2))
              .datagram(control, fuzz::connectionInfo())
              .datagram(control, fuzz::status(false, false, 0, 0))
              .datagram(civ, fuzz::iAmHere())
              .datagram(civ, fuzz::iAmReady())
              .datagram(audio, fuzz::iAmHere())
              .time(50));
    write(dir, "connection_info_first",
          FuzzWriter(1 | withReceiveAudio)
              .datagram(control, fuzz::loginReply(true))
              .datagram(control, fuzz::connectionInfo())
              .datagram(control, fuzz::status(false, false, 50102, 50103)));
    write(dir, "login_refused", FuzzWriter(1).datagram(control, fuzz::loginReply(false)));
    write(dir, "busy",
          FuzzWriter(1)
              .datagram(control, fuzz::loginReply(true))
              .datagram(control, fuzz::capabilities(1))
              .datagram(control, fuzz::status(true, false, 0, 0)));
    write(dir, "civ_both_ways",
          FuzzWriter(open | withReceiveAudio | withTransmit | graceful)
              .datagram(civ, makeCIVDataPacket(civRead, 1, radio))
              .send(civ, 6)
              .datagram(civ, makeCIVOpenClosePacket(true, 0, radio))
              .time(30));
    // One packet carries a full audio payload and the next a single byte, less than one 16-bit
    // sample. The 3000 is a length, stored as B8 0B.
    write(dir, "audio_both_ways",
          FuzzWriter(open | withReceiveAudio | withTransmit)
              .datagram(audio, makeAudioPacket(Bytes(networkAudioBytesPerPacket, 0x22), 1, radio))
              .datagram(audio, makeAudioPacket(Bytes(1, 0x22), 2, radio))
              .other(audio, 3000)
              .time(20));
    write(dir, "retransmit_requests",
          FuzzWriter(open | withTransmit)
              .send(civ, 6)
              .send(civ, 6)
              .datagram(civ, retransmitList({1, 2, 3, 40}, false))
              .datagram(control, fuzz::radioPacket(16, 1, 1)));
    write(dir, "closed_by_radio",
          FuzzWriter(open).datagram(control, fuzz::status(false, true, 0, 0)).send(civ, 6));
    write(dir, "disconnects",
          FuzzWriter(open | withReceiveAudio)
              .datagram(audio, fuzz::radioPacket(16, 5))
              .other(audio, 100)
              .datagram(civ, fuzz::radioPacket(16, 5)));
    write(dir, "close_from_incoming",
          FuzzWriter(open | 0x80).datagram(civ, makeCIVDataPacket(civRead, 1, radio)).send(civ, 6));
    // One time operation covers at most 1.275 s, so longer waits need a loop: 50 of them make
    // 63.75 s, in only 101 bytes of input.
    FuzzWriter renewal(open | graceful);
    for (int i = 0; i < 50; ++i)
        renewal.time(255);
    write(dir, "token_renewal", renewal);
    // Thirteen steps make 16.575 s in which no datagram arrives.
    FuzzWriter timeout(0);
    for (int i = 0; i < 13; ++i)
        timeout.time(255);
    write(dir, "handshake_time_out", timeout);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz/corpus directory>\n", argv[0]);
        return 2;
    }
    // Each target has its own subdirectory, because the two read the setup byte and operation 3
    // differently; a seed for one means something else to the other.
    const std::filesystem::path root(argv[1]);
    streamCorpus(root / "icom_udp_stream");
    coreCorpus(root / "icom_network_core");
    return 0;
}
