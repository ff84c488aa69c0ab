#pragma once

#include "seeded/SeededRandom.h"

#include "protocol/FrequencyRange.h"
#include "protocol/RadioModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::sim {

enum class StationKind {
    carrier, ///< a steady unmodulated carrier (a beacon, a tuning carrier)
    cw,      ///< Morse code keyed on and off, repeating its message
    voice,   ///< single-sideband speech: bursts of talk with syllables and pauses
};

/// One transmitter on the air. Stations never move: tuning moves the receiver across them.
struct Station {
    StationKind kind = StationKind::carrier;
    /// Hz: the carrier, or a voice station's suppressed carrier.
    std::int64_t frequency = 0;
    /// Received level while keyed or talking, dBm at the antenna.
    double levelDbm = -100.0;
    /// Voice: the speech lies above `frequency` (USB) or below it (LSB).
    bool upperSideband = true;
    /// CW: the message it sends, the length of one dot in seconds, and the message as key-down
    /// (1) and key-up (0) dot units, ending in a pause before it repeats.
    std::string message;
    double dotSeconds = 0.06;
    std::vector<std::uint8_t> keying;
    /// Phase of the keying and speech rhythm.
    std::uint64_t rhythm = 0;

    /// The frequencies its signal covers: a voice station 300...2700 Hz off its carrier.
    FrequencyRange occupied() const;
    /// How much of its level is on the air at `seconds` (radio time), 0...1.
    double envelope(double seconds) const;
    /// The envelope as a meter shows it: the highest over the last 200 ms.
    double heldEnvelope(double seconds) const;
};

/// The band the radio listens to: a few stations placed deterministically from a seed around
/// the frequency the radio starts on and in every amateur band the model tunes, over a noise
/// floor that falls with frequency. Levels are dBm at the antenna; the radio adds its preamp
/// and attenuator.
class SimulatedBand {
public:
    SimulatedBand(RadioModel model, std::int64_t around, std::uint64_t seed);

    const std::vector<Station> &stations() const { return stations_; }

    /// Band noise in a receiver's bandwidth at this frequency, dBm.
    static double noiseFloorDbm(std::int64_t frequency);
    /// The strongest station whose signal falls into `range`, as the S-meter sees it (held
    /// over 200 ms, and only the share of a voice signal that is inside); dBm, none when
    /// nothing in the range is on the air.
    std::optional<double> strongestIn(FrequencyRange range, double seconds) const;
    /// Power at the antenna in `bins.size()` evenly spaced bins from `lower` to `upper` Hz, as a
    /// scope with one bin of resolution sees it, dBm; `noise` makes the floor and the speech
    /// grainy from sweep to sweep.
    void sweep(std::int64_t lower, std::int64_t upper, std::span<double> bins, double seconds,
               SeededRandom &noise) const;

private:
    std::vector<Station> stations_;
};

} // namespace orvane::sim
