#pragma once

#include "CIVFrame.h"
#include "RadioState.h"

#include <array>
#include <cstddef>

namespace orvane {

/// The updates one frame carries: at most two (mode and filter), so no allocation.
class ReplyUpdates {
public:
    void push(StateUpdate update) { items_[count_++] = update; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const StateUpdate &operator[](std::size_t i) const { return items_[i]; }
    const StateUpdate *begin() const { return items_.data(); }
    const StateUpdate *end() const { return items_.data() + count_; }

private:
    std::array<StateUpdate, 2> items_{};
    std::size_t count_ = 0;
};

/// The radio-state updates carried by one reply or transceive report, in order. Knows nothing of
/// who sent the frame or whether the value may be applied. Unknown commands, unknown
/// sub-commands and short payloads give nothing; it never fails.
ReplyUpdates decodeReply(const CIVFrame &frame);

} // namespace orvane
