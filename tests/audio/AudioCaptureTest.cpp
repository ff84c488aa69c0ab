// Capture from the radio's USB audio input and the microphone, and the whole USB receive path:
// a tone played into the radio sink comes out of the speaker through capture, ring buffer and
// player.

#include "PulseServer.h"
#include "SignalMeasure.h"

#include "audio/AudioOutputPlayer.h"
#include "audio/AudioQueueInput.h"
#include "audio/RadioAudioCapture.h"
#include "protocol/AudioFormat.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

// What an input delivered, gathered from the audio thread.
struct Captured {
    // Guards both vectors: the handler appends on the audio thread while the test thread polls, so
    // code that reads them directly takes this lock first.
    std::mutex mutex;
    std::vector<float> samples;
    std::vector<std::size_t> blockSizes;

    // The handler holds a bare pointer to this object, so a Captured has to outlive the input it
    // is given to. The tests declare it before the input for that reason.
    AudioQueueInput::OnSamples handler() {
        return [this](std::span<const float> block) {
            std::lock_guard guard(mutex);
            samples.insert(samples.end(), block.begin(), block.end());
            blockSizes.push_back(block.size());
        };
    }
    // Takes the mutex itself, and std::mutex is not recursive, so calling this with the lock
    // already held would deadlock.
    std::size_t count() {
        std::lock_guard guard(mutex);
        return samples.size();
    }
};

TEST(AudioQueueInput, BlocksHoldTheRequestedDuration) {
    // Frames are duration times the 48 kHz rate: 0.05 x 48 000 = 2 400, each a 4-byte float.
    EXPECT_EQ(AudioQueueInput::blockFrames(0.05), 2'400u); // 9 600 bytes
    EXPECT_EQ(AudioQueueInput::blockFrames(0.02), 960u);
}

TEST(AudioQueueInput, CapturesTheChosenDeviceOrTheDefaultInputInWholeBlocks) {
    struct Case {
        const char *uid;
        const char *playInto;
        double bufferDuration;
    };
    // Each case plays into the sink that feeds the input under test. The two durations make the
    // block check below cover both 2 400 and 960 frames.
    for (auto c : {Case{"radio_in", "radio", 0.05}, Case{"", "mic", 0.02}}) {
        Captured captured;
        auto input = AudioQueueInput::create(c.uid, c.bufferDuration, captured.handler());
        ASSERT_TRUE(input) << input.error().description();
        play(c.playInto, sine(400, 0.5, 1.0));
        // The capture runs behind the playback by its latency, more on a busy machine.
        EXPECT_TRUE(spinUntil([&] {
            // Held for the whole predicate, because onset() walks the vector and an append from
            // the audio thread could reallocate it.
            std::lock_guard guard(captured.mutex);
            auto first = onset(captured.samples);
            // One second of samples past the onset is the full length of the tone, so the wait
            // ends only when its last part has arrived too.
            return first && captured.samples.size() >= *first + audioSampleRate;
        })) << c.uid
            << ": the whole tone was never captured";
        input.value()->stop();

        std::lock_guard guard(captured.mutex);
        std::span<const float> heard(captured.samples);
        auto first = onset(heard);
        ASSERT_TRUE(first) << c.uid;
        // Skips 50 ms after the onset and ends at 0.85 s, clear of both edges of the one-second
        // tone.
        auto tone = heard.subspan(*first + 2'400, 38'400); // 0.8 s inside the tone
        EXPECT_NEAR(frequency(tone), 400.0, 0.5) << c.uid;
        // A sine's RMS is its amplitude over the square root of two, here 0.354. The 0.1 dB
        // allowed is a little over 1 %, so even a small unwanted gain in the path fails.
        EXPECT_NEAR(dBFS(steadyRMS(tone)), dBFS(0.5 / std::sqrt(2.0)), 0.1) << c.uid;
        // The last block before stop() counts as well: a partly filled one must not be handed
        // over.
        for (auto size : captured.blockSizes)
            ASSERT_EQ(size, AudioQueueInput::blockFrames(c.bufferDuration)) << c.uid;
    }
}

TEST(AudioQueueInput, StopEndsDeliveryAndIsHarmlessTwice) {
    Captured captured;
    auto input = AudioQueueInput::create("radio_in", 0.02, captured.handler());
    ASSERT_TRUE(input);
    // Waits for a first block, so that stop() is tried on an input that is really delivering.
    ASSERT_TRUE(spinUntil([&] { return captured.count() > 0; }));
    input.value()->stop();
    // Read after stop() has returned, so blocks delivered while it was stopping are allowed and
    // later ones are not.
    auto stoppedAt = captured.count();
    EXPECT_FALSE(input.value()->isRunning());
    input.value()->stop();
    record("radio.monitor", 0.1); // time for any stray callback to show
    EXPECT_EQ(captured.count(), stoppedAt);
    input.value().reset(); // releasing a stopped input is harmless too
}

TEST(AudioQueueInput, FailsWithTheStageAndTheServersError) {
    Captured captured;
    // The server is running here, so the failure belongs to the device alone. The next half has to
    // come second, as it takes the server away.
    auto unknown = AudioQueueInput::create("unplugged", 0.05, captured.handler());
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().description(),
              "Couldn't select the input device (error -5: No such entity).");
    EXPECT_FALSE(unknown.error().isNotResponding());

    ServerStopped stopped;
    auto noServer = AudioQueueInput::create("radio_in", 0.05, captured.handler());
    ASSERT_FALSE(noServer);
    EXPECT_EQ(noServer.error().description(),
              "Couldn't connect to the audio system (error -6: Connection refused).");
    EXPECT_TRUE(noServer.error().isNotResponding());
}

