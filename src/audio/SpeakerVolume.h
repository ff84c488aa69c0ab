#pragma once

#include <algorithm>
#include <span>

namespace orvane {

/// The operator's volume for the receiver on this computer's speaker, in percent (0–100).
inline constexpr int speakerVolumeMaximum = 100;

/// The gain for a volume in percent. Cubic, as the desktop's own volume controls are, so that
/// a step of the slider sounds about as large anywhere along it and 50 % here is 50 % there.
inline constexpr float speakerGain(int percent) {
    const float share = float(std::clamp(percent, 0, speakerVolumeMaximum)) / speakerVolumeMaximum;
    return share * share * share;
}

/// Scales the samples in place: on the audio thread, for every block the speaker plays.
inline void applyGain(std::span<float> samples, float gain) {
    for (float &sample : samples)
        sample *= gain;
}

} // namespace orvane
