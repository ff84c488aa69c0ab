// Feeds one stream of the UDP protocol random datagrams (0 to 1,500 bytes) in every stage, mixed
// with time passing, tracked sends and socket events, and checks what the stream promises:
// everything it transmits is a well-formed packet of ours, it never transmits after releasing
// its socket, it reports the end of its handshake and its failure once each, `onPacket` sees
// only packets this layer does not answer itself, the history stays within 256 packets,
// one received datagram is answered with at most the history's worth of packets and one request
// of ours for what the radio's packets lack, and the link's figures count only our own pings and
// never more recovered than lost.

#include "FuzzCheck.h"
#include "NetworkFuzzInput.h"
#include "RadioPackets.h"
#include "protocol/WireOrder.h"
#include "transport/IcomUDPStream.h"

#include <algorithm>
#include <chrono>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t ourId = 0x0A0B0C0D;

// The stream takes only datagrams addressed to it: every one is, so that the fuzzer reaches
// past the address check; the sender is left as made, the radio's in the seeds.
Bytes addressedToUs(ByteView datagram) {
    Bytes bytes(datagram.begin(), datagram.end());
    if (bytes.size() >= streamHeaderSize)
        wire::writeLE32(bytes, 12, ourId);
    return bytes;
}

struct Observed {
    std::size_t transmits = 0;
    bool released = false;
    int readyReports = 0;
    bool readySucceeded = false;
    int disconnects = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzReader in(ByteView(data, size));
    const std::uint8_t setup = in.byte();
    MonotonicTime now = MonotonicTime{} + 1h;
    Observed seen;

    IcomUDPStream stream(ourId, now,
                         {.transmit =
                              [&](ByteView d) {
                                  FUZZ_CHECK(!seen.released);
                                  FUZZ_CHECK(d.size() >= streamHeaderSize);
                                  FUZZ_CHECK(wire::readLE32(d, 0) == d.size());
                                  FUZZ_CHECK(wire::readLE32(d, 8) == ourId);
                                  ++seen.transmits;
                              },
                          .releaseSocket =
                              [&] {
                                  FUZZ_CHECK(!seen.released);
                                  seen.released = true;
                              },
                          .ready =
                              [&](std::optional<TransportError> error) {
                                  ++seen.readyReports;
                                  seen.readySucceeded = !error;
                              },
                          .onPacket =
                              [&](ByteView p) {
                                  FUZZ_CHECK(p.size() > streamHeaderSize);
                                  const auto type = wire::readLE16(p, 4);
                                  FUZZ_CHECK(type != 1);
                                  FUZZ_CHECK(!(type == 7 && p.size() == pingPacketSize));
                              },
                          .onDisconnect = [&](const TransportError &) { ++seen.disconnects; },
                          .onLocalNetworkBlocked = [] {}});

    // Stages: 0 idle, 1 are-you-there, 2 are-you-ready, 3 ready, 4 closed after ready.
    const int stage = setup % 5;
    if (stage >= 1)
        stream.socketReady(now);
    if (stage >= 2)
        stream.receive(addressedToUs(fuzz::iAmHere()), now);
    if (stage >= 3)
        stream.receive(addressedToUs(fuzz::iAmReady()), now);
    if (stage >= 4)
        stream.close();

    while (!in.done()) {
        const std::uint8_t op = in.byte();
        switch (static_cast<fuzz::Op>(op % 4)) {
        case fuzz::Op::datagram:
            seen.transmits = 0;
            stream.receive(addressedToUs(in.take(in.le16() % (fuzz::maxDatagram + 1))), now);
            FUZZ_CHECK(seen.transmits <= IcomUDPStream::historyCapacity + 1);
            break;
        case fuzz::Op::time: {
            const std::uint8_t steps = in.byte();
            const MonotonicTime until = now + steps * 5ms;
            if (steps % 2 == 1) // a late shell: one call for everything due
                stream.onTimer(until);
            while (stream.nextDeadline() && *stream.nextDeadline() <= until)
                stream.onTimer(*stream.nextDeadline());
            now = until;
            break;
        }
        case fuzz::Op::send:
            stream.sendTracked(makeStreamPacket(streamHeaderSize + in.byte(),
                                                StreamPacketType::data, 0, stream.address()),
                               now);
            break;
        case fuzz::Op::other: {
            const std::uint16_t event = in.le16();
            if (event % 3 == 0)
                stream.socketWaiting(event & 4);
            else if (event % 3 == 1)
                stream.socketFailed("fuzz", now);
            else
                stream.close();
            break;
        }
        }
        FUZZ_CHECK(stream.historySize() <= IcomUDPStream::historyCapacity);
        // Round trips only of pings we sent, each timed once, never from before it went out.
        const auto trips = stream.roundTrips();
        FUZZ_CHECK(trips.size() <=
                   std::min<std::size_t>(IcomUDPStream::roundTripCapacity, stream.pingSeq()));
        for (const auto &trip : trips)
            FUZZ_CHECK(trip.time >= Duration::zero() && trip.at <= now);
        const auto &counts = stream.receiveCounts();
        FUZZ_CHECK(counts.recovered <= counts.lost);
        FUZZ_CHECK(seen.readyReports <= 1);
        FUZZ_CHECK(seen.disconnects <= 1);
        FUZZ_CHECK(seen.disconnects == 0 || seen.readySucceeded);
        const bool closed = stream.stage() == IcomUDPStream::Stage::closed;
        FUZZ_CHECK(closed == seen.released);
        FUZZ_CHECK(!closed || !stream.nextDeadline());
    }
    return 0;
}
