/*
 * Turns the stations of a simulated band into the samples a receiver would give out. `render`
 * first fixes the levels for the whole block: front-end gain, band noise and the AGC reference. It
 * then gathers the stations that overlap the passband as tone or speech sources, and sums them
 * with filtered noise sample by sample. Oscillator phases, keying envelopes and filter states live
 * in the object between calls, so blocks rendered in time order join without a jump.
 */
#include "ReceiveAudio.h"

#include "protocol/OperatingMode.h"
#include "protocol/RadioLevel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::sim {

namespace {

// The lowest AGC reference. With the loudest thing at -120 dBm the reference stays at -100, so it
// comes out 20 dB under `referenceAmplitude`, at 0.025.
constexpr double agcThresholdDbm = -100.0;
constexpr double referenceAmplitude = 0.25; // -12 dBFS
constexpr double rttyToneHz = 2125.0;
// A time constant, not the full rise time: after 4 ms, 192 samples at 48 kHz, the envelope has
// covered about 63% of a step.
constexpr double keyingEdgeSeconds = 0.004;
constexpr double rfGainRangeDb = 50.0;

// Audio tone of a narrow signal at `offset` Hz from the dial, or none where the detector makes
// no tone of it.
std::optional<double> toneOf(OperatingMode mode, double offset, double pitch) {
    // The result can be negative, for a signal on the other side of the carrier; `render` drops
    // those. In LSB a station 1000 Hz below the dial has offset -1000 and sounds at 1000 Hz.
    switch (mode) {
    case OperatingMode::usb:
        return offset;
    case OperatingMode::lsb:
        return -offset;
    case OperatingMode::cw:
        return offset + pitch;
    case OperatingMode::cwR:
        return pitch - offset;
    case OperatingMode::rtty:
        return rttyToneHz - offset;
    case OperatingMode::rttyR:
        return rttyToneHz + offset;
    case OperatingMode::am:
    case OperatingMode::fm:
    case OperatingMode::wfm:
    case OperatingMode::dv:
        return std::nullopt;
    }
    return std::nullopt;
}

double fromDb(double decibels) {
    // Divides by 20 because the result scales amplitude, not power: -40 dB gives 0.01.
    return std::pow(10.0, decibels / 20.0);
}

bool isOn(const std::optional<std::int64_t> &value) {
    // A switch whose state is unknown counts as off.
    return value.value_or(0) != 0;
}

double levelShare(const std::optional<std::int64_t> &level) {
    // An unknown level counts as 128, about half.
    return static_cast<double>(std::clamp<std::int64_t>(level.value_or(128), 0, 255)) / 255.0;
}

// What a notch leaves of a tone: the auto notch takes steady carriers, the manual one what
// lies near its frequency.
double notched(const RadioState &state, const Station &station, double toneHz) {
    constexpr double notchDepthDb = -40.0;
    // The first notch that matches returns, so a tone caught by both loses 40 dB, not 80.
    if (isOn(state.autoNotch) && station.kind == StationKind::carrier)
        return fromDb(notchDepthDb);
    if (isOn(state.manualNotch) &&
        std::abs(toneHz - manualNotchHz(state.notchPosition.value_or(128))) <
            ReceiveAudio::notchWidthHz)
        return fromDb(notchDepthDb);
    return 1.0;
}

} // namespace

// The two add up: with both on at level 255 the noise falls by 6 + 12 = 18 dB.
double receiverNoiseReductionDb(const RadioState &state) {
    double reduction = 0.0;
    if (isOn(state.noiseBlanker))
        reduction += 3.0 + 3.0 * levelShare(state.noiseBlankerLevel);
    if (isOn(state.noiseReduction))
        reduction += 4.0 + 8.0 * levelShare(state.noiseReductionLevel);
    return reduction;
}

double manualNotchHz(std::int64_t position) {
    // Position 128 gives 300 + 128 / 255 * 2700, about 1655 Hz.
    return 300.0 + static_cast<double>(std::clamp<std::int64_t>(position, 0, 255)) / 255.0 * 2700.0;
}

double ReceiveAudio::Biquad::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older sample is overwritten first; the other way round, both delays would hold the same
    // value.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

ReceiveAudio::ReceiveAudio(std::uint64_t seed)
    : noise_(seed ^ 0xA0D10ULL) {
    // Band-pass around 1.2 kHz, about 300 Hz to 2.7 kHz wide: where speech has its energy.
    const double w0 = 2.0 * std::numbers::pi * 1'200.0 / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * 0.6);
    const double a0 = 1.0 + alpha;
    speechShape_.b0 = alpha / a0;
    speechShape_.b1 = 0.0;
    speechShape_.b2 = -alpha / a0;
    speechShape_.a1 = -2.0 * std::cos(w0) / a0;
    speechShape_.a2 = (1.0 - alpha) / a0;
    // White noise of unit RMS comes out with the RMS of the impulse response's energy.
    Biquad probe = speechShape_;
    // The probe is a copy, so the impulse leaves no trace in `speechShape_`, which each voice
    // starts from.
    double energy = 0.0;
    for (int n = 0; n < 8192; ++n) {
        const double y = probe.run(n == 0 ? 1.0 : 0.0);
        energy += y * y;
    }
    speechNorm_ = 1.0 / std::sqrt(energy);
}

