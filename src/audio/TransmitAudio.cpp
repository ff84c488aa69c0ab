/*
 * Turns captured microphone blocks into gain-adjusted audio for one of two destinations. For USB,
 * the capture callback writes floats into a ring buffer that the output player's callback reads,
 * so the two meet only in that buffer. For the network there is no player: the capture callback
 * packs each block into bytes and calls send directly. The gain is worked out once at creation and
 * stays fixed from then on.
 */
#include "TransmitAudio.h"

#include "AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <algorithm>
#include <cmath>

namespace orvane {

// Amplitude decibels, not power: −20 dB gives 0.1 and 0 dB gives 1.
float TransmitAudio::linearGain(double gainDB) {
    return static_cast<float>(std::pow(10.0, gainDB / 20.0));
}

float TransmitAudio::toUSBSample(float x, float gain) {
    // Checked before the clamp, because NaN compares false with both limits and std::clamp would
    // return it unchanged.
    if (!std::isfinite(x))
        return 0.0f;
    return std::clamp(gain * x, -1.0f, 1.0f);
}

std::int16_t TransmitAudio::toPCM16Sample(float x, float gain) {
    if (!std::isfinite(x))
        return 0;
    float v = gain * x;
    if (v >= 1.0f)
        return 32767;
    // v may be infinite or NaN only if gain is; max() sends NaN to −1 here, never UB.
    return static_cast<std::int16_t>(std::max(v, -1.0f) * 32767.0f);
}

AudioResult<std::unique_ptr<TransmitAudio>>
TransmitAudio::create(const std::string &inputUID, Destination destination, double gainDB) {
    const float gain = linearGain(gainDB);
    std::unique_ptr<TransmitAudio> audio(new TransmitAudio);

    if (auto *usb = std::get_if<UsbOutput>(&destination)) {
        auto buffer = std::make_shared<AudioRingBuffer>(AudioQueueInput::sampleRate);
        auto player = AudioOutputPlayer::create(
            usb->uid, buffer->sampleRate(),
            [buffer](std::span<float> samples) { buffer->read(samples); });
        if (!player)
            return player.error();
        audio->player_ = player.take();
        // Allocated up front, so that the first resize in the capture callback finds the room
        // already there.
        std::vector<float> converted(AudioQueueInput::blockFrames(bufferDuration));
        auto input = AudioQueueInput::create(
            inputUID, bufferDuration,
            [buffer, gain, converted](std::span<const float> samples) mutable {
                converted.resize(samples.size()); // blocks are whole: no growth after the first
                std::transform(samples.begin(), samples.end(), converted.begin(),
                               [gain](float x) { return toUSBSample(x, gain); });
                buffer->write(converted);
            });
        if (!input) {
            audio->player_->stop();
            return input.error();
        }
        audio->input_ = input.take();
        return audio;
    }

    auto send = std::get<Network>(std::move(destination)).send;
    std::vector<std::uint8_t> bytes(networkAudioBytesPerSample *
                                    AudioQueueInput::blockFrames(bufferDuration));
    auto input = AudioQueueInput::create(
        inputUID, bufferDuration,
        [send = std::move(send), gain, bytes](std::span<const float> samples) mutable {
            bytes.resize(networkAudioBytesPerSample * samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // Unsigned, so that the shift yields the plain high byte: −2 becomes 0xFFFE, sent
                // as FE, then FF.
                auto value = static_cast<std::uint16_t>(toPCM16Sample(samples[i], gain));
                bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            }
            // The next block overwrites these bytes, so send must copy whatever it keeps.
            send(bytes);
        });
    if (!input)
        return input.error();
    audio->input_ = input.take();
    return audio;
}

void TransmitAudio::stop() {
    if (input_)
        input_->stop();
    if (player_)
        player_->stop();
}

} // namespace orvane
