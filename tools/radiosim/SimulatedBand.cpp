/*
 * Builds a repeatable set of stations from a seed and works out what a receiver or scope would
 * pick up from them at a given moment. The constructor draws and sorts the stations once; after
 * that strongestIn and sweep only read them. Both take a station's level and lower it by its
 * envelope at the asked time, which depends on nothing but that time and the station's own fields.
 * So queries may come in any order, and only the caller's noise generator advances.
 */
#include "SimulatedBand.h"

#include "protocol/AmateurBand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace orvane::sim {

namespace {

constexpr double voiceLowHz = 300.0;
constexpr double voiceHighHz = 2700.0;
constexpr double meterHoldSeconds = 0.2;

// Levels in dBm are logarithms and can't be added directly, so both go to milliwatts, are summed
// and go back. Two equal signals of -100 dBm give about -97 dBm.
double addPower(double aDbm, double bDbm) {
    return 10.0 * std::log10(std::pow(10.0, aDbm / 10.0) + std::pow(10.0, bDbm / 10.0));
}

// The envelope is an amplitude, hence 20 and not 10: half the envelope is about -6 dB. Zero would
// give minus infinity, so callers skip a silent station first.
double decibels(double envelope) {
    return 20.0 * std::log10(envelope);
}

// Morse by character, dots and dashes.
std::string_view morse(char c) {
    static constexpr std::array<std::string_view, 26> letters = {
        ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
        ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
        "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
    static constexpr std::array<std::string_view, 10> digits = {
        "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----."};
    if (c >= 'A' && c <= 'Z')
        return letters[static_cast<std::size_t>(c - 'A')];
    if (c >= '0' && c <= '9')
        return digits[static_cast<std::size_t>(c - '0')];
    // Other characters, lower-case letters included, have no elements; keyingOf then adds only its
    // two closing key-up units.
    return {};
}

// The message as key-down (true) and key-up dot units, followed by a pause before it repeats.
std::vector<std::uint8_t> keyingOf(const std::string &message) {
    std::vector<std::uint8_t> units;
    auto add = [&](bool down, int count) {
        units.insert(units.end(), static_cast<std::size_t>(count), down ? 1 : 0);
    };
    for (const char c : message) {
        if (c == ' ') {
            add(false, 4); // with the 3 after the previous character: a 7-unit word gap
            continue;
        }
        for (const char element : morse(c)) {
            add(true, element == '-' ? 3 : 1);
            add(false, 1);
        }
        // With the key-up unit after the last element this makes the 3-unit gap between
        // characters.
        add(false, 2);
    }
    add(false, 14);
    return units;
}

std::string callSign(SeededRandom &random) {
    std::string call;
    call += static_cast<char>('A' + random.between(std::int64_t{0}, std::int64_t{25}));
    call += static_cast<char>('A' + random.between(std::int64_t{0}, std::int64_t{25}));
    call += static_cast<char>('0' + random.between(std::int64_t{0}, std::int64_t{9}));
    const auto suffix = random.between(std::int64_t{2}, std::int64_t{3});
    for (std::int64_t i = 0; i < suffix; ++i)
        call += static_cast<char>('A' + random.between(std::int64_t{0}, std::int64_t{25}));
    return call;
}

// Nearest multiple of `step`: 14,074,256 Hz becomes 14,074,500 with a step of 500 and 14,074,260
// with a step of 10.
std::int64_t roundTo(double frequency, std::int64_t step) {
    return static_cast<std::int64_t>(std::llround(frequency / static_cast<double>(step))) * step;
}

} // namespace

// A carrier or CW station covers a single frequency, with both bounds equal. On the lower sideband
// the highest tone lies furthest down: 7,100,000 Hz covers 7,097,300 to 7,099,700.
FrequencyRange Station::occupied() const {
    if (kind != StationKind::voice)
        return {frequency, frequency};
    const auto low = static_cast<std::int64_t>(voiceLowHz);
    const auto high = static_cast<std::int64_t>(voiceHighHz);
    return upperSideband ? FrequencyRange{frequency + low, frequency + high}
                         : FrequencyRange{frequency - high, frequency - low};
}

double Station::envelope(double seconds) const {
    // Each station at its own point of its rhythm; the 1000 s keep the slot numbers below
    // positive for any time the radio has seen.
    const double shifted =
        std::max(0.0, seconds + 1000.0 + static_cast<double>(rhythm % 100'000) / 1000.0);
    switch (kind) {
    case StationKind::carrier:
        return 1.0;
    case StationKind::cw: {
        if (keying.empty())
            return 0.0;
        const auto unit = static_cast<std::uint64_t>(std::floor(shifted / dotSeconds));
        return keying[unit % keying.size()] != 0 ? 1.0 : 0.0;
    }
    case StationKind::voice: {
        // Overs of 3 s: four in five carry speech, the rest are pauses.
        const auto over = static_cast<std::uint64_t>(std::floor(shifted / 3.0));
        // Hashing the number of the over, instead of drawing from a generator, gives the same
        // answer for every call within those 3 s.
        if (SeededRandom::hash(rhythm, over) % 5 == 0)
            return 0.0;
        const double syllables = std::abs(std::sin(std::numbers::pi * 3.1 * shifted));
        const double words = 0.6 + 0.4 * std::abs(std::sin(std::numbers::pi * 0.7 * shifted + 1.3));
        // Syllables peak 3.1 times a second, and the slower word rhythm scales them by 0.6 to 1.
        // The result stays between 0.3 and 1, so within an over speech drops at most about 10.5 dB
        // and never goes silent.
        return 0.3 + 0.7 * syllables * words;
    }
    }
    return 0.0;
}

// Takes six samples 40 ms apart. The shortest dot the constructor makes, 1.2 / 28 s or about 43
// ms, is longer than that step, so no dot slips between samples. A CW word gap of 7 units outlasts
// the 200 ms, so the result can still fall to zero there.
double Station::heldEnvelope(double seconds) const {
    double held = 0.0;
    for (int step = 0; step <= 5; ++step)
        held = std::max(held, envelope(seconds - meterHoldSeconds * step / 5.0));
    return held;
}

// All draws come from one generator in a fixed order, so adding, removing or moving one changes
// the stations placed after it.
SimulatedBand::SimulatedBand(RadioModel model, std::int64_t around, std::uint64_t seed) {
    SeededRandom random(seed);
    const FrequencyRange tunable{minimumFrequency, maximumFrequency(model)};
    auto place = [&](StationKind kind, double frequency, double lowDbm, double highDbm) {
        Station station;
        station.kind = kind;
        station.frequency = roundTo(frequency, kind == StationKind::voice ? 500 : 10);
        station.levelDbm = random.between(lowDbm, highDbm);
        station.upperSideband = station.frequency >= 10'000'000;
        station.rhythm = random.next();
        if (kind == StationKind::cw) {
            station.message = "CQ CQ DE " + callSign(random) + " K";
            // A standard word is 50 dot units, so at one word per minute a dot lasts 60 / 50 = 1.2
            // s; at 20 it lasts 0.06 s.
            station.dotSeconds = 1.2 / random.between(16.0, 28.0); // 16 to 28 words per minute
            station.keying = keyingOf(station.message);
        }
        // Tested after all the draws, so a station that falls outside the tunable range uses up as
        // many as one that is kept.
        if (tunable.contains(station.frequency))
            stations_.push_back(station);
    };

    // Around the starting frequency: one voice station right on it, so the S-meter, the scope
    // and the audio show a signal from the first moment, and five more within 25 kHz.
    const auto f0 = static_cast<double>(std::clamp(around, tunable.lower, tunable.upper));
    place(StationKind::voice, f0, -75.0, -60.0);
    place(StationKind::cw, f0 - 9'000 + random.between(-2'000.0, 2'000.0), -95.0, -75.0);
    place(StationKind::carrier, f0 + 6'000 + random.between(-1'500.0, 1'500.0), -85.0, -65.0);
    place(StationKind::voice, f0 + 14'000 + random.between(-2'000.0, 2'000.0), -100.0, -80.0);
    place(StationKind::cw, f0 - 18'000 + random.between(-2'000.0, 2'000.0), -110.0, -95.0);
    place(StationKind::carrier, f0 + 21'000 + random.between(-1'000.0, 1'000.0), -112.0, -100.0);

    // Every band the model tunes: CW near the bottom, a beacon above it, two voices higher up.
    for (const auto &amateur : bands(model)) {
        const auto lower = static_cast<double>(amateur.range.lower);
        const auto width = static_cast<double>(amateur.range.upper - amateur.range.lower);
        // The factors are shares of the band's width: in a band 350 kHz wide, 0.02 to 0.15 is 7 to
        // 52.5 kHz above its lower edge.
        place(StationKind::cw, lower + width * random.between(0.02, 0.15), -100.0, -70.0);
        place(StationKind::carrier, lower + width * random.between(0.15, 0.3), -110.0, -80.0);
        place(StationKind::voice, lower + width * random.between(0.45, 0.7), -95.0, -60.0);
        place(StationKind::voice, lower + width * random.between(0.7, 0.95), -100.0, -70.0);
    }
    std::sort(stations_.begin(), stations_.end(),
              [](const Station &a, const Station &b) { return a.frequency < b.frequency; });
}

double SimulatedBand::noiseFloorDbm(std::int64_t frequency) {
    if (frequency < 10'000'000)
        return -112.0;
    if (frequency < 30'000'000)
        return -118.0;
    return -124.0;
}

std::optional<double> SimulatedBand::strongestIn(FrequencyRange range, double seconds) const {
    std::optional<double> strongest;
    for (const auto &station : stations_) {
        const auto covered = station.occupied();
        const auto low = std::max(covered.lower, range.lower);
        const auto high = std::min(covered.upper, range.upper);
        // Bounds are inclusive, so a carrier exactly on the edge of the range still counts.
        if (low > high)
            continue;
        const double envelope = station.heldEnvelope(seconds);
        if (envelope <= 0.0)
            continue;
        double level = station.levelDbm + decibels(envelope);
        // Only the share of the voice's width inside the range counts: 1200 of its 2400 Hz costs
        // about 3 dB.
        if (station.kind == StationKind::voice)
            level += 10.0 * std::log10(static_cast<double>(high - low + 1) /
                                       static_cast<double>(covered.upper - covered.lower + 1));
        if (!strongest || level > *strongest)
            strongest = level;
    }
    return strongest;
}

void SimulatedBand::sweep(std::int64_t lower, std::int64_t upper, std::span<double> bins,
                          double seconds, SeededRandom &noise) const {
    if (bins.size() < 2 || upper <= lower)
        return;
    // The first bin lies on `lower` and the last on `upper`, so 101 bins over 100 kHz are 1 kHz
    // apart.
    const double spacing =
        static_cast<double>(upper - lower) / static_cast<double>(bins.size() - 1);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const auto frequency = lower + static_cast<std::int64_t>(std::llround(spacing * i));
        // Overwrites whatever the caller left in the bin; the stations below add their power to
        // this floor.
        bins[i] = noiseFloorDbm(frequency) + 2.0 * noise.gaussian();
    }
    const auto last = static_cast<double>(bins.size() - 1);
    for (const auto &station : stations_) {
        const auto covered = station.occupied();
        // The margin keeps a narrow station just outside the span, whose skirt can reach up to 2.5
        // bins from it.
        if (covered.upper < lower - 3 * spacing || covered.lower > upper + 3 * spacing)
            continue;
        const double envelope = station.envelope(seconds);
        if (envelope <= 0.0)
            continue;
        const double level = station.levelDbm + decibels(envelope);
        if (station.kind != StationKind::voice) {
            // A narrow signal: the nearest bin and a short skirt either side.
            const double position = static_cast<double>(station.frequency - lower) / spacing;
            const auto nearest = std::llround(position);
            for (long long bin = nearest - 2; bin <= nearest + 2; ++bin) {
                if (bin < 0 || static_cast<double>(bin) > last)
                    continue;
                const double distance = std::abs(static_cast<double>(bin) - position);
                auto &cell = bins[static_cast<std::size_t>(bin)];
                // The loss grows with the square of the distance. At position 10.3, bin 10 loses
                // about 1.1 dB and bin 11 about 5.9 dB.
                cell = addPower(cell, level - 12.0 * distance * distance);
            }
            continue;
        }
        // Speech spreads its power over 2.4 kHz, falling off towards the higher tones.
        const double binsCovered = std::max(1.0, (voiceHighHz - voiceLowHz) / spacing);
        const auto first =
            std::max<long long>(0, static_cast<long long>(std::ceil(
                                       static_cast<double>(covered.lower - lower) / spacing)));
        const auto end =
            std::min<long long>(static_cast<long long>(last),
                                static_cast<long long>(std::floor(
                                    static_cast<double>(covered.upper - lower) / spacing)));
        for (long long bin = first; bin <= end; ++bin) {
            const double frequency =
                static_cast<double>(lower) + spacing * static_cast<double>(bin);
            // The distance from the suppressed carrier is the audio tone on either sideband, so
            // the tilt runs from 0 dB at 300 Hz to 12 dB at 2700 Hz.
            const double tone = std::abs(frequency - static_cast<double>(station.frequency));
            const double tilt = (tone - voiceLowHz) / (voiceHighHz - voiceLowHz) * 12.0;
            auto &cell = bins[static_cast<std::size_t>(bin)];
            cell = addPower(cell,
                            level - 10.0 * std::log10(binsCovered) - tilt + 3.0 * noise.gaussian());
        }
        // A voice narrower than one bin still shows in the bin nearest to it.
        if (first > end) {
            // With 10 kHz bins, a voice covering 1300 to 3700 Hz above `lower` gives first = 1 and
            // end = 0; its middle, 2500 Hz, rounds to bin 0, which takes the full level.
            const auto nearest = std::llround(
                static_cast<double>((covered.lower + covered.upper) / 2 - lower) / spacing);
            if (nearest >= 0 && static_cast<double>(nearest) <= last) {
                auto &cell = bins[static_cast<std::size_t>(nearest)];
                cell = addPower(cell, level);
            }
        }
    }
}

} // namespace orvane::sim
