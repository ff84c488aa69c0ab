// Receive audio end to end on loopback: the simulator's LAN side with a steady tone on its
// receive audio, over its link with delay, jitter and loss, into our network transport, the
// ring buffer and the player, recorded at the speaker of a private PulseAudio server.

#include "NetworkAudioPath.h"
#include "PulseServer.h"
#include "SignalMeasure.h"

#include "support/EventLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <future>

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

// Runs of at least 2 ms at or below 0.01 inside the steady tone.
int quietRuns(std::span<const float> samples) {
    int runs = 0;
    std::size_t run = 0;
    for (float sample : samples) {
        if (std::fabs(sample) <= 0.01f) {
            ++run;
            continue;
        }
        runs += run >= audioSamplesIn(2) ? 1 : 0;
        run = 0;
    }
    return runs;
}

struct LossyPath {
    std::string name;
    NetworkAudioPath::Faults faults;
};

class NetworkAudioEndToEnd : public ::testing::TestWithParam<LossyPath> {};

TEST_P(NetworkAudioEndToEnd, TheToneReachesTheSpeakerWithNoGapBeyondTheFilledPlaces) {
    ToneRadio radio({.hz = 600, .amplitude = 0.5});
    std::string error;
    auto path = NetworkAudioPath::start(radio, GetParam().faults, error);
    ASSERT_TRUE(path) << error;
    // Past the first fill of the reserve.
    ASSERT_TRUE(spinUntil([&] { return !path->buffer().isPriming(); }, 20s));
    spinFor(300ms);

    const auto underrunsBefore = path->buffer().underruns();
    const auto countersBefore = path->transport().audioCounters();
    auto heard = std::async(std::launch::async, [] { return record("speaker.monitor", 8.0); });
    // The simulator lives on this thread: its event loop runs while the speaker is recorded.
    spinUntil([&] { return heard.wait_for(0s) == std::future_status::ready; }, 60s);
    const auto samples = heard.get().samples;
    const auto counters = path->transport().audioCounters();

    const std::span<const float> steady(samples.begin() + 4'800, samples.end());
    EXPECT_NEAR(frequency(steady), 600.0, 2.0);
    // A path that spent the reserve on each loss would run dry at nearly every filled place. A
    // loaded machine may add the odd one: the simulator skips the audio it was too late to send,
    // and the player can miss its turn on the server.
    const auto filled = counters.concealed - countersBefore.concealed;
    const auto underruns = path->buffer().underruns() - underrunsBefore;
    EXPECT_LE(underruns, filled / 4 + 1);
    // A single filled place fades out and the next packet comes straight in, with no run of
    // silence; a burst of them leaves one run, and so does running dry (and the odd turn the
    // player missed on a loaded machine).
    EXPECT_LE(quietRuns(steady), filled + underruns + 1);
    RecordProperty("filled", static_cast<int>(filled));
    RecordProperty("late", static_cast<int>(counters.late - countersBefore.late));
    if (GetParam().faults.loss == 0) {
        EXPECT_EQ(filled, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NetworkAudioEndToEnd,
    ::testing::Values(LossyPath{"Clean", {}},
                      LossyPath{"Loss2PercentJitter15msDelay75ms",
                                {.loss = 0.02, .delayMs = 75, .jitterMs = 15, .seed = 3}}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvane

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
