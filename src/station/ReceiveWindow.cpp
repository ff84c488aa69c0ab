#include "ReceiveWindow.h"

namespace orvane::station {

ReceiveWindow::Outcome ReceiveWindow::accept(std::uint16_t sequence, Bytes packet,
                                             std::vector<Bytes> &inOrder) {
    Outcome outcome;
    auto ahead = static_cast<std::uint16_t>(sequence - next_);
    if (ahead >= 0x8000) {
        outcome.duplicate = true; // behind the window: delivered long ago
        return outcome;
    }
    if (ahead >= span) {
        // Only a packet with something in it proves the client has moved on that far: an idle
        // packet that far ahead (an answer to a request for a number never sent, say) is not
        // worth the packets still missing, so it is dropped and the order stays.
        if (packet.empty()) {
            outcome.duplicate = true;
            return outcome;
        }
        for (auto &slot : slots_) {
            if (slot.arrived && !slot.packet.empty())
                inOrder.push_back(std::move(slot.packet));
        }
        slots_.clear();
        next_ = sequence;
        ahead = 0;
    }
    if (ahead < slots_.size()) {
        if (slots_[ahead].arrived) {
            outcome.duplicate = true;
            return outcome;
        }
        outcome.heals = true;
    } else {
        outcome.opensGap = ahead > slots_.size();
        slots_.resize(ahead + 1u);
    }
    slots_[ahead] = Slot{true, std::move(packet)};
    deliverArrived(inOrder);
    return outcome;
}

void ReceiveWindow::deliverArrived(std::vector<Bytes> &inOrder) {
    while (!slots_.empty() && slots_.front().arrived) {
        if (!slots_.front().packet.empty())
            inOrder.push_back(std::move(slots_.front().packet));
        slots_.pop_front();
        ++next_;
    }
}

std::vector<std::uint16_t> ReceiveWindow::missing() const {
    std::vector<std::uint16_t> numbers;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].arrived)
            numbers.push_back(static_cast<std::uint16_t>(next_ + i));
    }
    return numbers;
}

} // namespace orvane::station
