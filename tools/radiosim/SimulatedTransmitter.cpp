/*
 * Models the transmitter: whether it is keyed and by what, how long it has been keyed, and the
 * meter readings that result. It can be keyed directly, by a Morse message or by a tune, all
 * through key, and released through unkey, which clears all three. finish ends messages and tunes
 * whose time is up, and advance reports overlong keying. Time comes in with each call, so nothing
 * happens between calls, and nextDeadline says when the next one is needed.
 */
#include "SimulatedTransmitter.h"

#include "RadioCoverage.h"

#include "protocol/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace orvane::sim {

namespace {

constexpr double sampleRate = audioSampleRate;
// Time constant of the held audio peak: after 0.3 s of silent samples it is down to about 37 %.
constexpr double peakDecaySeconds = 0.3;
// Once the last audio is older than this it no longer drives the transmitter, so the meters drop
// even if no silence is ever sent.
constexpr auto audioGone = std::chrono::milliseconds(250);
// 1.2:1 on the SWR meter's scale (0 is 1:1, 48 is 1.5:1).
constexpr std::int64_t steadySwr = 19;
// 3:1, where a tune starts.
constexpr std::int64_t mismatchedSwr = 120;
// Fraction of full power during a tune, whatever the power setting; the power meter reads 29 for
// it.
constexpr double tunePower = 0.1;

// Inverse of the power meter's calibration: fraction of full power -> reading.
std::int64_t powerReading(double fraction) {
    // A calibration point; the curve is straight between neighbouring points, which must be in
    // rising order.
    struct Point {
        double fraction;
        double reading;
    };
    static constexpr Point curve[] = {{0.0, 0.0}, {0.5, 143.0}, {1.0, 213.0}, {1.2, 255.0}};
    // Limits the fraction to the ends of the curve, so the loop finds a segment for any number. A
    // fraction of 0.75 gives 143 + 0.25 / 0.5 * 70 = 178.
    fraction = std::clamp(fraction, 0.0, 1.2);
    for (std::size_t i = 1; i < std::size(curve); ++i) {
        if (fraction <= curve[i].fraction) {
            const auto &a = curve[i - 1];
            const auto &b = curve[i];
            return std::lround(a.reading + (fraction - a.fraction) / (b.fraction - a.fraction) *
                                               (b.reading - a.reading));
        }
    }
    return 255;
}

// The voice modes take their audio from the microphone or the computer; CW keyed from CI-V
// goes into transmit key up, as a CW message sent by CI-V is then sent at once. Nothing at hand
// says how the radios take keying in RTTY or DV, so they refuse it rather than pretend.
bool keysFromCIV(OperatingMode mode) {
    return canTransmitComputerAudio(mode) || mode == OperatingMode::cw ||
           mode == OperatingMode::cwR;
}

// Six decimals show single hertz: 14,200,000 becomes 14.200000 MHz.
std::string megahertz(std::int64_t frequency) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f MHz", static_cast<double>(frequency) / 1e6);
    return text;
}

} // namespace

// Says why keying is not allowed, or nothing when it is. The mode is checked first, so a wrong
// mode outside the bands is reported as the mode.
std::optional<std::string> SimulatedTransmitter::refusal(RadioModel model, std::int64_t frequency,
                                                         std::uint8_t modeCode) {
    const auto mode = operatingMode(modeCode);
    if (!mode || !keysFromCIV(*mode))
        return std::string("Transmit refused: ") +
               (mode ? std::string(label(*mode)) : std::string("this mode")) +
               " is not keyed from CI-V";
    if (!transmits(model, frequency))
        return "Transmit refused: " + megahertz(frequency) + " is outside the " +
               std::string(rawValue(model)) + "'s transmit bands";
    return std::nullopt;
}

// Keying while already keyed changes nothing, so repeated requests do not restart the long-keying
// time. A fresh keying starts with no audio, so the last one's peak does not show on the meters.
void SimulatedTransmitter::key(MonotonicTime now) {
    if (keyedAt_)
        return;
    keyedAt_ = now;
    longKeyingReported_ = false;
    recentPeak_ = 0.0;
    lastAudio_.reset();
}

void SimulatedTransmitter::sendMorse(std::string_view message, std::int64_t wordsPerMinute,
                                     bool breakIn, MonotonicTime now) {
    keyer_.send(message, wordsPerMinute, now);
    // Without break-in the message runs in the keyer but nothing is transmitted. If something else
    // has keyed the radio already, the flag stays false and the end of the message leaves it
    // keyed.
    if (breakIn && !keyedAt_) {
        key(now);
        keyedByKeyer_ = true;
    }
}

void SimulatedTransmitter::stopMorse(MonotonicTime now) {
    keyer_.stop();
    // Releases only what the keyer itself keyed; the exchange reads and clears the flag in one
    // step.
    if (std::exchange(keyedByKeyer_, false))
        unkey(now);
}

void SimulatedTransmitter::startTune(MonotonicTime now) {
    key(now);
    tuneStartedAt_ = now;
}

// Ends what has run its course and tells the caller which it was, so that the caller can update
// the radio's settings.
SimulatedTransmitter::Finished SimulatedTransmitter::finish(MonotonicTime now) {
    Finished finished;
    if (keyedByKeyer_ && !keyer_.isSending(now)) {
        keyedByKeyer_ = false;
        unkey(now);
        finished.morse = true;
    }
    if (tuneStartedAt_ && now - *tuneStartedAt_ >= tuneLength) {
        unkey(now);
        finished.tune = true;
    }
    return finished;
}

