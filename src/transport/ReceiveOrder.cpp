#include "ReceiveOrder.h"

namespace orvane {

ReceiveOrder::Outcome ReceiveOrder::accept(std::uint16_t sequence, ByteView packet, bool idle,
                                           const Deliver &deliver) {
    Outcome outcome;
    if (!started_) {
        started_ = true;
        // The radio numbers from 1 as we do; a radio that starts elsewhere starts our order there.
        if (static_cast<std::uint16_t>(sequence - next_) >= span)
            next_ = sequence;
    }
    auto ahead = static_cast<std::uint16_t>(sequence - next_);
    if (ahead >= 0x8000) {
        outcome.duplicate = true; // behind the order: handed on long ago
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
    if (!idle)
        target.packet.assign(packet.begin(), packet.end());
    ++waiting_;
    deliverArrived(deliver);
    return outcome;
}

void ReceiveOrder::deliverArrived(const Deliver &deliver) {
    while (extent_ > 0 && slot(0).arrived) {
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
    next_ = sequence;
}

std::vector<std::uint16_t> ReceiveOrder::takeRequest(const Deliver &deliver) {
    while (extent_ > 0 && !slot(0).arrived && slot(0).asked >= requestsPerNumber)
        skipOne(deliver);
    std::vector<std::uint16_t> numbers;
    for (std::size_t i = 0; i < extent_; ++i) {
        Slot &s = slot(i);
        if (s.arrived || s.asked >= requestsPerNumber)
            continue;
        if (s.asked++ == 0)
            ++counts_.lost;
        numbers.push_back(static_cast<std::uint16_t>(next_ + i));
    }
    return numbers;
}

std::size_t ReceiveOrder::missingCount() const {
    return extent_ - waiting_;
}

} // namespace orvane
