// Drives a network core to a chosen point of its open (control handshake, login, negotiation,
// open with CI-V and audio), then feeds each of its three streams random datagrams (0 to 1,500
// bytes) mixed with time passing, CI-V and audio sends, and ends with a teardown. Checks:
// every datagram it transmits is a well-formed packet of the stream's own id on a socket it has
// not released; every CI-V chunk it delivers is exactly the payload of a well-formed CI-V data
// packet received on that stream (held back packets come later, in the radio's order), and all
// receive audio, asked for, is the whole samples of a well-formed audio packet received, or a
// filled place for a lost one, as long as a packet received;
// nothing follows the end of `incoming`; open, the end of `incoming` and the graceful close each
// finish once; the histories stay within 256 packets; and what it sends in answer to one
// received datagram is bounded, however that datagram is made.

#include "FuzzCheck.h"
#include "NetworkFuzzInput.h"
#include "RadioPackets.h"
#include "protocol/WireOrder.h"
#include "transport/IcomNetworkCore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

constexpr NetworkStream streams[] = {NetworkStream::control, NetworkStream::civ,
                                     NetworkStream::audio};

int index(NetworkStream stream) {
    return static_cast<int>(stream);
}

class CheckingShell final : public NetworkCoreShell {
public:
    IcomNetworkCore *core = nullptr;
    MonotonicTime now{};
    std::vector<Bytes> civDatagrams;   // every datagram received on the CI-V stream
    std::vector<Bytes> audioDatagrams; // and on the audio stream
    std::int64_t fillsSeen = 0;
    std::size_t transmits = 0;
    bool receivesAudio = false;
    bool closesFromCIV = false;
    std::array<bool, 3> asked{};
    std::array<bool, 3> released{};
    int openFinishes = 0;
    int incomingEnds = 0;
    int teardownEnds = 0;

    void openSocket(NetworkStream stream, std::uint16_t port) override {
        FUZZ_CHECK(port != 0);
        FUZZ_CHECK(!asked[index(stream)]);
        asked[index(stream)] = true;
        core->socketReady(stream, now); // from inside the core: runs once this call is done
    }

    void transmit(NetworkStream stream, ByteView d) override {
        FUZZ_CHECK(asked[index(stream)] && !released[index(stream)]);
        FUZZ_CHECK(d.size() >= streamHeaderSize);
        FUZZ_CHECK(wire::readLE32(d, 0) == d.size());
        FUZZ_CHECK(wire::readLE32(d, 8) == core->stream(stream)->myId());
        ++transmits;
    }

    void releaseSocket(NetworkStream stream) override {
        FUZZ_CHECK(asked[index(stream)] && !released[index(stream)]);
        released[index(stream)] = true;
    }

    void civReceived(ByteView chunk) override {
        FUZZ_CHECK(incomingEnds == 0);
        const bool fromAPacket =
            std::any_of(civDatagrams.begin(), civDatagrams.end(), [&](const Bytes &packet) {
                return packet.size() > 21 && wire::readLE16(packet, 4) == 0 && packet[16] == 0xC1 &&
                       wire::readLE16(packet, 17) == packet.size() - 21 &&
                       std::equal(chunk.begin(), chunk.end(), packet.begin() + 21, packet.end());
            });
        FUZZ_CHECK(fromAPacket);
        if (closesFromCIV)
            core->close(now);
    }

    void audioReceived(ByteView pcm16) override {
        FUZZ_CHECK(receivesAudio);
        FUZZ_CHECK(incomingEnds == 0);
        FUZZ_CHECK(!pcm16.empty());
        // A filled place counts itself before it goes out.
        const auto filled = core->audioCounters().concealed;
        const bool isFill = filled > fillsSeen;
        fillsSeen = filled;
        const bool fromAPacket =
            std::any_of(audioDatagrams.begin(), audioDatagrams.end(), [&](const Bytes &packet) {
                return packet.size() > 24 && wire::readLE16(packet, 4) == 0 &&
                       wire::readBE16(packet, 22) == packet.size() - 24 &&
                       pcm16.size() == ((packet.size() - 24) & ~std::size_t{1}) &&
                       (isFill || std::equal(pcm16.begin(), pcm16.end(), packet.begin() + 24));
            });
        FUZZ_CHECK(fromAPacket);
    }

    void openFinished(const OpenResult &) override { ++openFinishes; }
    void incomingFinished() override { ++incomingEnds; }
    void teardownFinished() override { ++teardownEnds; }
};

