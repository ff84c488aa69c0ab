/*
 * Checks what the simulated receiver hears, both as the S meter reading asked for over CI-V and as
 * rendered audio samples. Tests that need a known signal look a carrier up in the radio's own
 * station list and tune relative to the frequency found, so they hold no exact station frequency.
 * After tuning or lowering the gain, the audio tests throw one block away before they measure. One
 * test ties the station list to the seed and to the bands of each model.
 */
#include "RadioBench.h"
#include "ReceiverAudio.h"

#include "protocol/AmateurBand.h"
#include "protocol/AudioFormat.h"
#include "protocol/BCD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::sim::testing {
namespace {

// Takes the first station of that kind in list order, not the nearest one, less than 3 kHz to
// either side: for home + 6'000 that is 14'203'001 to 14'208'999 Hz.
const Station &find(const SimulatedRadio &radio, StationKind kind, std::int64_t near) {
    const auto &stations = radio.stations();
    const auto found = std::find_if(stations.begin(), stations.end(), [&](const Station &s) {
        return s.kind == kind && std::abs(s.frequency - near) < 3'000;
    });
    EXPECT_NE(found, stations.end());
    return *found;
}

// Returns void because a failed ASSERT_EQ returns from the function it stands in. Such a failure
// ends this helper, not the test that called it.
void tune(RadioBench &bench, std::int64_t frequency, OperatingMode mode) {
    ASSERT_EQ(bench.ask(0x06, {code(mode), 0x01}), ok);
    ASSERT_EQ(bench.ask(0x05, bcdLittleEndian(frequency, 5)), ok);
}

// The reply repeats the command and sub-command, so the first two bytes are skipped; a remaining
// 01 20 is BCD for 120.
std::int64_t sMeter(RadioBench &bench) {
    const auto reply = bench.ask(0x15, {0x02});
    return decodeBCDBigEndian(ByteView(reply).subspan(2));
}

// Around 14.2 MHz (seed 1): a voice on the dial, a carrier near +6 kHz; nothing 30-40 kHz up.
constexpr std::int64_t home = 14'200'000;
constexpr std::int64_t quietSpot = 14'235'000;

TEST(Receiver, SMeterFollowsTheStrongestSignalInThePassband) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
    const auto &carrier = find(bench.radio, StationKind::carrier, home + 6'000);
    tune(bench, carrier.frequency - 1'000, OperatingMode::usb); // heard as a 1 kHz tone
    const auto onCarrier = sMeter(bench);
    EXPECT_GE(onCarrier, 80) << "a carrier of " << carrier.levelDbm << " dBm";

    tune(bench, quietSpot, OperatingMode::usb);
    const auto quiet = sMeter(bench);
    EXPECT_LE(quiet, 30) << "band noise only";

    // 1 kHz below the dial the carrier is outside the upper sideband's passband.
    tune(bench, carrier.frequency + 1'000, OperatingMode::usb);
    // Compared with the noise reading just taken, with three steps to spare, because noise need
    // not read the same on two frequencies.
    EXPECT_LE(sMeter(bench), quiet + 3);

    tune(bench, carrier.frequency - 1'000, OperatingMode::usb);
    ASSERT_EQ(bench.ask(0x11, {0x20}), ok);
    EXPECT_LE(sMeter(bench), onCarrier - 30) << "20 dB of attenuation";
    // The attenuator goes back to 0 first, so that the preamp is the only difference from the
    // setting onCarrier was read with.
    ASSERT_EQ(bench.ask(0x11, {0x00}), ok);
    ASSERT_EQ(bench.ask(0x16, {0x02, 0x02}), ok);
    EXPECT_GT(sMeter(bench), onCarrier) << "the preamp";
}

TEST(Receiver, SpeechComesAndGoesOnTheMeter) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
    std::int64_t lowest = 255, highest = 0;
    for (int step = 0; step < 200; ++step) {
        // 200 steps of 97 ms cover 19.4 s of simulated time, in which the voice must both speak
        // and pause.
        bench.run(97ms);
        const auto reading = sMeter(bench);
        lowest = std::min(lowest, reading);
        highest = std::max(highest, reading);
    }
    EXPECT_GE(highest, 90) << "the voice on the dial";
    EXPECT_LE(lowest, 40) << "its pauses";
}

TEST(Receiver, SameSeedSameBandOtherSeedOtherBand) {
    auto frequencies = [](std::uint64_t seed) {
        RadioBench bench(with([&](RadioOptions &o) { o.seed = seed; }));
        std::vector<std::int64_t> result;
        for (const auto &station : bench.radio.stations())
            result.push_back(station.frequency);
        return result;
    };
    // Whole vectors are compared, so the same seed must give the stations in the same order too.
    EXPECT_EQ(frequencies(7), frequencies(7));
    EXPECT_NE(frequencies(7), frequencies(8));

    for (const auto model : allRadioModels) {
        RadioBench bench(with([&](RadioOptions &o) { o.model = model; }));
        const auto &stations = bench.radio.stations();
        for (const auto &amateur : bands(model)) {
            EXPECT_TRUE(
                std::any_of(stations.begin(), stations.end(),
                            [&](const Station &s) { return amateur.range.contains(s.frequency); }))
                << rawValue(model) << " " << amateur.name;
        }
        for (const auto &station : stations)
            EXPECT_LE(station.frequency, maximumFrequency(model));
    }
}

TEST(ReceiveAudio, ACarrierIsAToneAtItsDistanceFromTheDial) {
    struct Case {
        OperatingMode mode;
        // In USB the tone equals this distance. In CW 600 Hz is added, so a dial 200 Hz above the
        // carrier (-200) gives 400 Hz.
        std::int64_t below; // dial this far below the carrier
        double toneHz;      // none heard when 0
    };
    for (const auto c :
         {Case{OperatingMode::usb, 700, 700.0}, Case{OperatingMode::usb, 1'300, 1'300.0},
          Case{OperatingMode::cw, 0, 600.0}, Case{OperatingMode::cw, -200, 400.0},
          Case{OperatingMode::am, 700, 0.0}}) {
        RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
        const auto &carrier = find(bench.radio, StationKind::carrier, home + 6'000);
        tune(bench, carrier.frequency - c.below, c.mode);
        listen(bench); // past the start of the AGC and the filters
        const auto samples = listen(bench);
        // With no tone expected, the probe sits at 700 Hz, where the AM case's carrier would sound
        // if it were heard as in USB.
        const auto probe = c.toneHz > 0 ? c.toneHz : 700.0;
        const double tone = toneLevel(samples, probe);
        const double elsewhere = toneLevel(samples, probe + 450.0);
        if (c.toneHz > 0) {
            EXPECT_GT(tone, 0.01) << label(c.mode) << " " << c.below; // above -20 dBFS
            EXPECT_GT(tone, 100.0 * elsewhere) << label(c.mode) << " " << c.below;
        } else {
            EXPECT_LT(tone, 1e-4) << "AM makes no tone of a carrier";
        }
    }
}

TEST(ReceiveAudio, BandNoiseFollowsTheRfGainAndTransmitMutes) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
    tune(bench, quietSpot, OperatingMode::usb);
    listen(bench);
    const double fullGain = rms(listen(bench));
    ASSERT_EQ(bench.ask(0x14, {0x02, 0x00, 0x00}), ok);
    listen(bench);
    const double noGain = rms(listen(bench));
    EXPECT_GT(fullGain, 0.001);
    // 20 dB is a tenfold fall in amplitude. A noGain of exactly 0 passes as well, since the
    // quotient is then infinite.
    EXPECT_GT(20.0 * std::log10(fullGain / noGain), 20.0) << "RF gain 0 takes the noise away";

    // Full gain (255) is restored before keying, so the silence below comes from transmitting and
    // not from the gain.
    ASSERT_EQ(bench.ask(0x14, {0x02, 0x02, 0x55}), ok);
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    EXPECT_EQ(rms(listen(bench)), 0.0);
}

} // namespace
} // namespace orvane::sim::testing
