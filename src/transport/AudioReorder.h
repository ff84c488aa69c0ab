#pragma once

#include "protocol/Bytes.h"
#include "protocol/Clock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvane {

/// The radio's receive audio put back into the order of the packets' own counter before it goes
/// on to the jitter buffer, with every place that comes due empty filled, so that a lost or very
/// late packet costs its own 10 ms and never the buffer's reserve.
///
/// A packet in order with nothing held goes straight on. One that arrives ahead of a missing
/// place is held; the missing place comes due `wait()` after the first packet behind it arrived
/// (the arrival spread of a jittery path), or at once when a packet arrives too far ahead to
/// hold. The wait follows the path: a straggler that came later than the wait less a margin, or
/// too late, widens it (up to `longestWait`); after `shrinkAfter` without one it narrows by 1 ms
/// a second, back to the wait it started with.
///
/// A place that comes due empty is filled with as many samples as the packet before it: the
/// first of a run of such places repeats that packet fading linearly to silence, the rest of the
/// run are silent. A packet for a place already played is dropped: as a duplicate when that
/// place was played from a packet, as late when it was filled.
///
/// The reserve follows the wait: while a place waits, the jitter buffer plays from its 80 ms
/// reserve, and a path whose spread widened the wait also dips deeper between arrivals. So for
/// each millisecond the wait is above its start, two more are kept in the jitter buffer, up to
/// `longestExtraReserve` (a reserve of 140 ms). The extra goes in as silence at the end of a
/// filled place, at most one place's length at a time, and comes out by filling a place short or
/// by leaving out a packet of silence. A clean path, whose wait has narrowed back, keeps the
/// buffer's own 80 ms.
///
/// Lost audio is not asked for again: on the paths where loss is common the answer comes a round
/// trip later, long after its place has been played.
///
/// Plain C++ with the time given: the owner calls `onTimer` at `nextDeadline()`. One thread.
class AudioReorder {
public:
    /// Places held at most behind a missing one: 320 ms of 10 ms packets.
    static constexpr std::size_t window = 32;
    /// Covers a path whose delay varies by ±15 ms, on which a packet arrives up to 20 ms after
    /// the one that follows it.
    static constexpr Duration defaultWait = std::chrono::milliseconds(30);
    /// While a place waits, the jitter buffer plays from its reserve (80 ms, of which a jittery
    /// path leaves less at times): a longer wait would empty it and cost far more than the
    /// packet.
    static constexpr Duration longestWait = std::chrono::milliseconds(60);
    static constexpr Duration waitMargin = std::chrono::milliseconds(10);
    static constexpr Duration shrinkAfter = std::chrono::seconds(10);
    static constexpr Duration longestExtraReserve = std::chrono::milliseconds(60);
    /// A packet none of whose samples is beyond this (about −66 dBFS) is silence.
    static constexpr int silenceLevel = 16;

    struct Counters {
        std::int64_t delivered = 0;  ///< packets played in their place
        std::int64_t concealed = 0;  ///< places filled for want of their packet
        std::int64_t late = 0;       ///< packets dropped because their place was already filled
        std::int64_t duplicates = 0; ///< packets dropped because their place was already played
        std::int64_t restarts = 0;   ///< jumps in the counter too far to hold across
    };

    /// Little-endian signed 16-bit samples, valid only during the call.
    using Deliver = std::function<void(ByteView pcm16)>;

    /// `wait` is the shortest wait and the first; a `longest` equal to it keeps the wait fixed.
    explicit AudioReorder(Deliver deliver, Duration wait = defaultWait,
                          Duration longest = longestWait);

    /// One received packet's counter and samples (whole 16-bit samples; none only takes the
    /// packet's place).
    void accept(std::uint16_t counter, ByteView pcm16, MonotonicTime now);
    /// Fills every place due by `now`, and hands on what waited behind it.
    void onTimer(MonotonicTime now);
    /// When the oldest missing place comes due; nullopt while nothing is held.
    std::optional<MonotonicTime> nextDeadline() const;

    const Counters &counters() const { return counters_; }
    /// Packets held behind a missing place.
    std::size_t heldCount() const { return held_; }
    /// How long a missing place waits now.
    Duration wait() const { return wait_; }
    /// Samples kept in the jitter buffer beyond its own reserve, and how many the wait asks for.
    std::int64_t extraReserve() const { return extra_; }
    std::int64_t extraReserveWanted() const;

private:
    struct Slot {
        bool arrived = false;
        MonotonicTime arrival{};
        Bytes pcm16;
    };
    /// What each of the last `window` released places was played from.
    enum class Played : std::uint8_t { unknown, packet, filled };

    Slot &slot(std::size_t ahead) { return slots_[(head_ + ahead) % window]; }
    const Slot &slot(std::size_t ahead) const { return slots_[(head_ + ahead) % window]; }
    void release(ByteView pcm16);
    static bool isSilence(ByteView pcm16);
    void releaseArrived();
    void fillHead();
    void restartAt(std::uint16_t counter);
    void advance(Played how);
    void widen(Duration needed, MonotonicTime now);
    void narrow(MonotonicTime now);

    Deliver deliver_;
    const Duration shortestWait_;
    const Duration longestWait_;
    Duration wait_;
    MonotonicTime lastWiden_{};
    MonotonicTime lastNarrow_{};
    bool started_ = false;
    std::uint16_t next_ = 0; ///< the counter of the oldest place not yet played
    std::size_t head_ = 0;   ///< the slot of `next_`
    std::size_t extent_ = 0; ///< slots in use from `head_`: the furthest arrival + 1
    std::size_t held_ = 0;
    std::array<Slot, window> slots_{};
    std::array<Played, window> played_{}; ///< by counter % window, for places behind `next_`
    Bytes last_;                          ///< the samples of the last place played from a packet
    Bytes fill_;                          ///< scratch for a filled place
    bool lastWasFilled_ = false;
    std::int64_t extra_ = 0; ///< samples
    Counters counters_;
};

} // namespace orvane