// Answers to one datagram: a retransmit request gets at most the history; the packets it lets
// through in order each bring at most one control request of ours; then one request for what is
// missing, the opening of the other two streams and the goodbyes of a teardown.
constexpr std::size_t answersPerDatagram = 2 * IcomUDPStream::historyCapacity + 16;

void deliver(IcomNetworkCore &core, CheckingShell &shell, NetworkStream stream, ByteView d) {
    if (stream == NetworkStream::civ)
        shell.civDatagrams.emplace_back(d.begin(), d.end());
    if (stream == NetworkStream::audio)
        shell.audioDatagrams.emplace_back(d.begin(), d.end());
    shell.transmits = 0;
    // A stream takes only datagrams addressed to it: every one is, so that the fuzzer reaches
    // past the address check; the sender is left as made, the radio's in the seeds.
    Bytes addressed(d.begin(), d.end());
    if (const auto *target = core.stream(stream); target && addressed.size() >= streamHeaderSize)
        wire::writeLE32(addressed, 12, target->myId());
    core.datagramReceived(stream, addressed, shell.now);
    FUZZ_CHECK(shell.transmits <= answersPerDatagram);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzReader in(ByteView(data, size));
    const std::uint8_t setup = in.byte();
    CheckingShell shell;
    shell.now = MonotonicTime{} + 1h;
    shell.closesFromCIV = setup & 0x80;
    shell.receivesAudio = setup & 0x10;

    IcomNetworkConfig config;
    config.username = "operator";
    config.password = "hunter2";
    config.receivesAudio = shell.receivesAudio;
    config.enablesTransmitAudio = setup & 0x20;
    config.random = [state = std::uint32_t{0x9E3779B9}]() mutable {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    IcomNetworkCore core(std::move(config), shell);
    shell.core = &core;

    // Points of the open: 0 control handshake, 1 login sent, 2 CI-V and audio handshakes,
    // 3 open.
    const int point = setup % 4;
    core.open(shell.now);
    if (point >= 1) {
        deliver(core, shell, NetworkStream::control, fuzz::iAmHere());
        deliver(core, shell, NetworkStream::control, fuzz::iAmReady());
    }
    if (point >= 2) {
        deliver(core, shell, NetworkStream::control, fuzz::loginReply(true));
        deliver(core, shell, NetworkStream::control, fuzz::capabilities(1));
        deliver(core, shell, NetworkStream::control, fuzz::status(false, false, 0, 0));
    }
    if (point >= 3) {
        for (const auto stream : {NetworkStream::civ, NetworkStream::audio}) {
            deliver(core, shell, stream, fuzz::iAmHere());
            deliver(core, shell, stream, fuzz::iAmReady());
        }
        FUZZ_CHECK(core.isOpen());
    }

    while (!in.done()) {
        const std::uint8_t op = in.byte();
        const NetworkStream stream = streams[op / 4 % 3];
        switch (static_cast<fuzz::Op>(op % 4)) {
        case fuzz::Op::datagram:
            deliver(core, shell, stream, in.take(in.le16() % (fuzz::maxDatagram + 1)));
            break;
        case fuzz::Op::time: {
            const MonotonicTime until = shell.now + in.byte() * 5ms;
            while (core.nextDeadline() && *core.nextDeadline() <= until) {
                shell.now = *core.nextDeadline();
                core.onTimer(shell.now);
            }
            shell.now = until;
            break;
        }
        case fuzz::Op::send:
            core.send(Bytes(in.byte(), 0xFE), shell.now);
            break;
        case fuzz::Op::other:
            core.sendAudio(Bytes(in.le16() % 4000, 0x7F), shell.now);
            break;
        }
        for (const auto s : streams) {
            if (const auto *kept = core.stream(s))
                FUZZ_CHECK(kept->historySize() <= IcomUDPStream::historyCapacity);
        }
        FUZZ_CHECK(shell.openFinishes <= 1 && shell.incomingEnds <= 1);
    }

    const bool graceful = setup & 0x40;
    if (graceful)
        core.closeGracefully(shell.now);
    else
        core.close(shell.now);
    FUZZ_CHECK(shell.openFinishes == 1);
    FUZZ_CHECK(shell.incomingEnds == 1);
    FUZZ_CHECK(shell.teardownEnds == (graceful ? 1 : 0));
    for (const auto s : streams)
        FUZZ_CHECK(shell.asked[index(s)] == shell.released[index(s)]);
    FUZZ_CHECK(!core.nextDeadline());
    return 0;
}
