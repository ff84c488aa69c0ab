#pragma once

#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace orvane::station {

/// Puts the client's tracked packets of one stream back into sequence order, each once, and
/// knows which sequence numbers are still missing. Idle packets take their place in the order
/// but deliver nothing, so an idle packet that stands in for a packet the client no longer has
/// closes the gap. The client's first tracked packet carries 1.
class ReceiveWindow {
public:
    /// How far ahead of the oldest missing number a packet may be. A packet further ahead means
    /// the missing ones cannot come back any more (the client keeps only its last 256 packets):
    /// what has arrived is delivered, the rest is given up and the order restarts there. An idle
    /// packet that far ahead proves nothing and is dropped.
    static constexpr std::uint16_t span = 256;

    struct Outcome {
        bool duplicate = false; ///< already delivered or waiting: dropped
        bool opensGap = false;  ///< numbers before this one are newly missing
        bool heals = false;     ///< this number was missing
    };

    /// One tracked packet with its sequence number; `packet` is empty for an idle packet.
    /// Packets that are now in order are appended to `inOrder`.
    Outcome accept(std::uint16_t sequence, Bytes packet, std::vector<Bytes> &inOrder);

    /// The missing numbers, oldest first.
    std::vector<std::uint16_t> missing() const;
    bool hasGaps() const { return !slots_.empty(); }

private:
    struct Slot {
        bool arrived = false;
        Bytes packet;
    };

    void deliverArrived(std::vector<Bytes> &inOrder);

    std::uint16_t next_ = 1; ///< the oldest number not yet delivered
    std::deque<Slot> slots_; ///< slots_[i] holds number next_ + i; never starts with an arrival
};

} // namespace orvane::station
