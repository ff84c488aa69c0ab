#pragma once

#include "protocol/Bytes.h"
#include "protocol/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

/// The radio's tracked packets of one stream (data and idle packets, type 0) put back into the
/// radio's sequence order, each number handed on once, and the numbers still missing, with how
/// often each has been asked for.
///
/// The radio keeps its last 256 packets, so nothing further than 256 numbers ahead of the oldest
/// one we wait for can be repaired: a data packet that far ahead gives up the wait and the order
/// restarts at it. An idle packet that far ahead is dropped instead, since it carries nothing to
/// lose and a stray one must not move the order away from the radio's real packets.
///
/// A data packet waits behind a gap only for as long as its owner allows (`giveUpHeld`): then
/// the numbers before it are given up and it is handed on. A number given up is still asked
/// for, and handed on out of order if it comes after all, so that nothing is lost for the wait.
class ReceiveOrder {
public:
    static constexpr std::size_t span = 256;
    /// A missing number is asked for this many times; then the wait for it is given up.
    static constexpr int requestsPerNumber = 16;

    /// What one tracked packet did to the order.
    struct Outcome {
        bool duplicate = false; ///< handed on or waiting already, or from before the order
        bool opensGap = false;  ///< numbers before it are newly missing
    };

    using Deliver = std::function<void(ByteView packet)>;

    /// One tracked packet; `idle` for a 16-byte one, which only takes its place. Packets now in
    /// order go to `deliver`, oldest first, data packets only. `now` starts the wait of a data
    /// packet held behind a gap.
    Outcome accept(std::uint16_t sequence, ByteView packet, bool idle, const Deliver &deliver,
                   MonotonicTime now = {});

    /// When the data packet that has waited longest behind a gap arrived; none when no data
    /// packet waits.
    std::optional<MonotonicTime> oldestHeldSince() const { return oldestHeld_; }
    /// Hands on every data packet that arrived at or before `arrivedBy`, with what is in order
    /// around it, giving up the numbers missing before it (they stay asked for).
    void giveUpHeld(MonotonicTime arrivedBy, const Deliver &deliver);

    /// The numbers to ask for now, oldest first (those given up on before the rest), each
    /// counted as asked once more. A number asked for `requestsPerNumber` times is given up by
    /// the next call instead, and what waited behind it is handed on to `deliver`.
    std::vector<std::uint16_t> takeRequest(const Deliver &deliver);

    /// Packets taken into the order, each number once; numbers asked for again (lost on the
    /// way), and those of them that came after all; numbers whose wait was given up while data
    /// waited behind them, and those of them that came later still.
    struct Counts {
        std::int64_t received = 0;
        std::int64_t lost = 0;
        std::int64_t recovered = 0;
        std::int64_t givenUp = 0;
        std::int64_t late = 0;
    };
    const Counts &counts() const { return counts_; }

    /// Numbers are missing, in the order or given up on and still asked for.
    bool hasGaps() const { return extent_ > 0 || !givenUp_.empty(); }
    /// Numbers missing in the order, not counting those given up on.
    std::size_t missingCount() const;
    /// Packets held back behind a gap.
    std::size_t waitingCount() const { return waiting_; }

private:
    struct Slot {
        bool arrived = false;
        bool idle = false;
        int asked = 0;
        MonotonicTime arrivedAt{};
        Bytes packet;
    };
    /// A number given up on while data waited behind it, still asked for.
    struct GivenUp {
        std::uint16_t sequence = 0;
        int asked = 0;
    };

    Slot &slot(std::size_t ahead) { return slots_[(head_ + ahead) % span]; }
    void deliverArrived(const Deliver &deliver);
    void skipOne(const Deliver &deliver);
    void restartAt(std::uint16_t sequence, const Deliver &deliver);
    void findOldestHeld();

    bool started_ = false;
    std::uint16_t next_ = 1; ///< the oldest number not yet handed on
    std::size_t head_ = 0;   ///< the slot of `next_`
    std::size_t extent_ = 0; ///< slots in use from `head_`: the furthest arrival + 1
    std::size_t waiting_ = 0;
    std::array<Slot, span> slots_{};
    std::optional<MonotonicTime> oldestHeld_;
    std::vector<GivenUp> givenUp_; ///< oldest first, at most `span`
    Counts counts_;
};

} // namespace orvane
