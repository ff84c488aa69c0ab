// The microphone, with its stored gain and clipped at full scale, reaching the radio while
// keyed and only then: over USB on the radio's USB audio output, over the network through the
// radio's audio stream.

#include "AudioSession.h"

#include <tuple>

namespace orvane::sim {
namespace {

/// A tone of `inputPeak` into the microphone with the stored gain; the peak the radio gets.
struct GainCase {
    const char *name;
    double gainDB;
    double inputPeak;
    double expectedPeak;
};

const GainCase gainCases[] = {
    {"Plus6dB", 6, 0.25, 0.4988},
    {"Minus6dB", -6, 0.5, 0.2506},
    // 0.5 × 3.98 clipped to full scale.
    {"ClippedAtFullScale", 12, 0.5, 1.0},
};

void PrintTo(const GainCase &gain, std::ostream *out) {
    *out << gain.name;
}

class TransmitAudioEndToEnd : public AudioSession,
                              public ::testing::WithParamInterface<std::tuple<Link, GainCase>> {
protected:
    void SetUp() override { connectOver(link); }

    const Link link = std::get<0>(GetParam());
    const GainCase gain = std::get<1>(GetParam());
};

// Over USB the microphone goes to the radio's USB audio output, found by its name; over the
// network it goes as 16-bit PCM through the radio's audio stream.
TEST_P(TransmitAudioEndToEnd, TheMicrophoneReachesTheRadioWithTheGainWhileKeyedOnly) {
    selectUSBVoice();
    settings.setMicrophoneGainDB(gain.gainDB);
    const Tone voice("mic", 500, gain.inputPeak);

    keyAndWait();
    if (link == Link::serial) {
        const auto isTheTone = [](std::span<const float> samples) {
            return std::fabs(testing::frequency(samples) - 500) < 0.5;
        };
        const auto sent = listenUntil("radio.monitor", isTheTone);
        EXPECT_NEAR(testing::frequency(sent), 500.0, 0.5);
        EXPECT_NEAR(testing::peak(sent), gain.expectedPeak, 0.005);
    } else {
        ASSERT_TRUE(realTimeUntil([&] {
            return simulator->snapshot().radio.transmitAudioSamples >= 24'000;
        })) << "samples the radio took: "
            << simulator->snapshot().radio.transmitAudioSamples;
        const auto peak = simulator->snapshot().radio.transmitAudioPeak;
        EXPECT_NEAR(peak, gain.expectedPeak, 0.005);
        // Full scale is ±32767 on this path: a -32768 means the conversion overshot.
        EXPECT_LE(peak, 32767.0 / 32768);
    }
    EXPECT_TRUE(controller.isTransmitRequested());

    // Released while the operator goes on talking: the microphone closes and nothing more
    // reaches the radio.
    controller.stopTransmit();
    ASSERT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }, 1s));
    EXPECT_TRUE(realTimeUntil([] { return recordersOf("microphone") == 0; }))
        << "the microphone is still open";
    if (link == Link::serial) {
        const auto after = listenUntil("radio.monitor", isSilence);
        EXPECT_TRUE(isSilence(after)) << "peak " << testing::peak(after);
    } else {
        const auto samples = simulator->snapshot().radio.transmitAudioSamples;
        recorded("mic.monitor", 0.3); // a little more talking
        EXPECT_EQ(simulator->snapshot().radio.transmitAudioSamples, samples);
    }
}

INSTANTIATE_TEST_SUITE_P(Session, TransmitAudioEndToEnd,
                         ::testing::Combine(::testing::Values(Link::serial, Link::network),
                                            ::testing::ValuesIn(gainCases)),
                         [](const auto &info) {
                             return linkName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace orvane::sim
