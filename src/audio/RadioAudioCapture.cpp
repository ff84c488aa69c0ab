#include "RadioAudioCapture.h"

namespace orvane {

AudioResult<std::unique_ptr<RadioAudioCapture>>
RadioAudioCapture::create(const std::string &deviceUID, AudioFailureHandler onFailure) {
    auto buffer = std::make_shared<AudioRingBuffer>(AudioQueueInput::sampleRate);
    // The callback holds the buffer itself, not the capture, so it never outlives its target.
    auto input = AudioQueueInput::create(
        deviceUID, bufferDuration,
        [buffer](std::span<const float> samples) { buffer->write(samples); }, std::move(onFailure));
    if (!input)
        return input.error();
    return std::unique_ptr<RadioAudioCapture>(new RadioAudioCapture(buffer, input.take()));
}

} // namespace orvane
