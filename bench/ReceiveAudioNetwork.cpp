/*
 * Measures tone from a simulated radio, sent over a lossy, delayed network path and recorded at
 * the speaker's monitor. An optional first pass sends short bursts and pairs each burst's start
 * with its onset in the recording to get latency. A second pass sends a steady tone and compares
 * counters from before and after the recording, samples the ring buffer's level and looks for
 * silence in what was heard. Both passes fill one figures object, which the printing code then
 * holds against fixed targets.
 */
#include "ReceiveAudioNetwork.h"

#include "NetworkAudioPath.h"
#include "PulseServer.h"
#include "SignalMeasure.h"
#include "ToneStarts.h"

#include "protocol/AudioFormat.h"
#include "support/EventLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace orvane::bench {

using namespace orvane::testing;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr double rate = audioSampleRate;
constexpr float quiet = 0.01f;
constexpr double period = 0.5; // between tone edges of the latency run
// Leaves 350 ms of silence in each 500 ms period, so every burst has a clear start.
constexpr double burst = 0.15;

// Fills only the edge and latency figures. If the path can't start, they keep their zeros and the
// caller carries on with the steady tone.
void measureLatency(const NetworkPath &path, std::uint64_t seed, NetworkFigures &figures) {
    ToneRadio radio({.hz = 700, .amplitude = 0.5, .periodSeconds = period, .burstSeconds = burst});
    std::string error;
    auto network = NetworkAudioPath::start(
        radio,
        {.loss = path.loss, .delayMs = path.delayMs, .jitterMs = path.jitterMs, .seed = seed},
        error);
    if (!network) {
        std::printf("%s: %s\n", path.name, error.c_str());
        return;
    }
    spinFor(1s);
    // The extra second leaves room for the 100 ms skipped at the start and the last edge's 400 ms
    // window: 20 edges record for 11 s.
    const auto heard = whileEventLoopRuns(
        [&] { return record("speaker.monitor", path.latencyEdges * period + 1.0); });
    const auto heardStarts = toneStarts(heard);
    std::vector<double> latencies;
    for (const auto sent : radio.burstStarts()) {
        // Edges taken in while the speaker was recorded, with time left to hear them.
        if (sent < heard.start + 100ms || figures.edges >= path.latencyEdges)
            continue;
        ++figures.edges;
        for (const auto out : heardStarts) {
            // The window is shorter than the period, so one start can't match two edges: an edge
            // at 0 ms accepts -30 to 400 ms, and the next opens at 470 ms.
            if (out >= sent - 30ms && out < sent + 400ms) {
                latencies.push_back(std::chrono::duration<double, std::milli>(out - sent).count());
                ++figures.edgesHeard;
                break;
            }
        }
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With an even count this is the upper middle value: of four latencies, the third.
        figures.latencyMedianMs = latencies[latencies.size() / 2];
        figures.latencyWorstMs = latencies.back();
    }
}

} // namespace

