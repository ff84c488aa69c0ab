#include "AudioRingBuffer.h"

#include "protocol/AudioFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace orvane {

namespace {

// memcpy for samples; a zero count may come with null pointers (an empty span), which memcpy
// does not allow.
void copySamples(float *to, const float *from, std::int64_t count) {
    if (count > 0)
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(float));
}

// Copies `source` into the circular `store` starting at `index`, wrapping at its end.
void copyIn(std::vector<float> &store, std::int64_t index, std::span<const float> source) {
    const auto size = static_cast<std::int64_t>(store.size());
    const auto first =
        std::min<std::int64_t>(static_cast<std::int64_t>(source.size()), size - index);
    copySamples(store.data() + index, source.data(), first);
    copySamples(store.data(), source.data() + first,
                static_cast<std::int64_t>(source.size()) - first);
}

} // namespace

AudioRingBuffer::AudioRingBuffer(double sampleRate)
    : sampleRate_(sampleRate)
    , capacity_(std::max<std::int64_t>(2 * static_cast<std::int64_t>(sampleRate), 1))
    , prefill_(static_cast<std::int64_t>(sampleRate * 0.08))
    , maxLatency_(static_cast<std::int64_t>(sampleRate * 0.3))
    , samples_(static_cast<std::size_t>(capacity_), 0.0f) {}

void AudioRingBuffer::write(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    storeLocked(samples);
}

void AudioRingBuffer::writePCM16(std::span<const std::uint8_t> bytes) {
    // Convert outside the lock, on the stack: a network packet never allocates.
    constexpr std::size_t stackSamples = 4096;
    static_assert(stackSamples >= networkAudioSamplesPerPacket);
    const std::size_t n = bytes.size() / 2;
    std::array<float, stackSamples> onStack;
    std::vector<float> onHeap;
    float *converted = onStack.data();
    if (n > stackSamples) {
        onHeap.resize(n);
        converted = onHeap.data();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto value = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        converted[i] = static_cast<float>(value) * (1.0f / 32768.0f);
    }
    std::lock_guard guard(lock_);
    storeLocked({converted, n});
}

void AudioRingBuffer::storeLocked(std::span<const float> samples) {
    // Sample by sample, a full store overwrites its oldest sample and moves the read index on.
    // Only the newest `capacity_` samples of the block can survive that, so copy just those to
    // where they would have landed.
    const auto total = static_cast<std::int64_t>(samples.size());
    const std::int64_t kept = std::min(total, capacity_);
    const std::int64_t firstPosition = (readIndex_ + count_ + (total - kept)) % capacity_;
    copyIn(samples_, firstPosition, samples.subspan(static_cast<std::size_t>(total - kept)));

    const std::int64_t overwritten = std::max<std::int64_t>(count_ + total - capacity_, 0);
    readIndex_ = (readIndex_ + overwritten) % capacity_;
    count_ = std::min(count_ + total, capacity_);

    if (count_ > maxLatency_) {
        const std::int64_t dropped = count_ - 2 * prefill_;
        readIndex_ = (readIndex_ + dropped) % capacity_;
        count_ = 2 * prefill_;
    }
}

void AudioRingBuffer::read(std::span<float> destination) {
    const auto n = static_cast<std::int64_t>(destination.size());
    std::lock_guard guard(lock_);
    if (isPriming_ && count_ < prefill_) {
        std::fill(destination.begin(), destination.end(), 0.0f);
        return;
    }
    isPriming_ = false;
    const std::int64_t available = count_;
    const std::int64_t m = std::min(available, n);
    const std::int64_t first = std::min(m, capacity_ - readIndex_);
    copySamples(destination.data(), samples_.data() + readIndex_, first);
    copySamples(destination.data() + first, samples_.data(), m - first);
    std::fill(destination.begin() + m, destination.end(), 0.0f);
    readIndex_ = (readIndex_ + m) % capacity_;
    count_ -= m;
    if (n >= available) {
        isPriming_ = true;
        ++underruns_;
    }
}

std::int64_t AudioRingBuffer::count() const {
    std::lock_guard guard(lock_);
    return count_;
}

bool AudioRingBuffer::isPriming() const {
    std::lock_guard guard(lock_);
    return isPriming_;
}

std::int64_t AudioRingBuffer::underruns() const {
    std::lock_guard guard(lock_);
    return underruns_;
}

} // namespace orvane
