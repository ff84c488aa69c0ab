#pragma once

#include <cstddef>

namespace orvane {

// The one audio format of every path here: the radio's network audio both ways, its USB sound
// card as we open it, capture, playback, the test tone and the simulator's radio. Mono
// throughout, so a sample is a frame.

/// Samples per second.
inline constexpr int audioSampleRate = 48'000;

/// Samples in `milliseconds` of audio (a whole number for every whole millisecond).
constexpr std::size_t audioSamplesIn(std::size_t milliseconds) {
    return static_cast<std::size_t>(audioSampleRate) / 1000 * milliseconds;
}

/// Network audio on the wire: signed 16-bit little-endian samples.
inline constexpr std::size_t networkAudioBytesPerSample = 2;
/// One receive-audio packet from the radio: 10 ms.
inline constexpr std::size_t networkAudioSamplesPerPacket = audioSamplesIn(10);
inline constexpr std::size_t networkAudioBytesPerPacket =
    networkAudioSamplesPerPacket * networkAudioBytesPerSample;

} // namespace orvane
