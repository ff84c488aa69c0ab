/*
 * Keeps samples in a circular store shared by a writing and a reading thread. The state is the
 * index of the oldest sample and a count; the write position is their sum modulo the length, so
 * dropping old samples leaves it where it is. Both sides take the same lock before they touch
 * index, count or store.
 */
#include "ReceiveQueue.h"

#include <algorithm>
#include <mutex>

namespace orvane::server {

// At least one more than twice the reserve, so the modulus stays above zero even with a reserve of
// 0.
ReceiveQueue::ReceiveQueue(std::int64_t reserve, std::int64_t limit)
    : reserve_(reserve)
    , limit_(std::max(limit, 2 * reserve + 1))
    , samples_(static_cast<std::size_t>(limit_)) {}

// The caller holds the lock and passes no more than `count_`.
void ReceiveQueue::drop(std::int64_t samples) {
    readIndex_ = (readIndex_ + samples) % limit_;
    count_ -= samples;
}

void ReceiveQueue::write(std::span<const float> samples) {
    // A block longer than the whole queue: only its newest part could ever be played.
    if (static_cast<std::int64_t>(samples.size()) > limit_)
        samples = samples.last(static_cast<std::size_t>(limit_));
    const auto size = static_cast<std::int64_t>(samples.size());
    std::lock_guard guard(lock_);
    if (count_ + size > limit_) {
        // The new block counts towards what stays: with reserve 20, limit 100, 95 queued and 10
        // arriving, 30 are kept, 65 dropped, and 40 are queued after the write.
        const auto kept = std::max<std::int64_t>(2 * reserve_ - size, 0);
        drop(std::max<std::int64_t>(count_ - kept, 0));
    }
    // In at most two runs: up to the store's end, then from its start.
    const auto writeIndex = static_cast<std::size_t>((readIndex_ + count_) % limit_);
    const auto first = std::min(samples.size(), samples_.size() - writeIndex);
    std::copy_n(samples.begin(), first, samples_.begin() + static_cast<std::ptrdiff_t>(writeIndex));
    std::copy(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end(),
              samples_.begin());
    count_ += size;
}

void ReceiveQueue::read(std::span<float> destination) {
    std::size_t copied = 0;
    {
        std::lock_guard guard(lock_);
        if (isPriming_ && count_ >= reserve_)
            isPriming_ = false;
        if (!isPriming_) {
            const auto wanted = static_cast<std::int64_t>(destination.size());
            const auto taken = std::min(wanted, count_);
            const auto from = static_cast<std::size_t>(readIndex_);
            copied = static_cast<std::size_t>(taken);
            const auto first = std::min(copied, samples_.size() - from);
            std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(from), first,
                        destination.begin());
            std::copy_n(samples_.begin(), copied - first,
                        destination.begin() + static_cast<std::ptrdiff_t>(first));
            drop(taken);
            // An exact fit does not prime again; only a shortfall does.
            if (taken < wanted)
                isPriming_ = true;
        }
    }
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(copied), destination.end(), 0.0f);
}

std::int64_t ReceiveQueue::count() const {
    std::lock_guard guard(lock_);
    return count_;
}

} // namespace orvane::server
