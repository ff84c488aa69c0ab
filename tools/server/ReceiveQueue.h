#pragma once

#include "audio/SpinLock.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::server {

/// The radio's receive audio between its sound device's capture thread and the server's packet
/// clock. The client holds the jitter reserve that covers the network; this one only covers the
/// capture's blocks and the packet timer's wobble, so it is short: a second reserve as long as
/// the client's would double the delay from the radio to the listener's speaker.
///
/// Reading waits for `reserve` samples, gets silence once the queue runs dry (and then waits for
/// the reserve again); past `limit` samples queued the oldest go, down to twice the reserve, so
/// a sound card's clock running faster than the packet clock cannot make the delay grow.
///
/// One writer on the capture thread, one reader on the server's; the lock is held only while
/// copying, and nothing under it allocates.
class ReceiveQueue {
public:
    ReceiveQueue(std::int64_t reserve, std::int64_t limit);

    void write(std::span<const float> samples);
    /// Fills all of `destination`: queued samples first, then silence.
    void read(std::span<float> destination);

    std::int64_t reserve() const { return reserve_; }
    std::int64_t count() const;

private:
    void drop(std::int64_t samples);

    const std::int64_t reserve_;
    const std::int64_t limit_;
    mutable SpinLock lock_;
    std::vector<float> samples_; // circular, `limit_` long
    std::int64_t readIndex_ = 0;
    std::int64_t count_ = 0;
    bool isPriming_ = true;
};

} // namespace orvane::server
