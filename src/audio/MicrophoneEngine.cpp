/*
 * Measures the level of captured microphone blocks after applying an adjustable gain. The input's
 * audio thread reads the current gain, measures the block and reports RMS and peak, while setGain
 * changes the factor from another thread.
 */
#include "MicrophoneEngine.h"

#include <cmath>
#include <mutex>

namespace orvane {

std::pair<float, float> MicrophoneEngine::measure(std::span<const float> samples,
                                                  float linearGain) {
    double sum = 0;
    float largest = 0;
    std::size_t count = 0;
    for (float x : samples) {
        // A single NaN or infinity would spoil the sum, so such samples are left out of the count
        // as well. With gain 2, the samples 0.3, -0.4 and NaN give an RMS of about 0.707 and a
        // peak of 0.8.
        if (!std::isfinite(x))
            continue;
        float s = linearGain * x;
        sum += double(s) * s;
        largest = std::max(largest, std::fabs(s));
        ++count;
    }
    if (count == 0)
        return {0.0f, 0.0f};
    return {static_cast<float>(std::sqrt(sum / double(count))), largest};
}

AudioResult<std::unique_ptr<MicrophoneEngine>>
MicrophoneEngine::create(const std::string &deviceUID, float linearGain, LevelHandler onLevel) {
    auto gain = std::make_shared<Gain>();
    // Set before the capture starts, because the first block may arrive before create returns.
    gain->factor = linearGain;
    auto input = AudioQueueInput::create(
        deviceUID, bufferDuration,
        [gain, onLevel = std::move(onLevel)](std::span<const float> samples) {
            float factor;
            {
                // The spin lock covers only the copy, so setGain never spins while a block is
                // being measured or onLevel runs.
                std::lock_guard guard(gain->lock);
                factor = gain->factor;
            }
            auto [rms, peak] = measure(samples, factor);
            onLevel(rms, peak);
        });
    if (!input)
        return input.error();
    return std::unique_ptr<MicrophoneEngine>(new MicrophoneEngine(gain, input.take()));
}

void MicrophoneEngine::setGain(float linearGain) {
    std::lock_guard guard(gain_->lock);
    gain_->factor = linearGain;
}

} // namespace orvane