void ReceiveAudio::render(std::span<std::int16_t> out, const RadioState &state,
                          const SimulatedBand &band, double seconds, double gainDb) {
    const auto &stations = band.stations();
    // The CW pitch is where a signal on the dial sounds, and so the beat of every other one.
    const auto pitch = static_cast<double>(cwPitchHz(state.cwPitch.value_or(cwPitchLevel(600))));
    // Voices belong to stations by index. A change in the number of stations restarts all of them;
    // after this the vector is not resized, so the sources can hold pointers into it.
    if (voices_.size() != stations.size()) {
        voices_.assign(stations.size(), Voice{});
        for (auto &voice : voices_)
            voice.shape = speechShape_;
    }
    const auto range = passband(state);
    const auto mode = state.modeCode ? operatingMode(*state.modeCode) : std::nullopt;
    // Returns before any state moves, so phases and envelopes continue from where they stood once
    // the audio is back.
    if (state.isTransmitting || !range || !mode || !state.frequency) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }

    // An unknown RF gain counts as full, 0 dB; 128 gives about -24.9 dB.
    const double rfGainDb =
        -(255.0 - static_cast<double>(state.rfGain.value_or(255))) / 255.0 * rfGainRangeDb;
    // Stations and noise are both shifted by this, so above the AGC threshold it cancels out. A
    // lone -73 dBm station plays at 0.25 with 0 dB here; at -50 dB it arrives at -123, 23 dB under
    // the -100 reference, and plays at about 0.018.
    const double frontEndDb = gainDb + rfGainDb;
    const double noiseDbm = SimulatedBand::noiseFloorDbm(*state.frequency) + frontEndDb;
    const auto strongest = band.strongestIn(*range, seconds);
    const double loudest = std::max(noiseDbm, strongest ? *strongest + frontEndDb : noiseDbm);
    const double reference = std::max(agcThresholdDbm, loudest);

    struct Source {
        Voice *voice;
        const Station *station;
        double amplitude;
        std::optional<double> toneHz; ///< none: speech
    };
    std::vector<Source> sources;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const auto &station = stations[i];
        const auto covered = station.occupied();
        const auto low = std::max(covered.lower, range->lower);
        const auto high = std::min(covered.upper, range->upper);
        // No overlap with the passband, so the station is not heard.
        if (low > high)
            continue;
        const double amplitude =
            referenceAmplitude * fromDb(station.levelDbm + frontEndDb - reference);
        if (station.kind == StationKind::voice) {
            // Both bounds are inclusive, hence the + 1. The share is one of power, so amplitude
            // takes its square root: half the voice inside the passband gives about 0.71.
            const double share = static_cast<double>(high - low + 1) /
                                 static_cast<double>(covered.upper - covered.lower + 1);
            sources.push_back({&voices_[i], &station, amplitude * std::sqrt(share), std::nullopt});
            continue;
        }
        const auto tone =
            toneOf(*mode, static_cast<double>(station.frequency - *state.frequency), pitch);
        // Drops stations without a tone, negative tones and those outside 30 Hz to 6 kHz. The
        // notches act here only, so speech passes them unchanged.
        if (tone && *tone > 30.0 && *tone < 6'000.0)
            sources.push_back(
                {&voices_[i], &station, amplitude * notched(state, station, *tone), tone});
    }

    // The noise blanker and reduction work after the AGC has set its level on the band.
    const double noiseAmplitude = referenceAmplitude / std::sqrt(2.0) *
                                  fromDb(noiseDbm - receiverNoiseReductionDb(state) - reference);
    // The noise is as wide as the passband, capped below the 24 kHz that 48 kHz sampling can
    // carry.
    const double cutoff = std::min(20'000.0, static_cast<double>(range->upper - range->lower));
    const double lowPole = std::exp(-2.0 * std::numbers::pi * cutoff / sampleRate);
    // Undoes the RMS the low-pass takes from white noise, so the loudness does not depend on the
    // filter width. At 2400 Hz the pole is about 0.73 and the factor about 2.53.
    const double lowNorm = std::sqrt((1.0 + lowPole) / (1.0 - lowPole));
    const double highPole = std::exp(-2.0 * std::numbers::pi * 200.0 / sampleRate);
    const double edge = 1.0 - std::exp(-1.0 / (keyingEdgeSeconds * sampleRate));

    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = seconds + static_cast<double>(n) / sampleRate;
        noiseLow_ = (1.0 - lowPole) * noise_.gaussian() + lowPole * noiseLow_;
        // Needs the previous low-pass output, so `noiseLast_` is updated only afterwards.
        noiseHigh_ = highPole * (noiseHigh_ + noiseLow_ - noiseLast_);
        noiseLast_ = noiseLow_;
        double sample = noiseAmplitude * lowNorm * noiseHigh_;
        for (auto &source : sources) {
            auto &voice = *source.voice;
            voice.envelope += (source.station->envelope(t) - voice.envelope) * edge;
            if (source.toneHz) {
                voice.phase += 2.0 * std::numbers::pi * *source.toneHz / sampleRate;
                // One subtraction is enough: tones stay under 6 kHz, so a step is less than an
                // eighth of a turn.
                if (voice.phase > 2.0 * std::numbers::pi)
                    voice.phase -= 2.0 * std::numbers::pi;
                sample += source.amplitude * voice.envelope * std::sin(voice.phase);
            } else {
                // Each speech source draws its own random numbers, so two voices do not sound
                // alike.
                const double speech = voice.shape.run(noise_.gaussian()) * speechNorm_;
                // A sine's RMS is its amplitude over the square root of 2; the division gives
                // speech the same RMS as a tone of equal level.
                sample += source.amplitude / std::sqrt(2.0) * voice.envelope * speech;
            }
        }
        // Several sources can add up past full scale; clamping first keeps the conversion within
        // 16 bits.
        out[n] = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
    }
}

} // namespace orvane::sim
