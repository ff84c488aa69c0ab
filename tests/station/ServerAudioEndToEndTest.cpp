// The station server's audio end to end on a private PulseAudio server: a laptop's transmit
// audio is played on the radio's codec sink, and what the codec's source hears comes back to
// the laptop as receive audio. The private server's codec source is the monitor of its sink,
// so one tone makes the whole round.

#include "ServerRig.h"

#include "PulseServer.h"
#include "SignalMeasure.h"

#include <cmath>
#include <numbers>

namespace orvane::server::testing {
namespace {

class ServerAudioEndToEnd : public ServerEndToEnd {
protected:
    void configure(ServerConfig &config) override {
        ASSERT_FALSE(orvane::testing::PulseServer::instance().address().empty());
        config.audioInput = "radio_in";
        config.audioOutput = "radio";
    }

    /// Sends `seconds` of a tone as the laptop's microphone would, in 10 ms packets, and
    /// returns what the laptop heard meanwhile.
    std::vector<float> transmitTone(Laptop &laptop, double hz, double seconds) {
        std::vector<float> heard;
        const std::size_t perPacket = networkAudioSamplesPerPacket;
        const int packets = static_cast<int>(seconds * 100);
        double phase = 0;
        int sent = 0;
        const auto start = std::chrono::steady_clock::now();
        while (sent < packets) {
            // Paced by the wall clock as a microphone is, however slow this machine's loop:
            // every packet due by now goes out.
            const auto due = std::min<int>(
                packets, static_cast<int>((std::chrono::steady_clock::now() - start) / 10ms) + 1);
            for (; sent < due; ++sent) {
                Bytes pcm(perPacket * 2);
                for (std::size_t i = 0; i < perPacket; ++i) {
                    const auto sample = static_cast<std::int16_t>(0.3 * 32767 * std::sin(phase));
                    phase += 2 * std::numbers::pi * hz / audioSampleRate;
                    pcm[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
                    pcm[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
                }
                laptop.transport->sendAudio(std::move(pcm));
            }
            spinFor(5ms);
            // Read as a speaker would but never down to empty, so that no gap of the buffer's
            // own waiting for its reserve is mistaken for one of the path.
            const auto spare = laptop.heard->count() - laptop.heard->prefill();
            if (spare > 0) {
                std::vector<float> block(static_cast<std::size_t>(spare));
                laptop.heard->read(block);
                heard.insert(heard.end(), block.begin(), block.end());
            }
        }
        return heard;
    }
};

TEST_F(ServerAudioEndToEnd, ATransmittersToneReachesTheCodecAndComesBackAsReceiveAudio) {
    Laptop laptop(port(), "alice", "alice's pass");
    ASSERT_TRUE(laptop.opens());
    const auto heard = transmitTone(laptop, 700, 1.5);
    ASSERT_GT(heard.size(), static_cast<std::size_t>(audioSampleRate / 2));
    const std::span<const float> late(heard.end() - audioSampleRate / 4, heard.end());
    EXPECT_GT(orvane::testing::rms(late), 0.1) << "the tone made the round";
    EXPECT_NEAR(orvane::testing::frequency(late), 700, 5);
}

TEST_F(ServerAudioEndToEnd, AListenersAudioNeverReachesTheCodec) {
    Laptop laptop(port(), "bob", "bob's pass");
    ASSERT_TRUE(laptop.opens());
    const auto heard = transmitTone(laptop, 700, 1.0);
    ASSERT_GT(heard.size(), static_cast<std::size_t>(audioSampleRate / 4));
    EXPECT_LT(orvane::testing::peak(heard), 0.01) << "silence all the way";
}

} // namespace
} // namespace orvane::server::testing
