#include "ReceiveQueue.h"

#include <algorithm>
#include <mutex>

namespace orvane::server {

ReceiveQueue::ReceiveQueue(std::int64_t reserve, std::int64_t limit)
    : reserve_(reserve)
    , limit_(std::max(limit, 2 * reserve + 1))
    , samples_(static_cast<std::size_t>(limit_)) {}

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
        const auto kept = std::max<std::int64_t>(2 * reserve_ - size, 0);
        drop(std::max<std::int64_t>(count_ - kept, 0));
    }
    auto writeIndex = (readIndex_ + count_) % limit_;
    for (const float sample : samples) {
        samples_[static_cast<std::size_t>(writeIndex)] = sample;
        writeIndex = writeIndex + 1 == limit_ ? 0 : writeIndex + 1;
    }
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
            for (std::int64_t i = 0; i < taken; ++i)
                destination[copied++] =
                    samples_[static_cast<std::size_t>((readIndex_ + i) % limit_)];
            drop(taken);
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
