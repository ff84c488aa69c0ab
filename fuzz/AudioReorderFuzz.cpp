// Feeds the receive audio order packets with any counter and any whole number of samples, mixed
// with time passing. Checks: every block handed on is the samples of a packet accepted, or a
// filled place at most twice as long as the last packet played and never louder than it; each
// accepted packet is played, dropped as late or duplicate, or still held, exactly once; no more
// than the window is held; a deadline is never more than the longest wait after the latest arrival,
// and once time reaches it the held packets move on.

#include "FuzzCheck.h"
#include "transport/AudioReorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::vector<Bytes> accepted;
    // What the order may have played last. A filled place of silence can look exactly like a
    // packet of silence that was accepted, and then either may be what the next fill repeats:
    // both are kept until a block that can only be a packet settles it.
    std::vector<Bytes> lastPlayed;
    std::int64_t fills = 0;
    AudioReorder *orderPointer = nullptr;
    AudioReorder order([&](ByteView pcm16) {
        FUZZ_CHECK(!pcm16.empty() && pcm16.size() % 2 == 0);
        const bool fromAPacket = std::any_of(accepted.begin(), accepted.end(), [&](const Bytes &p) {
            return std::equal(p.begin(), p.end(), pcm16.begin(), pcm16.end());
        });
        // A filled place counts itself before it goes out (one with nothing to repeat counts
        // without going out, so a count that grew may also stand before a packet).
        const bool mayBeFill = orderPointer->counters().concealed > fills;
        fills = orderPointer->counters().concealed;
        // Up to one place longer or shorter, as the reserve grows or shrinks, and never louder.
        const auto fillOf = [&](const Bytes &was) {
            if (pcm16.size() > 2 * was.size())
                return false;
            for (std::size_t i = 0; i + 1 < std::min(pcm16.size(), was.size()); i += 2) {
                const auto out = static_cast<std::int16_t>(pcm16[i] | (pcm16[i + 1] << 8));
                const auto before = static_cast<std::int16_t>(was[i] | (was[i + 1] << 8));
                if (std::abs(int{out}) > std::abs(int{before}))
                    return false;
            }
            return true;
        };
        if (mayBeFill) {
            std::vector<Bytes> stillPossible;
            std::copy_if(lastPlayed.begin(), lastPlayed.end(), std::back_inserter(stillPossible),
                         fillOf);
            if (!fromAPacket) {
                FUZZ_CHECK(!stillPossible.empty());
                lastPlayed = std::move(stillPossible);
                return;
            }
            if (std::find(stillPossible.begin(), stillPossible.end(),
                          Bytes(pcm16.begin(), pcm16.end())) == stillPossible.end())
                stillPossible.emplace_back(pcm16.begin(), pcm16.end());
            lastPlayed = std::move(stillPossible);
            return;
        }
        FUZZ_CHECK(fromAPacket);
        lastPlayed = {Bytes(pcm16.begin(), pcm16.end())};
    });
    orderPointer = &order;

    MonotonicTime now{std::chrono::hours(1)};
    MonotonicTime latestArrival = now;
    std::int64_t packets = 0;
    std::size_t at = 0;
    const auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
    while (at < size) {
        const std::uint8_t op = byte();
        if (op & 1) {
            now += std::chrono::milliseconds(op >> 1);
            if (const auto due = order.nextDeadline(); due && *due <= now) {
                order.onTimer(now);
                FUZZ_CHECK(!order.nextDeadline() || *order.nextDeadline() > now);
            }
            continue;
        }
        const auto counter = static_cast<std::uint16_t>(byte() | (byte() << 8));
        const std::size_t samples = byte() % 8;
        Bytes pcm(samples * 2);
        for (auto &b : pcm)
            b = byte();
        accepted.push_back(pcm);
        ++packets;
        order.accept(counter, pcm, now);
        latestArrival = now;
        FUZZ_CHECK(order.heldCount() < AudioReorder::window);
        if (const auto due = order.nextDeadline())
            FUZZ_CHECK(*due <= latestArrival + AudioReorder::longestWait);
        const auto &c = order.counters();
        FUZZ_CHECK(c.delivered + c.late + c.duplicates +
                       static_cast<std::int64_t>(order.heldCount()) ==
                   packets);
    }
    return 0;
}
