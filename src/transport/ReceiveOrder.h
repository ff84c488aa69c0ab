#pragma once

#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    /// order go to `deliver`, oldest first, data packets only.
    Outcome accept(std::uint16_t sequence, ByteView packet, bool idle, const Deliver &deliver);

    /// The numbers to ask for now, oldest first, each counted as asked once more. A number asked
    /// for `requestsPerNumber` times is given up by the next call instead, and what waited
    /// behind it is handed on to `deliver`.
    std::vector<std::uint16_t> takeRequest(const Deliver &deliver);

    /// Packets taken into the order, each number once; numbers asked for again (lost on the
    /// way), and those of them that came after all.
    struct Counts {
        std::int64_t received = 0;
        std::int64_t lost = 0;
        std::int64_t recovered = 0;
    };
    const Counts &counts() const { return counts_; }

    bool hasGaps() const { return extent_ > 0; }
    std::size_t missingCount() const;
    /// Packets held back behind a gap.
    std::size_t waitingCount() const { return waiting_; }

private:
    struct Slot {
        bool arrived = false;
        bool idle = false;
        int asked = 0;
        Bytes packet;
    };

    Slot &slot(std::size_t ahead) { return slots_[(head_ + ahead) % span]; }
    void deliverArrived(const Deliver &deliver);
    void skipOne(const Deliver &deliver);
    void restartAt(std::uint16_t sequence, const Deliver &deliver);

    bool started_ = false;
    std::uint16_t next_ = 1; ///< the oldest number not yet handed on
    std::size_t head_ = 0;   ///< the slot of `next_`
    std::size_t extent_ = 0; ///< slots in use from `head_`: the furthest arrival + 1
    std::size_t waiting_ = 0;
    std::array<Slot, span> slots_{};
    Counts counts_;
};

} // namespace orvane
