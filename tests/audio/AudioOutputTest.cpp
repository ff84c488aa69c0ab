// The output player and the test tone, heard on the speaker sink's monitor.

#include "PulseServer.h"
#include "SignalMeasure.h"

#include "audio/AudioOutputPlayer.h"
#include "audio/ToneGenerator.h"
#include "protocol/AudioFormat.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <stop_token>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

TEST(ToneGeneratorSamples, RisesHoldsFallsAndStaysWithinThreeTenths) {
    ToneGenerator tone;
    // The tone is 96 000 samples, 2 s at 48 kHz; the other 4 000 show what follows its end.
    std::vector<float> samples(100'000);
    tone.render(samples);
    std::span<const float> all(samples);
    // One 1 kHz period is 48 samples: the envelope is read as the peak over one period.
    EXPECT_LE(peak(all.subspan(0, 48)), 0.3 * 48 / 480 + 1e-6) << "fades in from silence";
    // Starting at exactly zero avoids a click.
    EXPECT_EQ(samples[0], 0.0f);
    // Half a period around sample 240, which holds one crest. The envelope there runs from 228/480
    // to 252/480, so the peak lies between 0.1425 and 0.1575, inside the 0.009 allowed.
    EXPECT_NEAR(peak(all.subspan(228, 24)), 0.3 * 0.5, 0.3 * 0.03) << "half way at 240";
    EXPECT_NEAR(peak(all.subspan(480, 48)), 0.3, 1e-4) << "full level from 480";
    // The last period mirrors the first: at most 48 of the fade's 480 steps, or 0.03.
    EXPECT_LE(peak(all.subspan(95'952, 48)), 0.3 * 48 / 480 + 1e-6) << "fades out";
    EXPECT_EQ(peak(all.subspan(96'000)), 0.0) << "silent after 2 s";
    EXPECT_LE(peak(all), 0.3f);
    // Ends at sample 95 480, just before the fade out starts at 95 520.
    EXPECT_NEAR(frequency(all.subspan(480, 95'000)), 1000.0, 0.01);
}

TEST(ToneGeneratorSamples, BlockSizeDoesNotChangeTheTone) {
    // Two generators, because each keeps its position in the tone from one render to the next.
    ToneGenerator whole, pieces;
    std::vector<float> a(97'000), b(97'000);
    whole.render(a);
    // 333 divides neither the 48-sample period nor the 480-sample fade, so blocks begin at
    // shifting phases, and both a fade and the tone's end fall inside a block. The last block is
    // only 97 samples, hence the min.
    for (std::size_t at = 0; at < b.size(); at += 333)
        pieces.render(std::span<float>(b).subspan(at, std::min<std::size_t>(333, b.size() - at)));
    // Compared exactly: carrying the state across blocks may not add even a rounding difference.
    EXPECT_EQ(a, b);
}

// 2 s at 0.3 of full scale, less two thirds of each 10 ms linear fade.
constexpr double toneSeconds = 2.0 - 2 * (2.0 / 3) * 0.010;

TEST(TestTone, PlaysTwoSecondsOfOneKilohertzAtThreeTenthsWithSoftEdges) {
    auto recording = startRecording("speaker.monitor", 5.0);
    auto started = std::chrono::steady_clock::now();
    auto error = ToneGenerator::play("speaker");
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(error) << error->description();
    // The call blocks until the tone has played out, so it must take longer than the 2 s of audio.
    EXPECT_GE(took, 2100ms);
    EXPECT_LT(took, ToneGenerator::longestPlay);

    auto samples = recording.get().samples;
    std::span<const float> heard(samples);
    auto first = onset(heard), last = offset(heard);
    ASSERT_TRUE(first && last) << "no tone reached the speaker";
    // The power of a linear fade averages a third of the full level, so each 10 ms fade counts as
    // 3.3 ms. That makes 2 - 0.0133 = 1.987 s.
    EXPECT_NEAR(sineSeconds(heard, 0.3), toneSeconds, 0.02);
    auto steady = heard.subspan(*first + 4'800, 86'400); // the middle 1.8 s
    EXPECT_NEAR(frequency(steady), 1000.0, 0.5);
    EXPECT_NEAR(dBFS(steadyRMS(steady)), dBFS(0.3 / std::sqrt(2.0)), 0.1);
    EXPECT_NEAR(peak(steady), 0.3, 0.003);
    // Soft edges: 5 ms into either end the level is still about half the full level.
    EXPECT_LT(peak(heard.subspan(*first, 240)), 0.2);
    // The fade is near 0.15 here. A tone cut off at full level would show 0.3.
    EXPECT_LT(peak(heard.subspan(*last - 240, 240)), 0.2);
}

TEST(TestTone, AnAudioServerThatStallsDelaysTheEndInsteadOfCuttingTheToneShort) {
    auto recording = startRecording("speaker.monitor", 5.0);
    // Run on another thread because play() blocks, and this one has to freeze the server
    // meanwhile.
    auto playing = std::async(std::launch::async, [] { return ToneGenerator::play("speaker"); });
    // A listed sink input means that the player is connected, so the freeze hits playback and not
    // the connection.
    ASSERT_TRUE(spinUntil([] { return !pactl("list short sink-inputs").empty(); }));
    PulseServer::instance().freezeFor(700ms);
    ASSERT_FALSE(playing.get());

    auto samples = recording.get().samples;
    std::span<const float> heard(samples);
    auto last = offset(heard);
    ASSERT_TRUE(last);
    // Measures how much tone was heard, not the time from onset to offset, which the stall
    // stretches.
    EXPECT_NEAR(sineSeconds(heard, 0.3), toneSeconds, 0.02) << "all of the tone was played";
    EXPECT_LT(peak(heard.subspan(*last - 240, 240)), 0.2) << "it ends on its fade";
}

TEST(TestTone, CancelEndsItEarlyWithoutError) {
    // Declared before the future: the task refers to it, and a future from std::async waits for
    // its task when destroyed.
    std::stop_source cancel;
    // Taken before the task starts, so the time to connect counts against the limit too.
    auto started = std::chrono::steady_clock::now();
    auto playing = std::async(std::launch::async,
                              [&] { return ToneGenerator::play("speaker", cancel.get_token()); });
    // Cancelled once it plays, so that it really ends early rather than never starting.
    ASSERT_TRUE(spinUntil([] { return !pactl("list short sink-inputs").empty(); }));
    cancel.request_stop();
    auto error = playing.get();
    EXPECT_FALSE(error);
    // Left alone it would play for at least shortestPlay.
    EXPECT_LT(std::chrono::steady_clock::now() - started, ToneGenerator::shortestPlay);
    // Checked right after play() returned, so its stream must be gone by then, not some time
    // later.
    EXPECT_EQ(pactl("list short sink-inputs"), "") << "the tone's player still runs";
}

TEST(TestTone, FailsWithTheNotRespondingErrorWhenTheServerIsGone) {
    ServerStopped stopped;
    auto error = ToneGenerator::play("speaker");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isNotResponding());
    EXPECT_EQ(error->description(),
              "Couldn't connect to the audio system (error -6: Connection refused).");
}

// Render of a constant level, for the player's own tests.
struct Constant {
    float value;
    // Fills the whole block with one level, so a different level on the monitor can come only from
    // the player's gain, mute or routing.
    void operator()(std::span<float> samples) const {
        std::fill(samples.begin(), samples.end(), value);
    }
};

TEST(AudioOutputPlayer, PlaysOnTheChosenDeviceOrTheDefaultOne) {
    struct Case {
        const char *uid;
        const char *heardOn;
    };
    // An unknown output falls back to the default one, whereas AudioQueueInput refuses an unknown
    // input with an error.
    for (auto c : {Case{"radio", "radio.monitor"}, Case{"", "speaker.monitor"},
                   Case{"unplugged", "speaker.monitor"}}) {
        auto player = AudioOutputPlayer::create(c.uid, audioSampleRate, Constant{0.25f});
        ASSERT_TRUE(player) << player.error().description();
        EXPECT_NEAR(settledLevel(c.heardOn, 0.25, 1e-3), 0.25, 1e-3) << c.uid;
        // The last two cases share the speaker, where a player still running would add its 0.25 to
        // the next one's.
        player.value()->stop();
    }
}

TEST(AudioOutputPlayer, MuteSilencesAndUnmuteRestores) {
    auto player = AudioOutputPlayer::create("speaker", audioSampleRate, Constant{0.25f});
    ASSERT_TRUE(player);
    auto level = [](double expected) { return settledLevel("speaker.monitor", expected, 1e-3); };
    EXPECT_NEAR(level(0.25), 0.25, 1e-3);
    player.value()->setMuted(true);
    // Exactly zero, with no tolerance: mute must not leave a faint remainder.
    EXPECT_EQ(level(0.0), 0.0);
    player.value()->setMuted(false);
    EXPECT_NEAR(level(0.25), 0.25, 1e-3);
}

TEST(AudioOutputPlayer, GainScalesWhatIsPlayedWithinSilenceAndFullLevel) {
    auto player = AudioOutputPlayer::create("speaker", audioSampleRate, Constant{0.5f});
    ASSERT_TRUE(player);
    struct Case {
        float gain;
        double heard;
    };
    // Gain is held between 0 and 1, so 4 plays as 1 and -1 as 0. NaN fails every comparison and
    // could slip through a simple clamp; it must give silence. The 0.5 after it shows that nothing
    // of the NaN stays behind.
    for (const auto c : {Case{0.25f, 0.125}, Case{0.0f, 0.0}, Case{1.0f, 0.5}, Case{4.0f, 0.5},
                         Case{-1.0f, 0.0}, Case{std::nanf(""), 0.0}, Case{0.5f, 0.25}}) {
        player.value()->setGain(c.gain);
        EXPECT_NEAR(settledLevel("speaker.monitor", c.heard, 1e-3), c.heard, 1e-3) << c.gain;
    }
    // The gain is still 0.5 from the last case, which would be heard as 0.25, so the silence is
    // the mute's doing.
    player.value()->setMuted(true);
    EXPECT_EQ(settledLevel("speaker.monitor", 0.0, 1e-3), 0.0) << "muted whatever the gain";
}

TEST(AudioOutputPlayer, StopEndsPlaybackAndTwiceOrMutedAfterIsHarmless) {
    FailureLog failures;
    auto player =
        AudioOutputPlayer::create("speaker", audioSampleRate, Constant{0.25f}, failures.handler());
    ASSERT_TRUE(player);
    player.value()->stop();
    EXPECT_FALSE(player.value()->isRunning());
    player.value()->stop();
    // The controls may still be used after stop(), for example by a mute that arrives late.
    player.value()->setMuted(true);
    auto heard = record("speaker.monitor", 0.2).samples;
    EXPECT_EQ(peak(heard), 0.0);
    EXPECT_EQ(failures.count(), 0u); // stopping is not a failure
}

TEST(AudioOutputPlayer, RejectsASampleRateTheAudioSystemCannotUse) {
    // Zero, a negative rate and one far too high have to be refused when the player is created,
    // before anything is rendered.
    for (double rate : {0.0, -1.0 * audioSampleRate, 1e9}) {
        auto player = AudioOutputPlayer::create("speaker", rate, Constant{0});
        ASSERT_FALSE(player) << rate;
        EXPECT_EQ(player.error(),
                  AudioError(ReceiveAudioError(ReceiveAudioError::Kind::unusableFormat)));
    }
}

TEST(AudioOutputPlayer, EndsAndSaysSoWhenItsDeviceIsUnplugged) {
    // A sink for this test alone, so that unplugging it leaves the speaker available for the check
    // below.
    int module = loadModule("module-null-sink sink_name=usb2");
    FailureLog failures;
    auto player =
        AudioOutputPlayer::create("usb2", audioSampleRate, Constant{0.25f}, failures.handler());
    ASSERT_TRUE(player);
    unloadModule(module);
    auto failure = failures.first();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(),
              "Couldn't keep playing on the output device (error -12: Entity killed).");
    // Only the device went away while the server still answers, so this must not look like an
    // audio system that is down.
    EXPECT_FALSE(failure->isNotResponding());
    // Not moved to another device: the chosen one went away, so its playback ends.
    auto heard = record("speaker.monitor", 0.3).samples;
    EXPECT_EQ(peak(heard), 0.0);
    player.value()->setMuted(true);
    player.value()->stop();
    // Neither the mute nor the stop after the failure may report it again.
    EXPECT_EQ(failures.count(), 1u);
}

} // namespace
} // namespace orvane
