#pragma once

#include "CIVFrame.h"
#include "RadioModel.h"
#include "RadioState.h"

#include <array>
#include <cstddef>

namespace orvane {

/// The updates one frame carries: at most three (a VFO's mode, data mode and filter), so no
/// allocation. A damaged
/// frame carries none.
class ReplyUpdates {
public:
    void push(StateUpdate update) { items_[count_++] = update; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const StateUpdate &operator[](std::size_t i) const { return items_[i]; }
    const StateUpdate *begin() const { return items_.data(); }
    const StateUpdate *end() const { return items_.data() + count_; }

    /// A reply or report we know, whose payload no radio of the model sends whole: a byte lost
    /// or gained on the line, or two frames run together.
    bool isDamaged() const { return damaged_; }
    void markDamaged() {
        damaged_ = true;
        count_ = 0;
    }

private:
    std::array<StateUpdate, 3> items_{};
    std::size_t count_ = 0;
    bool damaged_ = false;
};

/// The radio-state updates carried by one reply or transceive report from a radio of `model`,
/// in order. Knows nothing of who sent the frame or whether the value may be applied. Unknown
/// commands and unknown sub-commands give nothing. A known one gives its value only when the
/// payload has exactly the model's length, every BCD digit is decimal and the value is one the
/// model can have; anything else is marked damaged. It never fails.
ReplyUpdates decodeReply(const CIVFrame &frame, RadioModel model);

} // namespace orvane
