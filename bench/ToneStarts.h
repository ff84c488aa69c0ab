#pragma once

// Where the tone bursts of a recording begin, and a wait for a recording made off this thread,
// for the benchmarks that time audio from a radio's tone to a speaker.

#include "PulseServer.h"

#include "protocol/AudioFormat.h"
#include "support/EventLoop.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <future>
#include <utility>
#include <vector>

namespace orvane::bench {

/// Runs `work` off this thread while this thread's event loop (the simulator, the client) runs.
template <typename Work> auto whileEventLoopRuns(Work &&work) {
    using namespace std::chrono_literals;
    auto result = std::async(std::launch::async, std::forward<Work>(work));
    while (result.wait_for(0s) != std::future_status::ready)
        testing::spinFor(2ms);
    return result.get();
}

/// The moments a burst begins: a sample above `quiet` after at least 20 ms at or below it.
inline std::vector<std::chrono::steady_clock::time_point>
toneStarts(const testing::Recording &recording, float quiet = 0.01f) {
    std::vector<std::chrono::steady_clock::time_point> starts;
    std::size_t quietRun = 0;
    for (std::size_t i = 0; i < recording.samples.size(); ++i) {
        if (std::fabs(recording.samples[i]) <= quiet) {
            ++quietRun;
            continue;
        }
        if (quietRun >= audioSamplesIn(20))
            starts.push_back(
                recording.start +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(static_cast<double>(i) / audioSampleRate)));
        quietRun = 0;
    }
    return starts;
}

} // namespace orvane::bench
