// A real writer thread and a real reader thread on one buffer: whatever the interleaving, the
// reader sees the writer's samples in order, each at most once, with only silence between.

#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvane {
namespace {

TEST(AudioRingBufferThreads, ReaderSeesTheWritersSamplesInOrder) {
    AudioRingBuffer buffer(audioSampleRate);
    constexpr int packets = 4'000;
    constexpr int packetSize = networkAudioSamplesPerPacket;
    std::atomic<bool> writerDone{false};

    // Values stay below 2^24 so that every one is exact as a float.
    std::thread writer([&] {
        std::vector<float> packet(packetSize);
        float next = 1;
        for (int p = 0; p < packets; ++p) {
            for (auto &sample : packet)
                sample = next++;
            buffer.write(packet);
        }
        writerDone = true;
    });

    std::int64_t heard = 0;
    float last = 0;
    bool ordered = true;
    std::thread reader([&] {
        std::vector<float> block(512);
        // Keep reading until a read after the writer finished brings only silence: then the
        // buffer is empty or waits for a reserve that will never come.
        for (bool drained = false; !drained;) {
            const bool finished = writerDone.load();
            buffer.read(block);
            bool silent = true;
            for (const float sample : block) {
                if (sample == 0.0f)
                    continue;
                silent = false;
                ordered = ordered && sample > last;
                last = sample;
                ++heard;
            }
            drained = finished && silent;
        }
    });
    writer.join();
    reader.join();

    EXPECT_TRUE(ordered);
    EXPECT_GT(heard, 0);
    EXPECT_LE(heard, static_cast<std::int64_t>(packets) * packetSize);
    EXPECT_LE(buffer.count(), buffer.prefill()) << "only a remainder below the reserve may stay";
}

} // namespace
} // namespace orvane
