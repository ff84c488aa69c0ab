#pragma once

#include "SimulatedBand.h"
#include "seeded/SeededRandom.h"

#include "protocol/AudioFormat.h"
#include "protocol/RadioState.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::sim {

/// The receiver's audio, 48 kHz mono: what the stations inside the passband sound like after
/// the detector and the AGC, over band noise.
///
/// A carrier or CW signal is a tone at its distance from the dial (plus the CW pitch in CW);
/// in AM and FM they are not heard. Speech is noise shaped like a voice, following the
/// station's talk rhythm. The AGC puts the loudest thing in the passband at -12 dBFS, but never
/// lifts anything weaker than -100 dBm to that level, so a quiet band stays quiet; the RF gain
/// turns the whole front end down by up to 50 dB, which with the AGC mostly takes the band
/// noise away. The transmitter mutes it. AF gain does not act: the radio's USB and network
/// audio are line-level outputs.
///
/// The noise blanker and the noise reduction lower the band noise under the signals (see
/// `receiverNoiseReductionDb`). The auto notch takes steady carriers out; the manual notch
/// takes out any tone within `notchWidthHz` of its frequency (`manualNotchHz`).
/// How far the receiver's noise blanker and noise reduction lower the band noise, dB: the
/// blanker 3 to 6 dB and the reduction 4 to 12 dB, by their levels, while on.
double receiverNoiseReductionDb(const RadioState &state);
/// The audio tone the manual notch takes out: 300 Hz at position 0 to 3 kHz at 255.
double manualNotchHz(std::int64_t position);

class ReceiveAudio {
public:
    static constexpr double sampleRate = audioSampleRate;
    static constexpr double notchWidthHz = 60.0;

    explicit ReceiveAudio(std::uint64_t seed);

    /// Fills `out`, whose first sample is at `seconds` of radio time. `gainDb` is the front
    /// end's gain before the RF gain: preamp minus attenuator.
    void render(std::span<std::int16_t> out, const RadioState &state, const SimulatedBand &band,
                double seconds, double gainDb);

private:
    struct Biquad {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x);
    };
    struct Voice {
        double phase = 0.0;    ///< tone phase, radians
        double envelope = 0.0; ///< smoothed keying, so that CW has soft edges and no clicks
        Biquad shape;
    };

    SeededRandom noise_;
    Biquad speechShape_; ///< a fresh band-pass for each station's speech
    double speechNorm_;  ///< makes that band-pass's noise output unit RMS
    std::vector<Voice> voices_;
    double noiseLow_ = 0.0;  ///< band noise low-pass state
    double noiseHigh_ = 0.0; ///< band noise DC blocker state
    double noiseLast_ = 0.0;
};

} // namespace orvane::sim
