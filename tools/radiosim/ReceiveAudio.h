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
/// A carrier or CW signal is a tone at its distance from the dial (plus a 600 Hz pitch in CW);
/// in AM and FM they are not heard. Speech is noise shaped like a voice, following the
/// station's talk rhythm. The AGC puts the loudest thing in the passband at -12 dBFS, but never
/// lifts anything weaker than -100 dBm to that level, so a quiet band stays quiet; the RF gain
/// turns the whole front end down by up to 50 dB, which with the AGC mostly takes the band
/// noise away. The transmitter mutes it. AF gain does not act: the radio's USB and network
/// audio are line-level outputs.
class ReceiveAudio {
public:
    static constexpr double sampleRate = audioSampleRate;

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
