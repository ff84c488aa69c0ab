// Transmit audio: the microphone, with gain and clipping, to the radio's USB output or as 16-bit
// blocks for the network audio stream.

#include "PulseServer.h"
#include "SignalMeasure.h"

#include "audio/TransmitAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

TEST(TransmitAudioSamples, GainClippingAndNonFiniteInputOnBothPaths) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        double gainDB;
        float usb;
        std::int16_t network;
    };
    // The 16-bit path scales by 32767 and drops the fraction: 0.5 gives 16383.5, stored as 16383.
    // Clipping comes first, so full scale is symmetric and -32768 is not expected even for -2.0.
    // At 6 dB the gain is about 1.995, which takes 0.6 to 1.197 and so to the limit. NaN and both
    // infinities become silence, not full scale.
    const Case cases[] = {
        {0.5f, 0, 0.5f, 16383},    {0.6f, 6, 1.0f, 32767},    {-0.6f, 6, -1.0f, -32767},
        {-1.0f, 0, -1.0f, -32767}, {-2.0f, 0, -1.0f, -32767}, {1.0f, 0, 1.0f, 32767},
        {nan, 0, 0.0f, 0},         {inf, 0, 0.0f, 0},         {-inf, 0, 0.0f, 0},
        {0.5f, -120, 5e-7f, 0},
    };
    for (const auto &c : cases) {
        float gain = TransmitAudio::linearGain(c.gainDB);
        // The tolerance lies below the smallest expected value, 5e-7, so a -120 dB gain that came
        // out as plain zero would fail.
        EXPECT_NEAR(TransmitAudio::toUSBSample(c.x, gain), c.usb, 1e-7) << c.x << " " << c.gainDB;
        EXPECT_EQ(TransmitAudio::toPCM16Sample(c.x, gain), c.network) << c.x << " " << c.gainDB;
    }
}

// Plays a tone into the virtual microphone while `audio` runs.
void speakIntoTheMicrophone(double amplitude) {
    // Returns only after the tone has drained, so a caller may stop the audio straight afterwards.
    play("mic", sine(500, amplitude, 1.0));
}

TEST(TransmitAudio, USBOutputCarriesTheMicrophoneWithGainAndClipping) {
    struct Case {
        double amplitude;
        double gainDB;
        double expectedPeak;
    };
    // The first case stays below full scale, peaking near 0.499; the second would reach about 1.99
    // and must be held at 1.0.
    for (auto c : {Case{0.25, 6, 0.25 * std::pow(10, 6 / 20.0)}, Case{0.5, 12, 1.0}}) {
        auto audio =
            TransmitAudio::create("microphone", TransmitAudio::UsbOutput{"radio"}, c.gainDB);
        ASSERT_TRUE(audio) << audio.error().description();
        // Recording begins before the tone, and its extra 0.5 s leaves room for the delay through
        // the microphone and the radio sink.
        auto recording = startRecording("radio.monitor", 1.5);
        speakIntoTheMicrophone(c.amplitude);
        auto heard = recording.get().samples;
        audio.value()->stop();

        std::span<const float> samples(heard);
        auto first = onset(samples);
        ASSERT_TRUE(first) << c.gainDB;
        // Skips 50 ms after the onset and ends 0.75 s into the 1 s tone, clear of both edges.
        auto tone = samples.subspan(*first + 2'400, 33'600); // 0.7 s inside the tone
        // Symmetric clipping leaves the zero crossings in place, so the clipped case must still
        // read 500 Hz.
        EXPECT_NEAR(frequency(tone), 500.0, 0.5) << c.gainDB;
        EXPECT_NEAR(peak(tone), c.expectedPeak, 0.005) << c.gainDB;
    }
}

TEST(TransmitAudio, NetworkGetsWhole20msBlocksOf16BitPCMWithTheGain) {
    std::mutex mutex;
    std::vector<std::size_t> sizes;
    std::vector<float> decoded;
    auto send = [&](std::span<const std::uint8_t> bytes) {
        std::lock_guard guard(mutex);
        sizes.push_back(bytes.size());
        // Low byte first.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            decoded.push_back(std::int16_t(bytes[i] | bytes[i + 1] << 8) / 32768.0f);
    };
    auto audio = TransmitAudio::create("microphone", TransmitAudio::Network{send}, 6);
    ASSERT_TRUE(audio) << audio.error().description();
    speakIntoTheMicrophone(0.25);
    audio.value()->stop();

    std::lock_guard guard(mutex);
    ASSERT_FALSE(sizes.empty());
    // 20 ms at 48 kHz is 960 samples of two bytes each.
    for (auto size : sizes)
        ASSERT_EQ(size, 1'920u);
    std::span<const float> samples(decoded);
    auto first = onset(samples);
    ASSERT_TRUE(first);
    auto tone = samples.subspan(*first + 2'400, 33'600);
    EXPECT_NEAR(frequency(tone), 500.0, 0.5);
    // About -15.05 dBFS in, so -9.05 dBFS is expected.
    EXPECT_NEAR(dBFS(steadyRMS(tone)), dBFS(0.25 / std::sqrt(2.0)) + 6, 0.1);
}

TEST(TransmitAudio, MicrophoneFailureLeavesNoPlaybackRunning) {
    auto audio = TransmitAudio::create("unplugged", TransmitAudio::UsbOutput{"radio"}, 0);
    ASSERT_FALSE(audio);
    EXPECT_EQ(audio.error().description(),
              "Couldn't select the input device (error -5: No such entity).");
    // `pactl` here also returns its error output, so an empty string means the listing worked and
    // found no stream.
    EXPECT_EQ(pactl("list short sink-inputs"), "");
}

TEST(TransmitAudio, FailsWhenTheServerIsGone) {
    // Only the address in PULSE_SERVER changes; the test server keeps running and is reachable
    // again when this goes out of scope.
    ServerStopped stopped;
    for (TransmitAudio::Destination destination :
         {TransmitAudio::Destination{TransmitAudio::UsbOutput{"radio"}},
          TransmitAudio::Destination{TransmitAudio::Network{[](auto) {}}}}) {
        auto audio = TransmitAudio::create("microphone", destination, 0);
        ASSERT_FALSE(audio);
        EXPECT_TRUE(audio.error().isNotResponding());
    }
}

} // namespace
} // namespace orvane