// Stops the keyer and the tune even when the transmitter is not keyed, so a message running
// without break-in ends too.
void SimulatedTransmitter::unkey(MonotonicTime now) {
    keyer_.stop();
    keyedByKeyer_ = false;
    tuneStartedAt_.reset();
    if (!keyedAt_)
        return;
    // Adds the finished stretch to the total before its start is forgotten.
    keyedBefore_ += now - *keyedAt_;
    keyedAt_.reset();
}

void SimulatedTransmitter::acceptAudio(std::span<const std::int16_t> samples, MonotonicTime now) {
    // Audio that arrives while not keyed is neither counted nor measured.
    if (!keyedAt_ || samples.empty())
        return;
    const double decay = std::exp(-1.0 / (peakDecaySeconds * sampleRate));
    // Audio after a gap starts from silence, not from the peak held before the gap.
    double peak = lastAudio_ && now - *lastAudio_ <= audioGone ? recentPeak_ : 0.0;
    for (const auto sample : samples) {
        // Dividing by 32768 puts the lowest sample, -32768, at exactly 1.0. The conversion to
        // double comes first because its absolute value does not fit in 16 bits.
        const double level = std::abs(static_cast<double>(sample)) / 32768.0;
        peak = std::max(level, peak * decay);
        // The largest level over all keyings, which does not decay, unlike the held peak that
        // drives the meters.
        audioPeak_ = std::max(audioPeak_, level);
    }
    recentPeak_ = peak;
    lastAudio_ = now;
    audioSamples_ += static_cast<std::int64_t>(samples.size());
}

SimulatedTransmitter::Meters SimulatedTransmitter::meters(const RadioState &state,
                                                          MonotonicTime now) const {
    if (!keyedAt_)
        return {};
    const double peak = lastAudio_ && now - *lastAudio_ <= audioGone ? recentPeak_ : 0.0;
    // Half of full scale already drives the transmitter fully. A peak of 0.25 gives a drive of 0.5
    // and, squared, a quarter of the set power.
    const double drive = std::min(1.0, peak / 0.5);
    const double setting = static_cast<double>(state.powerLevel.value_or(0)) / 255.0;
    double fraction = setting * drive * drive; // SSB: power follows the speech envelope
    // Each mode uses the drive differently: FM gives constant power, CW follows the key and
    // ignores audio, and AM keeps a quarter of the set power as carrier in silence. Any other mode
    // keeps the SSB figure.
    if (const auto mode = state.modeCode ? operatingMode(*state.modeCode) : std::nullopt) {
        if (*mode == OperatingMode::fm)
            fraction = setting;
        else if (*mode == OperatingMode::cw || *mode == OperatingMode::cwR)
            fraction = keyer_.isKeyDown(now) ? setting : 0.0;
        else if (*mode == OperatingMode::am)
            fraction = setting * (0.25 + 0.75 * drive * drive);
    }

    Meters meters;
    meters.power = powerReading(fraction);
    meters.swr = steadySwr;
    // A tune overrides the power worked out for the mode. Its SWR falls in a straight line, so
    // halfway through it reads 120 - 0.5 * 101 = 69.5, rounded to 70.
    if (tuneStartedAt_) {
        const double progress = std::min(1.0, std::chrono::duration<double>(now - *tuneStartedAt_) /
                                                  std::chrono::duration<double>(tuneLength));
        meters.power = powerReading(tunePower);
        meters.swr = std::lround(static_cast<double>(mismatchedSwr) -
                                 progress * static_cast<double>(mismatchedSwr - steadySwr));
    }
    // The logarithm needs a peak above 0; without audio, ALC and compression keep their defaults.
    if (peak > 0.0) {
        const double dbfs = 20.0 * std::log10(peak);
        // ALC begins at -10 dBFS and reaches 120 at full scale; a peak of 0.5, about -6 dBFS,
        // reads 48.
        meters.alc = std::clamp<std::int64_t>(std::lround((dbfs + 10.0) / 10.0 * 120.0), 0, 255);
        // The compressor lifts quiet speech towards its peaks, more the higher its level.
        if (state.compressor.value_or(0) != 0) {
            // No lift at full scale and all of it from 20 dB below: at -10 dBFS with the level at
            // 100 the meter reads 50.
            const double lift = std::clamp(-dbfs, 0.0, 20.0) / 20.0;
            meters.compression =
                std::lround(lift * static_cast<double>(state.compressorLevel.value_or(0)));
        }
    }
    return meters;
}

std::optional<std::string> SimulatedTransmitter::advance(MonotonicTime now) {
    // Reports once per keying; key clears the flag for the next one.
    if (!keyedAt_ || longKeyingReported_ || now - *keyedAt_ < longKeying)
        return std::nullopt;
    longKeyingReported_ = true;
    return "Transmitting for 180 s without a release";
}

std::optional<MonotonicTime> SimulatedTransmitter::nextDeadline() const {
    std::optional<MonotonicTime> next;
    const auto consider = [&next](std::optional<MonotonicTime> candidate) {
        if (candidate && (!next || *candidate < *next))
            next = candidate;
    };
    // Dropped once reported, or a time already past would be returned until the release.
    if (keyedAt_ && !longKeyingReported_)
        consider(*keyedAt_ + longKeying);
    // The end of a message matters only if the keyer holds the transmitter; otherwise finish has
    // nothing to do then.
    if (keyedByKeyer_)
        consider(keyer_.endsAt());
    if (tuneStartedAt_)
        consider(*tuneStartedAt_ + tuneLength);
    return next;
}

// Includes the keying still in progress, so the total grows while transmitting.
double SimulatedTransmitter::transmitSeconds(MonotonicTime now) const {
    Duration total = keyedBefore_;
    if (keyedAt_)
        total += now - *keyedAt_;
    return std::chrono::duration<double>(total).count();
}

} // namespace orvane::sim
