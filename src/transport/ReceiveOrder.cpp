/*
 * Restores sequence order with a ring of 256 slots, where slot 0 stands for `next_`, the number
 * the order is waiting for. `accept` hands an in-order packet straight on and otherwise files it
 * in its slot; filling slot 0 releases the run behind it. The owner's calls move a stuck order
 * along: `giveUpHeld` by how long data has waited, `takeRequest` by how often a number was asked
 * for. Between calls, slots in use mean that slot 0 is missing.
 */
#include "ReceiveOrder.h"

#include <algorithm>

namespace orvane {

ReceiveOrder::Outcome ReceiveOrder::accept(std::uint16_t sequence, ByteView packet, bool idle,
                                           const Deliver &deliver, MonotonicTime now) {
    Outcome outcome;
    if (!started_) {
        started_ = true;
        // The radio numbers from 1 as we do; a radio that starts elsewhere starts our order there.
        if (static_cast<std::uint16_t>(sequence - next_) >= span)
            next_ = sequence;
    }
    // The 16-bit difference survives the wrap: with `next_` at 65534, number 1 is 3 ahead, while
    // 65533 gives 65535 and so counts as behind.
    auto ahead = static_cast<std::uint16_t>(sequence - next_);
    if (ahead >= 0x8000) {
        // Behind the order: handed on long ago, or given up on and come after all, which is
        // better handed on late than lost.
        const auto given =
            std::find_if(givenUp_.begin(), givenUp_.end(),
                         [sequence](const GivenUp &g) { return g.sequence == sequence; });
        if (given == givenUp_.end()) {
            outcome.duplicate = true;
            return outcome;
        }
        // Forgetting the number here makes a second late copy a duplicate.
        givenUp_.erase(given);
        ++counts_.received;
        ++counts_.recovered;
        ++counts_.late;
        if (!idle && deliver)
            deliver(packet);
        return outcome;
    }
    if (ahead >= span) {
        if (idle) {
            outcome.duplicate = true;
            return outcome;
        }
        restartAt(sequence, deliver);
        ahead = 0;
    }
    if (ahead == 0 && extent_ == 0) {
        // The common case, in order with nothing held: straight on, with no copy.
        ++counts_.received;
        ++next_;
        if (!idle && deliver)
            deliver(packet);
        return outcome;
    }
    if (ahead < extent_) {
        Slot &held = slot(ahead);
        if (held.arrived) {
            outcome.duplicate = true;
            return outcome;
        }
    } else {
        // With 3 slots in use, a packet 3 ahead just extends the order; one 5 ahead leaves places
        // 3 and 4 newly missing.
        outcome.opensGap = ahead > extent_;
        for (std::size_t i = extent_; i <= ahead; ++i)
            slot(i) = Slot{};
        extent_ = ahead + 1u;
    }
    Slot &target = slot(ahead);
    ++counts_.received;
    if (target.asked > 0)
        ++counts_.recovered;
    target.arrived = true;
    target.idle = idle;
    target.arrivedAt = now;
    if (!idle)
        target.packet.assign(packet.begin(), packet.end());
    ++waiting_;
    deliverArrived(deliver);
    findOldestHeld();
    return outcome;
}

void ReceiveOrder::deliverArrived(const Deliver &deliver) {
    while (extent_ > 0 && slot(0).arrived) {
        // The packet is taken out and the order moved past it before `deliver` runs.
        Slot taken = std::move(slot(0));
        slot(0) = Slot{};
        head_ = (head_ + 1) % span;
        --extent_;
        --waiting_;
        ++next_;
        if (!taken.idle && deliver)
            deliver(taken.packet);
    }
}

// Leaves no entry in `givenUp_`, so a packet that comes after `takeRequest` skipped its number is
// reported as a duplicate.
void ReceiveOrder::skipOne(const Deliver &deliver) {
    slot(0) = Slot{};
    head_ = (head_ + 1) % span;
    --extent_;
    ++next_;
    deliverArrived(deliver);
}

void ReceiveOrder::restartAt(std::uint16_t sequence, const Deliver &deliver) {
    while (extent_ > 0) {
        if (!slot(0).arrived)
            skipOne(deliver);
        else
            deliverArrived(deliver);
    }
    // Numbers from before the jump cannot be told from the new ones any more.
    givenUp_.clear();
    next_ = sequence;
    oldestHeld_.reset();
}

// Scans all slots in use, since the longest wait need not be at the lowest number.
void ReceiveOrder::findOldestHeld() {
    oldestHeld_.reset();
    for (std::size_t i = 0; i < extent_; ++i) {
        const Slot &s = slot(i);
        if (s.arrived && !s.idle && (!oldestHeld_ || s.arrivedAt < *oldestHeld_))
            oldestHeld_ = s.arrivedAt;
    }
}

// Say 10 and 12 are missing, 11 came at time 5 and 13 at time 6: with `arrivedBy` 5, 10 is given
// up and 11 handed on, while 13 still waits for 12.
void ReceiveOrder::giveUpHeld(MonotonicTime arrivedBy, const Deliver &deliver) {
    std::optional<std::size_t> furthest;
    for (std::size_t i = 0; i < extent_; ++i) {
        const Slot &s = slot(i);
        if (s.arrived && !s.idle && s.arrivedAt <= arrivedBy)
            furthest = i;
    }
    if (!furthest)
        return;
    for (std::size_t n = 0; n <= *furthest; ++n) {
        Slot taken = std::move(slot(0));
        slot(0) = Slot{};
        head_ = (head_ + 1) % span;
        --extent_;
        const std::uint16_t sequence = next_++;
        if (taken.arrived) {
            --waiting_;
            if (!taken.idle && deliver)
                deliver(taken.packet);
            continue;
        }
        ++counts_.givenUp;
        if (taken.asked == 0)
            ++counts_.lost; // lost before it was ever asked for
        if (givenUp_.size() >= span)
            givenUp_.erase(givenUp_.begin());
        // The count of requests moves along, so the limit covers both stages together.
        givenUp_.push_back({sequence, taken.asked});
    }
    deliverArrived(deliver);
    findOldestHeld();
}

std::vector<std::uint16_t> ReceiveOrder::takeRequest(const Deliver &deliver) {
    while (extent_ > 0 && !slot(0).arrived && slot(0).asked >= requestsPerNumber)
        skipOne(deliver);
    findOldestHeld();
    // Dropped before asking, so the last request still has until the next call to be answered.
    std::erase_if(givenUp_, [](const GivenUp &g) { return g.asked >= requestsPerNumber; });
    std::vector<std::uint16_t> numbers;
    for (auto &given : givenUp_) {
        ++given.asked;
        numbers.push_back(given.sequence);
    }
    for (std::size_t i = 0; i < extent_; ++i) {
        Slot &s = slot(i);
        // A number at its limit behind another gap is passed over until it reaches the front.
        if (s.arrived || s.asked >= requestsPerNumber)
            continue;
        if (s.asked++ == 0)
            ++counts_.lost;
        numbers.push_back(static_cast<std::uint16_t>(next_ + i));
    }
    return numbers;
}

std::size_t ReceiveOrder::missingCount() const {
    // Slots in use are either filled or missing: 4 in use with 2 waiting leaves 2 missing.
    return extent_ - waiting_;
}

} // namespace orvane
