/*
 * Keys the simulated radio, feeds it microphone audio and reads the outcome from its meters,
 * counters, transmit state and event log. Whether 0x1C keys it depends on the transmit frequency
 * and mode, while the power reading depends on the mode, the power setting and the audio that
 * arrived. Audio therefore has to be fed in step with simulated time, which talk() does. The last
 * test goes through the LAN endpoint and the driver instead of the bench, to see what the end of a
 * session does to a keyed radio.
 */
#include "RadioBench.h"

#include "radiosim/LanEndpoint.h"
#include "radiosim/RadioDriver.h"
#include "support/ManualClock.h"

#include "protocol/AudioFormat.h"
#include "protocol/BCD.h"
#include "support/CaseName.h"

#include <cmath>
#include <numbers>

namespace orvane::sim::testing {
namespace {

struct KeyCase {
    RadioModel model;
    OperatingMode mode;
    std::int64_t frequency;
    // Whether keying is expected to be carried out with this model, mode and frequency.
    bool keys;
};

class Keying : public ::testing::TestWithParam<KeyCase> {};

// A keying the radio carries out is answered FB and shows in the transmit state; one it does
// not is answered FA, leaves it in receive and is told in the event log.
TEST_P(Keying, OnlyInAModeItKeysInInsideTheModelsTransmitBands) {
    const auto &c = GetParam();
    RadioBench bench(with([&](RadioOptions &o) { o.model = c.model; }));
    // Tuning and mode are asserted first: the radio must take both, even where it may not
    // transmit, so that a refusal below belongs to the keying.
    ASSERT_EQ(bench.ask(0x05, bcdLittleEndian(c.frequency, 5)), ok);
    ASSERT_EQ(bench.ask(0x06, {code(c.mode), 0x01}), ok);
    EXPECT_EQ(bench.ask(0x1C, {0x00, 0x01}), c.keys ? ok : ng);
    EXPECT_EQ(bench.ask(0x1C, {0x00}), (Bytes{0x1C, 0x00, static_cast<std::uint8_t>(c.keys)}));
    EXPECT_EQ(bench.radio.state().isTransmitting, c.keys);
    EXPECT_EQ(bench.radio.eventLog().size(), c.keys ? 0u : 1u);
    if (!c.keys) {
        // rfind() from position 0 can match only at the start, so this is a prefix check.
        EXPECT_EQ(bench.radio.eventLog()[0].rfind("Transmit refused", 0), 0u);
    }
    bench.run(10s);
    EXPECT_NEAR(bench.radio.counters().transmitSeconds, c.keys ? 10.0 : 0.0, 1e-6);
}

// Refusals by mode use frequencies that are fine otherwise: 145'500'000 keys in FM but not in DV.
// Refusals by band include values 1 Hz past an edge, such as 14'350'001 and 6'999'999.
INSTANTIATE_TEST_SUITE_P(
    Modes, Keying,
    ::testing::Values(KeyCase{RadioModel::ic705, OperatingMode::usb, 14'200'000, true},
                      KeyCase{RadioModel::ic705, OperatingMode::lsb, 7'300'000, true},
                      KeyCase{RadioModel::ic7300, OperatingMode::am, 28'000'000, true},
                      KeyCase{RadioModel::ic705, OperatingMode::fm, 145'500'000, true},
                      KeyCase{RadioModel::ic705, OperatingMode::fm, 445'000'000, true},
                      KeyCase{RadioModel::ic705, OperatingMode::cw, 14'050'000, true},
                      KeyCase{RadioModel::ic7760, OperatingMode::cwR, 50'100'000, true},
                      KeyCase{RadioModel::ic7300mk2, OperatingMode::usb, 5'357'000, true},
                      KeyCase{RadioModel::ic705, OperatingMode::rtty, 14'080'000, false},
                      KeyCase{RadioModel::ic705, OperatingMode::dv, 145'500'000, false},
                      KeyCase{RadioModel::ic705, OperatingMode::usb, 14'350'001, false},
                      KeyCase{RadioModel::ic7760, OperatingMode::lsb, 6'999'999, false},
                      KeyCase{RadioModel::ic705, OperatingMode::fm, 100'000'000, false},
                      KeyCase{RadioModel::ic705, OperatingMode::usb, 70'200'000, false},
                      KeyCase{RadioModel::ic7300, OperatingMode::usb, 70'200'000, false},
                      KeyCase{RadioModel::ic7300, OperatingMode::cw, 136'000, false}),
    [](const auto &info) {
        return orvane::testing::caseName(rawValue(info.param.model), label(info.param.mode),
                                         std::to_string(info.param.frequency));
    });

// The sub-command picks the meter: 0x11 power, 0x12 SWR, 0x13 ALC. It is repeated in the reply
// after the command, so the BCD value starts at the third byte.
std::int64_t meter(RadioBench &bench, std::uint8_t sub) {
    const auto reply = bench.ask(0x15, {sub});
    return decodeBCDBigEndian(ByteView(reply).subspan(2));
}

// 20 ms of a 1 kHz sine with this peak (0...1), as the network's transmit audio brings it.
void talk(RadioBench &bench, double peak, Duration time) {
    // Works in whole 20 ms blocks, so a time that is no multiple of 20 ms is rounded up.
    for (auto elapsed = Duration::zero(); elapsed < time; elapsed += 20ms) {
        // Each block starts its sine anew at n = 0. That leaves no jump between blocks, as 20 ms
        // hold exactly 20 cycles of 1 kHz.
        std::vector<std::int16_t> block(audioSamplesIn(20));
        for (std::size_t n = 0; n < block.size(); ++n)
            block[n] = static_cast<std::int16_t>(std::lround(
                peak * 32767.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * n / audioSampleRate)));
        bench.radio.acceptTransmitAudio(block);
        // Time moves on by the length of the block just handed over, so the audio arrives at its
        // natural pace.
        bench.run(20ms);
    }
}

TEST(Transmitter, PowerFollowsTheSettingAndTheAudio) {
    RadioBench bench;
    ASSERT_EQ(bench.ask(0x14, {0x0A, 0x02, 0x55}), ok);
    EXPECT_EQ(meter(bench, 0x12), 0) << "no SWR in receive";
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    EXPECT_EQ(meter(bench, 0x11), 0) << "a silent microphone puts nothing on the air";
    EXPECT_EQ(meter(bench, 0x12), 19) << "1.2:1 while keyed";

    talk(bench, 0.5, 200ms);
    EXPECT_NEAR(meter(bench, 0x11), 213, 2) << "full power";
    talk(bench, 0.25, 1s);
    const auto quarter = meter(bench, 0x11);
    // 143 is the reading at half the power setting with a drive of 0.5. A quarter of the power is
    // half of that, 71 in whole numbers, and 65 to 77 pass.
    EXPECT_NEAR(quarter, 143 / 2, 6) << "half the drive, a quarter of the power";

    ASSERT_EQ(bench.ask(0x14, {0x0A, 0x01, 0x28}), ok); // half the setting
    talk(bench, 0.5, 200ms);
    EXPECT_NEAR(meter(bench, 0x11), 143, 2);

    // Just over 250 ms without a block is enough for the reading to fall to 0, although the radio
    // is still keyed.
    bench.run(250ms + 1ms);
    EXPECT_EQ(meter(bench, 0x11), 0) << "the audio stopped";

    // The mode changes while the radio stays keyed and no audio arrives, so the reading can come
    // only from the carrier.
    ASSERT_EQ(bench.ask(0x06, {code(OperatingMode::fm), 0x01}), ok);
    EXPECT_NEAR(meter(bench, 0x11), 143, 2) << "FM keeps its carrier";
}

TEST(Transmitter, CwKeyedFromCIVIsKeyUpWhateverTheAudio) {
    RadioBench bench;
    ASSERT_EQ(bench.ask(0x14, {0x0A, 0x02, 0x55}), ok);
    ASSERT_EQ(bench.ask(0x06, {code(OperatingMode::cw), 0x01}), ok);
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    // The same audio at the same power setting reads about 213 in USB.
    talk(bench, 0.5, 200ms);
    EXPECT_EQ(meter(bench, 0x11), 0);
    EXPECT_TRUE(bench.radio.state().isTransmitting);
}

TEST(Transmitter, WithSplitOnItTransmitsInTheOtherVfosMode) {
    RadioBench bench;
    ASSERT_EQ(bench.ask(0x14, {0x0A, 0x01, 0x28}), ok);
    ASSERT_EQ(bench.ask(0x0F, {0x01}), ok);
    // Sets only the unselected VFO to FM; the selected one stays in USB, which without audio would
    // read 0.
    ASSERT_EQ(bench.ask(0x26, {0x01, code(OperatingMode::fm), 0x00, 0x01}), ok);
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    EXPECT_NEAR(meter(bench, 0x11), 143, 2) << "FM's carrier without any audio, not USB's none";
}

TEST(Transmitter, AlcRisesWithAudioPeaks) {
    RadioBench bench;
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    talk(bench, 0.1, 400ms); // -20 dBFS
    EXPECT_EQ(meter(bench, 0x13), 0);
    talk(bench, 0.5, 400ms); // -6 dBFS
    const auto half = meter(bench, 0x13);
    talk(bench, 1.0, 400ms);
    const auto full = meter(bench, 0x13);
    EXPECT_GT(half, 20);
    EXPECT_NEAR(full, 120, 2);
    // Full scale is 32767 of 32768, slightly below 1.0, hence the tolerance.
    EXPECT_NEAR(bench.radio.counters().transmitAudioPeak, 1.0, 1e-3);
}

TEST(Transmitter, AudioIsMeasuredOnlyWhileKeyed) {
    RadioBench bench;
    talk(bench, 0.9, 100ms);
    EXPECT_EQ(bench.radio.counters().transmitAudioSamples, 0);
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    talk(bench, 0.3, 100ms);
    // 100 ms are five blocks of 20 ms. The earlier blocks at 0.9 must show neither in this count
    // nor in the peak below.
    EXPECT_EQ(bench.radio.counters().transmitAudioSamples, std::int64_t{5 * audioSamplesIn(20)});
    EXPECT_NEAR(bench.radio.counters().transmitAudioPeak, 0.3, 1e-3);
}

TEST(Transmitter, KeyingHeldFor180SecondsIsLoggedOnce) {
    RadioBench bench;
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x01}), ok);
    // Stops 1 ns short of the limit, so the next step shows that the entry is made at exactly 180
    // s.
    bench.run(180s - 1ns);
    EXPECT_TRUE(bench.radio.eventLog().empty());
    bench.run(1ns);
    EXPECT_EQ(bench.radio.eventLog(),
              std::vector<std::string>{"Transmitting for 180 s without a release"});
    bench.run(200s);
    EXPECT_EQ(bench.radio.eventLog().size(), 1u);
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x00}), ok);
    bench.run(30s);
    // 180 s and 200 s keyed; the 30 s after the release do not count.
    EXPECT_NEAR(bench.radio.counters().transmitSeconds, 380.0, 1e-6);
    EXPECT_FALSE(bench.radio.state().isTransmitting);
}

