#pragma once

#include "protocol/Clock.h"

#include <cstddef>
#include <cstdint>

namespace orvane {

/// A token bucket of bytes on the injected clock: it refills at `bytesPerSecond` up to a small
/// burst, and a spend may take it below empty, which the refill then pays back before anything
/// more fits.
///
/// Kept in nano-bytes, so that the time a spend fits is exact and a timer armed for it never
/// fires a nanosecond early and re-arms for the same instant.
class ByteBudget {
public:
    explicit ByteBudget(const Clock &clock);

    /// Sets the refill rate and fills the bucket.
    void setRate(std::int64_t bytesPerSecond);
    std::int64_t rate() const { return bytesPerSecond_; }
    /// The most the bucket holds: a tenth of a second's refill, and at least any one frame, so a
    /// single command always fits a full bucket.
    std::int64_t capacity() const;

    bool fits(std::size_t bytes) const;
    void spend(std::size_t bytes);
    /// The first instant `bytes` fit, now when they already do.
    MonotonicTime whenFits(std::size_t bytes) const;
    /// Fills the bucket, as at the start of a connection.
    void fill();

private:
    static constexpr std::int64_t nano = 1'000'000'000;
    static constexpr std::int64_t smallestCapacity = 64;

    /// The level now, in nano-bytes.
    std::int64_t level() const;
    std::int64_t needed(std::size_t bytes) const;

    const Clock &clock_;
    std::int64_t bytesPerSecond_ = 1;
    std::int64_t level_ = 0;
    MonotonicTime at_;
};

} // namespace orvane
