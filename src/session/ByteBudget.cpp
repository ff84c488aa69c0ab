/*
 * Stores a level and the instant it held, and works out the refill since then on demand, so no
 * timer runs here. Asking whether or when bytes fit changes nothing; spending and filling rewrite
 * both values. Spending does not check the fit itself.
 */
#include "ByteBudget.h"

#include <algorithm>

namespace orvane {

ByteBudget::ByteBudget(const Clock &clock)
    : clock_(clock) {
    fill();
}

void ByteBudget::setRate(std::int64_t bytesPerSecond) {
    // At least 1, since the refill times divide by it.
    bytesPerSecond_ = std::max<std::int64_t>(bytesPerSecond, 1);
    fill();
}

std::int64_t ByteBudget::capacity() const {
    return std::max(smallestCapacity, bytesPerSecond_ / 10);
}

std::int64_t ByteBudget::level() const {
    const auto full = capacity() * nano;
    if (level_ >= full)
        return full;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.now() - at_).count();
    // Bounded before multiplying: a long quiet spell would otherwise overflow.
    const auto toFull = (full - level_ + bytesPerSecond_ - 1) / bytesPerSecond_;
    if (elapsed >= toFull)
        return full;
    return level_ + std::max<std::int64_t>(elapsed, 0) * bytesPerSecond_;
}

std::int64_t ByteBudget::needed(std::size_t bytes) const {
    // A frame larger than the bucket goes when it is full rather than never.
    return std::min(static_cast<std::int64_t>(bytes), capacity()) * nano;
}

bool ByteBudget::fits(std::size_t bytes) const {
    return level() >= needed(bytes);
}

void ByteBudget::spend(std::size_t bytes) {
    // Charges the full size, not the capped need: at 1000 bytes per second, 150 from a full 100
    // leaves -50, so one more byte waits 51 ms.
    level_ = level() - static_cast<std::int64_t>(bytes) * nano;
    // Moved only after `level()` has counted the refill since the old instant.
    at_ = clock_.now();
}

MonotonicTime ByteBudget::whenFits(std::size_t bytes) const {
    const auto now = clock_.now();
    const auto missing = needed(bytes) - level();
    if (missing <= 0)
        return now;
    return now + std::chrono::nanoseconds((missing + bytesPerSecond_ - 1) / bytesPerSecond_);
}

void ByteBudget::fill() {
    level_ = capacity() * nano;
    at_ = clock_.now();
}

} // namespace orvane
