// Network receive audio as far as it lies in the audio objects: 16-bit packets, arriving in
// real time as the network stream delivers them, go through the ring buffer and the player to
// the speaker; mute silences them and unmute brings them back.

#include "PulseServer.h"
#include "SignalMeasure.h"

#include "audio/AudioOutputPlayer.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

// Sends a 600 Hz tone at half scale as 10 ms packets of 16-bit PCM, paced by the clock, until
// stopped.
class NetworkStream {
public:
    explicit NetworkStream(AudioRingBuffer &buffer)
        : thread_([this, &buffer] {
            auto tone = sine(600, 0.5, 1.0);
            std::vector<std::uint8_t> packet(networkAudioBytesPerPacket);
            auto next = std::chrono::steady_clock::now();
            for (std::size_t at = 0; !stopping_;
                 at = (at + networkAudioSamplesPerPacket) % tone.size()) {
                for (std::size_t i = 0; i < networkAudioSamplesPerPacket; ++i) {
                    auto value = static_cast<std::uint16_t>(std::int16_t(tone[at + i] * 32767));
                    packet[2 * i] = std::uint8_t(value & 0xFF);
                    packet[2 * i + 1] = std::uint8_t(value >> 8);
                }
                buffer.writePCM16(packet);
                next += 10ms;
                std::this_thread::sleep_until(next);
            }
        }) {}
    ~NetworkStream() {
        stopping_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST(NetworkReceiveAudio, PacketsReachTheSpeakerAndMuteSilencesThem) {
    auto buffer = std::make_shared<AudioRingBuffer>(audioSampleRate);
    NetworkStream stream(*buffer);
    auto player = AudioOutputPlayer::create("speaker", buffer->sampleRate(),
                                            [buffer](std::span<float> out) { buffer->read(out); });
    ASSERT_TRUE(player) << player.error().description();

    auto heard = [] {
        auto samples = record("speaker.monitor", 0.5).samples;
        return std::vector<float>(samples.begin() + 4'800, samples.end());
    };
    auto playing = heard();
    EXPECT_NEAR(frequency(playing), 600.0, 1.0);
    EXPECT_NEAR(dBFS(steadyRMS(playing)), dBFS(0.5 / std::sqrt(2.0)), 0.2);

    player.value()->setMuted(true);
    EXPECT_EQ(peak(heard()), 0.0);
    player.value()->setMuted(false);
    auto unmuted = heard();
    EXPECT_NEAR(frequency(unmuted), 600.0, 1.0);
    EXPECT_NEAR(dBFS(steadyRMS(unmuted)), dBFS(0.5 / std::sqrt(2.0)), 0.2);
    player.value()->stop();
}

} // namespace
} // namespace orvane