TEST(AudioQueueInput, ReportsOnceThatItsUnpluggedDeviceEndedTheCapture) {
    // A source of its own on top of the radio's monitor, so that unloading it ends this capture
    // and leaves radio_in in place for other tests.
    int module = loadModule("module-remap-source source_name=usb2_in master=radio.monitor");
    Captured captured;
    FailureLog failures;
    auto input = AudioQueueInput::create("usb2_in", 0.02, captured.handler(), failures.handler());
    ASSERT_TRUE(input);
    ASSERT_TRUE(spinUntil([&] { return captured.count() > 0; }));
    unloadModule(module);
    auto failure = failures.first();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(),
              "Couldn't keep capturing from the input device (error -12: Entity killed).");
    EXPECT_FALSE(failure->isNotResponding());
    // Stopping an input that has already failed must not add a second report, which the count
    // below checks.
    input.value()->stop();
    EXPECT_EQ(failures.count(), 1u);
}

TEST(AudioQueueInput, StoppingIsNotReportedAsAFailure) {
    Captured captured;
    FailureLog failures;
    auto input = AudioQueueInput::create("radio_in", 0.02, captured.handler(), failures.handler());
    ASSERT_TRUE(input);
    input.value()->stop();
    EXPECT_EQ(failures.count(), 0u);
}