NetworkFigures measureNetworkPath(const NetworkPath &path) {
    NetworkFigures figures;
    // The latency pass has its own radio and path, both gone when it returns, before the steady
    // ones are made.
    if (path.latencyEdges > 0)
        measureLatency(path, 11, figures);

    ToneRadio radio({.hz = 700, .amplitude = 0.5});
    std::string error;
    auto network = NetworkAudioPath::start(
        radio, {.loss = path.loss, .delayMs = path.delayMs, .jitterMs = path.jitterMs, .seed = 5},
        error);
    if (!network) {
        std::printf("%s: %s\n", path.name, error.c_str());
        return figures;
    }
    spinUntil([&] { return !network->buffer().isPriming(); }, 20s);
    spinFor(500ms);
    auto &buffer = network->buffer();
    // The counters keep running totals, so these baselines keep the start-up out of the figures.
    const auto underrunsBefore = buffer.underruns();
    const auto before = network->transport().audioCounters();

    // Recording gets its own thread because this one must keep the event loop turning.
    auto heard =
        std::async(std::launch::async, [&] { return record("speaker.monitor", path.seconds); });
    // The buffer's level every 2 ms while the simulator runs on this thread.
    std::int64_t lowest = buffer.capacity(), highest = 0;
    double sum = 0;
    long levels = 0;
    std::int64_t filledBefore = before.concealed;
    bool inRun = false;
    while (heard.wait_for(0s) != std::future_status::ready) {
        spinFor(2ms);
        const auto level = buffer.count();
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
        sum += static_cast<double>(level);
        ++levels;
        // Filled places that follow each other within one look count as one run.
        const auto filled = network->transport().audioCounters().concealed;
        // Only a rise after a look without one opens a run: totals of 3, 4, 5, 5, 6 make two runs.
        if (filled > filledBefore && !inRun)
            ++figures.filledRuns;
        inRun = filled > filledBefore;
        filledBefore = filled;
    }
    const auto recording = heard.get();
    const auto after = network->transport().audioCounters();

    // Set only once the recording is in; after an early return the printout says "not run".
    figures.ran = true;
    figures.underruns = buffer.underruns() - underrunsBefore;
    figures.packets = after.delivered - before.delivered;
    figures.filled = after.concealed - before.concealed;
    figures.late = after.late - before.late;
    figures.duplicates = after.duplicates - before.duplicates;
    const auto toMs = [](double samples) { return samples / rate * 1000; };
    figures.levelLowestMs = toMs(static_cast<double>(lowest));
    figures.levelHighestMs = toMs(static_cast<double>(highest));
    figures.levelMeanMs = levels ? toMs(sum / static_cast<double>(levels)) : 0;

    const std::span<const float> samples(recording.samples);
    const auto first = onset(samples, quiet);
    const auto last = offset(samples, quiet);
    std::size_t run = 0;
    // Silence before the first and after the last sound is no gap. If either end is missing, the
    // loop never starts.
    for (std::size_t i = first.value_or(0); first && last && i < *last; ++i) {
        if (std::fabs(samples[i]) <= quiet) {
            ++run;
            continue;
        }
        // The tone's own zero crossings are quiet too, but at amplitude 0.5 they last only about 9
        // µs, far below 2 ms.
        if (run >= audioSamplesIn(2)) {
            ++figures.gaps;
            figures.longestGapMs = std::max(figures.longestGapMs, toMs(static_cast<double>(run)));
        }
        run = 0;
    }
    return figures;
}

void printNetworkFigures(const NetworkPath &path, const NetworkFigures &f) {
    std::printf("Network receive audio, %s: %.0f %% loss, %d ms each way, +-%d ms jitter, %.0f s "
                "of tone\n",
                path.name, path.loss * 100, path.delayMs, path.jitterMs, path.seconds);
    if (!f.ran) {
        std::printf("  not run\n");
        return;
    }
    // An unheard edge misses the target whatever the times. With all heard, a worst of 150 ms over
    // a 40 ms path counts as 110 ms and meets it.
    if (path.latencyEdges > 0)
        std::printf("  radio -> speaker latency of %d edges (%d heard): median %.1f ms, worst "
                    "%.1f ms, less the path's %d ms: %.1f ms  (target <= 120 ms: %s)\n",
                    f.edges, f.edgesHeard, f.latencyMedianMs, f.latencyWorstMs, path.delayMs,
                    f.latencyWorstMs - path.delayMs,
                    f.edgesHeard == f.edges && f.latencyWorstMs - path.delayMs <= 120
                        ? "target met"
                        : "target MISSED");
    // Each filled run excuses one gap, so three runs allow up to three gaps, while a single
    // underrun misses the target.
    std::printf("  ring buffer ran dry %lld times; gaps >= 2 ms at the speaker %d (longest %.1f "
                "ms)  (target: no underrun, no gap beyond the filled runs (%lld): %s)\n",
                static_cast<long long>(f.underruns), f.gaps, f.longestGapMs,
                static_cast<long long>(f.filledRuns),
                f.underruns == 0 && f.gaps <= f.filledRuns ? "target met" : "target MISSED");
    std::printf("  packets played %lld, places filled %lld, late drops %lld, duplicates %lld\n",
                static_cast<long long>(f.packets), static_cast<long long>(f.filled),
                static_cast<long long>(f.late), static_cast<long long>(f.duplicates));
    std::printf("  ring buffer: %.1f ms lowest, %.1f ms mean, %.1f ms highest\n", f.levelLowestMs,
                f.levelMeanMs, f.levelHighestMs);
}

} // namespace orvane::bench
