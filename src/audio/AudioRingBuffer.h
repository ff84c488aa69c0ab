#pragma once

#include "SpinLock.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane {

/// Jitter buffer between a producer of mono audio that arrives in bursts (the radio's USB audio,
/// the network audio stream, the microphone) and an output that pulls at a steady rate.
///
/// Playback waits for `prefill` samples before it starts, gets silence whenever the buffer runs
/// dry (and then waits for the reserve again), and once more than `maxLatency` samples are queued
/// the oldest are dropped down to twice the reserve, so delay cannot grow without bound.
///
/// Thread-safe: writers on capture or network threads, one reader on the real-time audio thread.
/// Every call holds a spin lock only while copying one block; nothing under it allocates or waits.
class AudioRingBuffer {
public:
    explicit AudioRingBuffer(double sampleRate);

    AudioRingBuffer(const AudioRingBuffer &) = delete;
    AudioRingBuffer &operator=(const AudioRingBuffer &) = delete;

    /// Stores the block; if it is larger than the store, only its newest samples survive.
    void write(std::span<const float> samples);
    /// Little-endian signed 16-bit samples, scaled by 1/32768. An odd trailing byte is ignored.
    void writePCM16(std::span<const std::uint8_t> bytes);
    /// Fills all of `destination`: stored samples first, then silence. Never waits for data.
    void read(std::span<float> destination);

    double sampleRate() const { return sampleRate_; }
    std::int64_t capacity() const { return capacity_; }
    std::int64_t prefill() const { return prefill_; }
    std::int64_t maxLatency() const { return maxLatency_; }

    /// Samples stored now; for tests and level displays.
    std::int64_t count() const;
    /// Whether playback is waiting for the reserve.
    bool isPriming() const;
    /// How many times playback has run dry and gone back to waiting for the reserve; each is an
    /// audible gap of at least the reserve's length.
    std::int64_t underruns() const;

private:
    void storeLocked(std::span<const float> samples);

    const double sampleRate_;
    const std::int64_t capacity_;
    const std::int64_t prefill_;
    const std::int64_t maxLatency_;

    mutable SpinLock lock_;
    std::vector<float> samples_; // circular store, `capacity_` long
    std::int64_t readIndex_ = 0;
    std::int64_t count_ = 0;
    bool isPriming_ = true;
    std::int64_t underruns_ = 0;
};

} // namespace orvane
