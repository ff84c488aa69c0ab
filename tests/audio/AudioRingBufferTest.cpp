/*
 * Checks AudioRingBuffer from one thread by writing numbered samples and comparing what read()
 * returns, so a lost, repeated or misplaced sample shows as a wrong value. The tests move the
 * buffer between two states: priming, when reads give silence and take nothing out, and playing,
 * which begins once the reserve is stored and ends when a read empties the store. Writes past the
 * latency limit drop the oldest audio. ramp() supplies the input and readSamples() collects the
 * output.
 */
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace orvane {
namespace {

// Samples 1, 2, 3, ... so that every value tells where it came from; silence is 0.
std::vector<float> ramp(std::int64_t count, float first = 1.0f) {
    std::vector<float> samples(static_cast<std::size_t>(count));
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

std::vector<float> readSamples(AudioRingBuffer &buffer, std::int64_t n) {
    // -1 is neither silence nor a ramp value, so a place that read() leaves unwritten fails either
    // kind of check.
    std::vector<float> out(static_cast<std::size_t>(n), -1.0f);
    buffer.read(out);
    return out;
}

bool silent(const std::vector<float> &samples) {
    // True for an empty vector too, as when a read asked for no more than was stored and no tail
    // is left to check.
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

// At 48,000 samples a second these are 2 s, 80 ms and 300 ms. Fractions of a sample are dropped: a
// rate of 10 gives a reserve of 0, not 0.8.
TEST(AudioRingBuffer, SizesFollowTheSampleRate) {
    const AudioRingBuffer buffer(audioSampleRate);
    EXPECT_EQ(buffer.capacity(), 96'000);
    EXPECT_EQ(buffer.prefill(), 3'840);
    EXPECT_EQ(buffer.maxLatency(), 14'400);
}

TEST(AudioRingBuffer, PlaybackWaitsForTheReserve) {
    AudioRingBuffer buffer(audioSampleRate);
    EXPECT_TRUE(silent(readSamples(buffer, 512)));
    EXPECT_TRUE(buffer.isPriming());

    buffer.write(ramp(3'839));
    EXPECT_TRUE(silent(readSamples(buffer, 512))) << "one sample short of the reserve";
    // The silent read took nothing out, so one more sample completes the reserve and playback
    // begins at sample 1.
    EXPECT_EQ(buffer.count(), 3'839);

    buffer.write(ramp(1, 3'840.0f));
    EXPECT_EQ(readSamples(buffer, 512), ramp(512));
    EXPECT_FALSE(buffer.isPriming());
    // Once playing, a read below the reserve still plays.
    EXPECT_EQ(readSamples(buffer, 512), ramp(512, 513.0f));
}

TEST(AudioRingBuffer, RunningDryPlaysWhatIsLeftThenPrimesAgain) {
    struct Case {
        const char *name;
        std::int64_t stored;
        std::int64_t asked;
        bool primingAfter;
    };
    // 4,000 is above the reserve of 3,840, so the first read plays at once. Asking for 4,096 gives
    // 4,000 samples and 96 zeros.
    const Case cases[] = {
        {"more asked than stored", 4'000, 4'096, true},
        {"exactly everything stored", 4'000, 4'000, true},
        {"less than stored", 4'000, 3'999, false},
    };
    for (const auto &c : cases) {
        AudioRingBuffer buffer(audioSampleRate);
        buffer.write(ramp(c.stored));
        const auto out = readSamples(buffer, c.asked);
        const auto played = std::min(c.stored, c.asked);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + played), ramp(played)) << c.name;
        EXPECT_TRUE(silent(std::vector<float>(out.begin() + played, out.end()))) << c.name;
        EXPECT_EQ(buffer.isPriming(), c.primingAfter) << c.name;
    }

    // Priming again means silence until the reserve is back.
    AudioRingBuffer buffer(audioSampleRate);
    buffer.write(ramp(4'000));
    readSamples(buffer, 4'096);
    buffer.write(ramp(3'000));
    EXPECT_TRUE(silent(readSamples(buffer, 256)));
    // 3,000 + 840 is exactly the reserve, and the numbering continues so that the stored audio is
    // one ramp.
    buffer.write(ramp(840, 3'001.0f));
    EXPECT_EQ(readSamples(buffer, 256), ramp(256));
}

TEST(AudioRingBuffer, UnderrunsCountEachTimePlaybackRunsDryNotTheSilenceThatFollows) {
    AudioRingBuffer buffer(audioSampleRate);
    readSamples(buffer, 512);
    buffer.write(ramp(3'000));
    readSamples(buffer, 512);
    EXPECT_EQ(buffer.underruns(), 0) << "waiting for the first reserve is no underrun";

    buffer.write(ramp(1'000));
    // Leaves 1,000 of 4,000 samples: below the reserve, but a playing buffer goes on until it is
    // empty.
    readSamples(buffer, 3'000);
    EXPECT_EQ(buffer.underruns(), 0) << "samples are left";
    readSamples(buffer, 1'000);
    EXPECT_EQ(buffer.underruns(), 1) << "drained exactly: the next read waits for the reserve";
    readSamples(buffer, 512);
    buffer.write(ramp(2'000));
    readSamples(buffer, 512);
    EXPECT_EQ(buffer.underruns(), 1) << "silence while priming again is the same underrun";

    buffer.write(ramp(2'000));
    readSamples(buffer, 4'096);
    EXPECT_EQ(buffer.underruns(), 2) << "a read that asks for more than is stored";
}

TEST(AudioRingBuffer, LatencyIsCutBackToTwiceTheReserve) {
    struct Case {
        const char *name;
        std::vector<std::int64_t> blocks;
        std::int64_t left;
    };
    const Case cases[] = {
        {"at the limit nothing is dropped", {14'400}, 14'400},
        {"one past the limit", {14'401}, 7'680},
        {"in small blocks", {7'200, 7'200, 1}, 7'680},
        // Larger than the store: the oldest are overwritten first, then the cut applies.
        {"a block larger than the store", {200'000}, 7'680},
    };
    for (const auto &c : cases) {
        AudioRingBuffer buffer(audioSampleRate);
        std::int64_t written = 0;
        for (const auto block : c.blocks) {
            // Numbering runs on across blocks: with 14,401 written and 7,680 left, the first
            // sample read must be 6,722.
            buffer.write(ramp(block, static_cast<float>(written + 1)));
            written += block;
        }
        ASSERT_EQ(buffer.count(), c.left) << c.name;
        // What is left is the newest audio, in order.
        EXPECT_EQ(readSamples(buffer, c.left),
                  ramp(c.left, static_cast<float>(written - c.left + 1)))
            << c.name;
    }
}

TEST(AudioRingBuffer, WrapsAroundTheEndOfTheStore) {
    // A small rate makes a small store (capacity 20, reserve 0, latency limit 3), so a
    // few blocks cross its end.
    AudioRingBuffer buffer(10);
    ASSERT_EQ(buffer.capacity(), 20);
    float next = 1;
    float expected = 1;
    // 150 samples pass through 20 places, and 3 does not divide 20, so some blocks are split
    // across the end. Each write just meets the latency limit, so nothing is cut.
    for (int round = 0; round < 50; ++round) {
        buffer.write(ramp(3, next));
        next += 3;
        const auto out = readSamples(buffer, 3);
        EXPECT_EQ(out, ramp(3, expected)) << "round " << round;
        expected += 3;
    }
}

TEST(AudioRingBuffer, PCM16IsScaledAndOddBytesIgnored) {
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        std::vector<float> samples;
    };
    const Case cases[] = {
        {"most negative", {0x00, 0x80}, {-1.0f}},
        {"most positive", {0xFF, 0x7F}, {32767.0f / 32768.0f}},
        {"little-endian", {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"odd trailing byte", {0x00, 0x40, 0x00, 0x40, 0x7F}, {0.5f, 0.5f}},
        {"one byte stores nothing", {0x7F}, {}},
    };
    for (const auto &c : cases) {
        AudioRingBuffer buffer(100); // reserve of 8 samples
        buffer.writePCM16(c.bytes);
        ASSERT_EQ(buffer.count(), static_cast<std::int64_t>(c.samples.size())) << c.name;
        // Fills the reserve; with only one or two samples stored, read() would give silence
        // instead of the converted values.
        buffer.write(std::vector<float>(8, 0.25f));
        auto out = readSamples(buffer, static_cast<std::int64_t>(c.samples.size()));
        EXPECT_EQ(out, c.samples) << c.name;
    }

    // A large network burst goes through the same conversion.
    AudioRingBuffer buffer(audioSampleRate);
    // 20,000 bytes make 10,000 samples, below the limit of 14,400, so none are cut.
    buffer.writePCM16(std::vector<std::uint8_t>(2 * 10'000, 0x00));
    EXPECT_EQ(buffer.count(), 10'000);
}

} // namespace
} // namespace orvane