// When the LAN session ends (goodbye, or the hold after a vanished client), nobody is left to
// unkey: a keyed radio goes back to receive by itself, and an unkeyed one is left alone.
TEST(Transmitter, AKeyedRadioReturnsToReceiveWhenItsLanSessionEnds) {
    for (const bool keyed : {true, false}) {
        orvane::testing::ManualClock clock;
        RadioDriver driver(with([](RadioOptions &o) { o.model = RadioModel::ic705; }), clock,
                           [](const std::string &) {});
        LanEndpoint endpoint(driver);
        endpoint.attachNetwork([](Bytes) {});
        const auto to = driver.radio().civAddress();
        endpoint.receiveCIV(encodeFrame(to, 0x05, bcdLittleEndian(14'200'000, 5)));
        endpoint.receiveCIV(encodeFrame(to, 0x06, Bytes{code(OperatingMode::usb), 0x01}));
        if (keyed)
            endpoint.receiveCIV(encodeFrame(to, 0x1C, Bytes{0x00, 0x01}));
        ASSERT_EQ(driver.radio().state().isTransmitting, keyed);
        // Taken after the setup commands, so the difference below shows just what detaching adds.
        const auto commands = driver.radio().commandLog().size();
        endpoint.detachNetwork();
        EXPECT_FALSE(driver.radio().state().isTransmitting);
        // The return to receive is itself a command in the log, one for a keyed radio and none for
        // an unkeyed one.
        EXPECT_EQ(driver.radio().commandLog().size(), commands + (keyed ? 1u : 0u));
    }
}

} // namespace
} // namespace orvane::sim::testing