TEST(USBReceiveAudio, ToneIntoTheRadioComesOutOfTheSpeaker) {
    auto capture = RadioAudioCapture::create("radio_in");
    ASSERT_TRUE(capture) << capture.error().description();
    // The capture fills this buffer and the player's render callback drains it. The player is
    // opened at the buffer's own rate so that both ends move at the same pace.
    auto buffer = capture.value()->buffer();
    auto player = AudioOutputPlayer::create("speaker", buffer->sampleRate(),
                                            [buffer](std::span<float> out) { buffer->read(out); });
    ASSERT_TRUE(player) << player.error().description();

    // Started before the tone so that its onset is inside the recording. 2.5 s holds the 0.3 s
    // lead, the 1.5 s tone and the longest delay accepted below, 2.1 s together.
    auto recording = startRecording("speaker.monitor", 2.5);
    constexpr double silence = 0.3;
    auto played = play("radio", sine(700, 0.5, 1.5, silence));
    // Waits for the recording to finish; stopping either stream earlier would cut the tone.
    auto heard = recording.get();
    player.value()->stop();
    capture.value()->stop();

    std::span<const float> samples(heard.samples);
    auto first = onset(samples);
    ASSERT_TRUE(first) << "nothing reached the speaker";
    // From 0.1 s to 1.1 s after the onset, well inside the 1.5 s tone.
    auto tone = samples.subspan(*first + 4'800, audioSampleRate); // 1 s inside the tone
    EXPECT_NEAR(frequency(tone), 700.0, 0.5);
    EXPECT_NEAR(dBFS(steadyRMS(tone)), dBFS(0.5 / std::sqrt(2.0)), 0.1);
    // A short spike would hardly move the RMS but shows in the peak.
    EXPECT_NEAR(peak(tone), 0.5, 0.005);

    // The tone itself starts only after the silent lead, so that is added to the time playback
    // began.
    auto toneIn = played + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(silence));
    auto toneOut =
        heard.start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(*first / double(audioSampleRate)));
    auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(toneOut - toneIn);
    std::printf("radio sink to speaker sink: %lld ms\n", static_cast<long long>(delay.count()));
    // Capture block (50 ms) + the buffer's reserve (80 ms) + the player's 20 ms, with room for
    // scheduling; more means audio piles up somewhere.
    EXPECT_LT(delay, 300ms);
    // The nominal sum is 50 + 80 + 20 = 150 ms. A far smaller delay would mean that the reserve
    // was not kept or that the onset was found before the tone.
    EXPECT_GT(delay, 50ms);
}

TEST(USBReceiveAudio, CaptureFailsWithTheInputsError) {
    auto capture = RadioAudioCapture::create("unplugged");
    ASSERT_FALSE(capture);
    // The same text as AudioQueueInput gives for this device: the capture passes its input's error
    // on unchanged.
    EXPECT_EQ(capture.error().description(),
              "Couldn't select the input device (error -5: No such entity).");
}

TEST(USBReceiveAudio, ServerGoingAwayEndsTheStreamsAndANewStartWorksOnceItIsBack) {
    // One log for each stream, since each has to report the loss by itself. They are declared
    // first so that they outlive the streams that call them.
    FailureLog captureFailures, playerFailures;
    auto capture = RadioAudioCapture::create("radio_in", captureFailures.handler());
    ASSERT_TRUE(capture);
    auto buffer = capture.value()->buffer();
    auto player = AudioOutputPlayer::create(
        "speaker", buffer->sampleRate(), [buffer](std::span<float> out) { buffer->read(out); },
        playerFailures.handler());
    ASSERT_TRUE(player);
    PulseServer::instance().stop();
    // Both hear of it as the audio system no longer answering, which Retry Audio is for.
    for (auto *failures : {&captureFailures, &playerFailures}) {
        auto failure = failures->first();
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->isNotResponding()) << failure->description();
    }
    // Both are stopped while the server is still away, so stop() has to cope without an answer
    // from it.
    player.value()->stop();
    capture.value()->stop();

    auto whileAway = RadioAudioCapture::create("radio_in");
    ASSERT_FALSE(whileAway);
    EXPECT_TRUE(whileAway.error().isNotResponding());

    PulseServer::instance().start();
    Captured captured;
    // A new input is opened because the earlier streams ended with the server; its return does not
    // bring them back.
    auto input = AudioQueueInput::create("radio_in", 0.02, captured.handler());
    ASSERT_TRUE(input) << input.error().description();
    EXPECT_TRUE(spinUntil([&] { return captured.count() > 0; }));
}

} // namespace
} // namespace orvane
