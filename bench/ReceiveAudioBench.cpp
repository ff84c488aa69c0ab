// The radio's USB receive audio end to end on a private PulseAudio server with null sinks: a
// tone played into the radio sink goes through the capture, the ring buffer and the player to
// the speaker sink. Three figures, each set against the same thing without our code, taken in
// the same run:
// - the latency the path adds: tone edges on the radio sink's monitor against the same edges on
//   the speaker sink's monitor, split at the player's read from the ring buffer, beside the
//   server's own loopback of the same hop;
// - gaps in a steady tone at the speaker, beside gaps already in what reached the radio sink,
//   and the ring buffer's own count of running dry;
// - the CPU time of the path's audio threads (the two threaded main loops) per second of audio,
//   against the ring buffer's own work on a second of audio and a memcpy of it.
// A target missed on a loaded machine is printed, never fatal.

#include "PulseServer.h"
#include "RatioReport.h"
#include "ReceiveAudioNetwork.h"
#include "SignalMeasure.h"
#include "ThreadCpu.h"

#include "audio/AudioOutputPlayer.h"
#include "audio/AudioRingBuffer.h"
#include "audio/PulseConnection.h"
#include "audio/RadioAudioCapture.h"
#include "protocol/AudioFormat.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;
using namespace orvane::bench;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double rate = audioSampleRate;
constexpr float quiet = 0.01f; // at most this, a sample counts as silence
constexpr std::size_t silenceBefore = audioSamplesIn(20); // of it before a tone counts as its start
constexpr std::size_t shortestGap = audioSamplesIn(2);    // of it inside a steady tone is a gap
constexpr double toneHz = 700;
constexpr double toneAmplitude = 0.5;

constexpr double latencyTarget = 120; // ms from the radio sink to the speaker sink

// Edge i of the latency run starts `lead + i * period` seconds into what is played: a burst of
// tone, then silence long enough that no edge is taken for the next one.
constexpr double lead = 0.5;
constexpr double period = 0.5;
constexpr double burst = 0.15;

struct Plan {
    int edges = 10;
    double steadySeconds = 60;
    /// The lossy network path's run: ten minutes in full; in the quick run ten seconds, since a
    /// minute of it would take too much of CI's time.
    double lossySeconds = 600;
};

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// --- the signal

// Where each burst of tone begins. A recording that starts inside a burst does not count it.
std::vector<std::size_t> toneStarts(std::span<const float> samples) {
    std::vector<std::size_t> starts;
    std::size_t quietRun = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= quiet) {
            ++quietRun;
            continue;
        }
        if (quietRun >= silenceBefore)
            starts.push_back(i);
        quietRun = 0;
    }
    return starts;
}

std::vector<Clock::time_point> toneStartTimes(const Recording &recording) {
    std::vector<Clock::time_point> times;
    for (auto start : toneStarts(recording.samples))
        times.push_back(recording.start + seconds(static_cast<double>(start) / rate));
    return times;
}

// The first of `times` within one period of `from`, less a little either side since every time
// here is an estimate; none if that edge was lost.
std::optional<Clock::time_point> firstAfter(const std::vector<Clock::time_point> &times,
                                            Clock::time_point from) {
    for (auto time : times) {
        if (time >= from - 30ms && time < from + seconds(period) - 30ms)
            return time;
    }
    return std::nullopt;
}

struct Gaps {
    int count = 0;
    double longestMs = 0;
    double totalMs = 0;
};

// Runs of quiet samples inside a steady tone (between its first and last loud sample).
Gaps gapsInTone(std::span<const float> samples) {
    Gaps gaps;
    const auto first = onset(samples, quiet);
    const auto last = offset(samples, quiet);
    if (!first || !last)
        return gaps;
    std::size_t run = 0;
    for (std::size_t i = *first; i < *last; ++i) {
        if (std::fabs(samples[i]) <= quiet) {
            ++run;
            continue;
        }
        if (run >= shortestGap) {
            const double ms = static_cast<double>(run) / rate * 1000;
            ++gaps.count;
            gaps.totalMs += ms;
            gaps.longestMs = std::max(gaps.longestMs, ms);
        }
        run = 0;
    }
    return gaps;
}

std::vector<float> burstTrain(int edges) {
    std::vector<float> samples(static_cast<std::size_t>((lead + edges * period) * rate), 0.0f);
    const auto tone = sine(toneHz, toneAmplitude, burst);
    for (int i = 0; i < edges; ++i)
        std::copy(tone.begin(), tone.end(),
                  samples.begin() + static_cast<long>((lead + i * period) * rate));
    return samples;
}

// --- the path under test

// When tone starts leaving the ring buffer: the player's render looks at what each read gave and
// stamps every start of tone, without allocating or waiting on the audio thread.
class ReadTap {
public:
    void look(std::span<const float> samples) {
        for (float sample : samples) {
            if (std::fabs(sample) <= quiet) {
                ++quietRun_;
                continue;
            }
            if (quietRun_ >= silenceBefore) {
                const int n = count_.load(std::memory_order_relaxed);
                if (n < static_cast<int>(times_.size())) {
                    times_[static_cast<std::size_t>(n)] = Clock::now();
                    count_.store(n + 1, std::memory_order_release);
                }
            }
            quietRun_ = 0;
        }
    }

    std::vector<Clock::time_point> times() const {
        const int n = count_.load(std::memory_order_acquire);
        return {times_.begin(), times_.begin() + n};
    }

private:
    std::array<Clock::time_point, 64> times_;
    std::atomic<int> count_{0};
    std::size_t quietRun_ = 0;
};

struct ReceivePath {
    std::unique_ptr<RadioAudioCapture> capture;
    std::unique_ptr<AudioOutputPlayer> player;
    std::shared_ptr<ReadTap> tap = std::make_shared<ReadTap>();
    std::vector<pid_t> captureThreads; // the threaded main loop each of the two started
    std::vector<pid_t> playerThreads;

    std::shared_ptr<AudioRingBuffer> buffer() const { return capture->buffer(); }
};

std::unique_ptr<ReceivePath> startPath() {
    auto path = std::make_unique<ReceivePath>();
    auto capture =
        noteThreads(path->captureThreads, [] { return RadioAudioCapture::create("radio_in"); });
    if (!capture) {
        std::printf("capture: %s\n", capture.error().description().c_str());
        return nullptr;
    }
    path->capture = capture.take();
    auto player = noteThreads(path->playerThreads, [buffer = path->buffer(), tap = path->tap] {
        return AudioOutputPlayer::create("speaker", buffer->sampleRate(),
                                         [buffer, tap](std::span<float> out) {
                                             buffer->read(out);
                                             tap->look(out);
                                         });
    });
    if (!player) {
        std::printf("player: %s\n", player.error().description().c_str());
        return nullptr;
    }
    path->player = player.take();
    return path;
}

// The server's own loopback of the hop our path makes, from the radio's input to a sink that
// nothing else plays on (the microphone feed, unused here, which the server keeps at low
// latency), aiming at 20 ms. Its module index, or -1 if the server offers no loopback.
int startLoopback() {
    try {
        return loadModule("module-loopback source=radio_in sink=mic latency_msec=20 "
                          "source_dont_move=true sink_dont_move=true");
    } catch (const std::exception &error) {
        std::printf("no loopback to compare with: %s\n", error.what());
        return -1;
    }
}

// --- latency

struct Spread {
    double median = 0;
    double worst = 0;
};

Spread spread(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

struct Latency {
    int edges = 0;
    int heard = 0;
    Spread played;   // from play's estimate of the edge entering the radio sink, to the speaker
    Spread direct;   // from the same estimate to the radio sink's monitor: the server alone
    Spread app;      // the radio sink's monitor to the speaker sink's monitor: ours
    Spread toRead;   // of which from the radio sink's monitor to the player's read
    Spread fromRead; // and from the player's read to the speaker sink's monitor
    Spread loopback; // the radio sink's monitor to the loopback's sink's monitor
};

Latency measureLatency(const ReceivePath &path, int edges) {
    const auto train = burstTrain(edges);
    const double length = static_cast<double>(train.size()) / rate + 1.0;
    // Null sinks hand each sample to their monitor as they mix it, so the monitors show when an
    // edge enters the radio sink and when it reaches the speaker sink, on one clock. play's own
    // estimate is when the sink will have played it: a null sink mixes up to one block (10 ms
    // here) ahead of that, so the server alone comes out slightly below zero.
    auto speaker =
        std::async(std::launch::async, [&] { return record("speaker.monitor", length); });
    auto radio = std::async(std::launch::async, [&] { return record("radio.monitor", length); });
    auto loopback = std::async(std::launch::async, [&] { return record("mic.monitor", length); });
    const auto played = play("radio", train);
    const auto atSpeaker = toneStartTimes(speaker.get());
    const auto atRadio = toneStartTimes(radio.get());
    const auto atLoopback = toneStartTimes(loopback.get());
    const auto reads = path.tap->times();

    Latency latency;
    latency.edges = edges;
    std::vector<double> fromPlay, alone, app, toRead, fromRead, looped;
    for (auto start : toneStarts(train)) {
        const auto sent = played + seconds(static_cast<double>(start) / rate);
        const auto in = firstAfter(atRadio, sent);
        const auto out = firstAfter(atSpeaker, sent);
        if (!in || !out)
            continue;
        ++latency.heard;
        fromPlay.push_back(milliseconds(*out - sent));
        alone.push_back(milliseconds(*in - sent));
        app.push_back(milliseconds(*out - *in));
        if (const auto read = firstAfter(reads, *in)) {
            toRead.push_back(milliseconds(*read - *in));
            fromRead.push_back(milliseconds(*out - *read));
        }
        if (const auto there = firstAfter(atLoopback, *in))
            looped.push_back(milliseconds(*there - *in));
    }
    latency.played = spread(fromPlay);
    latency.direct = spread(alone);
    latency.app = spread(app);
    latency.toRead = spread(toRead);
    latency.fromRead = spread(fromRead);
    latency.loopback = spread(looped);
    return latency;
}

// --- steady tone

// What the server reports for one of our streams, summed over samples: audio waiting in the
// stream's buffer on the server, and in the device behind it.
struct StreamLatency {
    double bufferMs = 0;
    double deviceMs = 0;
    int samples = 0;

    void add(pa_usec_t buffer, pa_usec_t device) {
        bufferMs += static_cast<double>(buffer) / 1000;
        deviceMs += static_cast<double>(device) / 1000;
        ++samples;
    }
    StreamLatency mean() const {
        if (samples == 0)
            return {};
        return {bufferMs / samples, deviceMs / samples, samples};
    }
};

struct ServerView {
    StreamLatency capture;
    StreamLatency playback;
};

void sampleServer(PulseConnection &pulse, ServerView &view) {
    PulseConnection::Lock lock(pulse);
    pulse.await(pa_context_get_source_output_info_list(
        pulse.context(),
        [](pa_context *, const pa_source_output_info *info, int eol, void *self) {
            if (eol == 0 && info && std::strcmp(info->name, "Orvane capture") == 0)
                static_cast<ServerView *>(self)->capture.add(info->buffer_usec, info->source_usec);
        },
        &view));
    pulse.await(pa_context_get_sink_input_info_list(
        pulse.context(),
        [](pa_context *, const pa_sink_input_info *info, int eol, void *self) {
            if (eol == 0 && info && std::strcmp(info->name, "Orvane playback") == 0)
                static_cast<ServerView *>(self)->playback.add(info->buffer_usec, info->sink_usec);
        },
        &view));
}

struct Steady {
    double seconds = 0;
    Gaps atSpeaker;
    Gaps atRadio;
    std::int64_t underruns = 0;
    double captureNanosecondsPerSecond = 0;
    double playerNanosecondsPerSecond = 0;
    double levelLowestMs = 0;
    double levelMeanMs = 0;
    double levelHighestMs = 0;
    ServerView server;
};

Steady measureSteady(const ReceivePath &path, PulseConnection &pulse, double duration) {
    const auto tone = sine(toneHz, toneAmplitude, duration);
    const double length = duration + 1.0;
    auto buffer = path.buffer();
    const auto underrunsBefore = buffer->underruns();
    const auto captureBefore = cpuNanoseconds(path.captureThreads);
    const auto playerBefore = cpuNanoseconds(path.playerThreads);
    const auto startedAt = Clock::now();

    auto speaker =
        std::async(std::launch::async, [&] { return record("speaker.monitor", length); });
    auto radio = std::async(std::launch::async, [&] { return record("radio.monitor", length); });
    auto played = std::async(std::launch::async, [&] { return play("radio", tone); });

    // While it plays: the ring buffer's level every 2 ms, the server's view every 100 ms.
    Steady steady;
    std::int64_t lowest = buffer->capacity();
    std::int64_t highest = 0;
    double sum = 0;
    long levels = 0;
    auto nextServerSample = Clock::now();
    while (played.wait_for(2ms) != std::future_status::ready) {
        const auto level = buffer->count();
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
        sum += static_cast<double>(level);
        ++levels;
        if (Clock::now() >= nextServerSample) {
            sampleServer(pulse, steady.server);
            nextServerSample += 100ms;
        }
    }
    played.get();
    const auto out = speaker.get();
    const auto in = radio.get();
    // The path works the same on silence as on tone, so all of the run counts as audio.
    const double elapsed = std::chrono::duration<double>(Clock::now() - startedAt).count();

    steady.seconds = duration;
    steady.captureNanosecondsPerSecond =
        static_cast<double>(cpuNanoseconds(path.captureThreads) - captureBefore) / elapsed;
    steady.playerNanosecondsPerSecond =
        static_cast<double>(cpuNanoseconds(path.playerThreads) - playerBefore) / elapsed;
    steady.underruns = buffer->underruns() - underrunsBefore;
    steady.atSpeaker = gapsInTone(out.samples);
    steady.atRadio = gapsInTone(in.samples);
    const auto toMs = [](double samples) { return samples / rate * 1000; };
    steady.levelLowestMs = toMs(static_cast<double>(lowest));
    steady.levelHighestMs = toMs(static_cast<double>(highest));
    steady.levelMeanMs = levels ? toMs(sum / static_cast<double>(levels)) : 0;
    steady.server.capture = steady.server.capture.mean();
    steady.server.playback = steady.server.playback.mean();
    return steady;
}

// --- printing

const char *verdict(bool met) {
    return met ? "target met" : "target MISSED";
}

void printLatency(const Latency &latency) {
    std::printf("Latency of %d tone edges (%d heard), median and worst:\n", latency.edges,
                latency.heard);
    std::printf("  play into the radio sink -> speaker sink, through our path %6.1f %6.1f ms\n",
                latency.played.median, latency.played.worst);
    std::printf("  play into the radio sink -> its monitor, the server alone  %6.1f %6.1f ms\n",
                latency.direct.median, latency.direct.worst);
    std::printf("  ours minus server: radio sink -> speaker sink             %6.1f %6.1f ms  "
                "(target <= %.0f ms: %s)\n",
                latency.app.median, latency.app.worst, latencyTarget,
                verdict(latency.heard == latency.edges && latency.app.worst <= latencyTarget));
    std::printf("    capture and ring buffer, up to the player's read         %6.1f %6.1f ms\n",
                latency.toRead.median, latency.toRead.worst);
    std::printf("    the player's queue, from its read                        %6.1f %6.1f ms\n",
                latency.fromRead.median, latency.fromRead.worst);
    std::printf("  the same hop by the server's loopback module (20 ms)       %6.1f %6.1f ms\n",
                latency.loopback.median, latency.loopback.worst);
}

void printSteady(const Steady &steady) {
    std::printf("Steady %.0f s tone into the radio sink:\n", steady.seconds);
    std::printf("  gaps >= 2 ms at the speaker: %d (longest %.1f ms, %.1f ms in all); ring buffer "
                "ran dry %lld times  (target none: %s)\n",
                steady.atSpeaker.count, steady.atSpeaker.longestMs, steady.atSpeaker.totalMs,
                static_cast<long long>(steady.underruns),
                verdict(steady.atSpeaker.count == 0 && steady.underruns == 0));
    std::printf("  gaps already in what reached the radio sink: %d (%.1f ms in all)\n",
                steady.atRadio.count, steady.atRadio.totalMs);
    std::printf("  CPU time per second of audio: capture's loop %.0f us, player's loop %.0f us\n",
                steady.captureNanosecondsPerSecond / 1000,
                steady.playerNanosecondsPerSecond / 1000);
    std::printf("  capture: %.0f ms blocks; the server held %.1f ms for it, its source %.1f ms\n",
                RadioAudioCapture::bufferDuration * 1000, steady.server.capture.bufferMs,
                steady.server.capture.deviceMs);
    std::printf("  ring buffer: %.1f ms lowest (just before a block), %.1f ms mean, %.1f ms "
                "highest\n",
                steady.levelLowestMs, steady.levelMeanMs, steady.levelHighestMs);
    std::printf("  player: asks for %.0f ms; %.1f ms in its buffer on the server, %.1f ms in the "
                "sink\n",
                AudioOutputPlayer::targetLatency * 1000, steady.server.playback.bufferMs,
                steady.server.playback.deviceMs);
}

// --- what the CPU time is set against

// One second of receive audio through the ring buffer as capture and player use it: 50 ms
// blocks in, each followed by five 10 ms reads.
void ringBufferSecond(benchmark::State &state) {
    AudioRingBuffer buffer(rate);
    const std::vector<float> block(audioSamplesIn(50), 0.25f);
    std::vector<float> out(audioSamplesIn(10));
    buffer.write(std::vector<float>(static_cast<std::size_t>(buffer.prefill()), 0.1f));
    for (auto _ : state) {
        for (int write = 0; write < 20; ++write) {
            buffer.write(block);
            for (int read = 0; read < 5; ++read)
                buffer.read(out);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
}

void copySecond(benchmark::State &state) {
    const std::vector<float> in(audioSampleRate, 0.25f);
    std::vector<float> out(audioSampleRate);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(ringBufferSecond);
BENCHMARK(copySecond);

// A figure measured before the benchmarks run, reported among them as manual time so that its
// ratios print with the rest; once, as repeating it would tell nothing. A figure that could not
// be measured is left out ("not run").
void reportFigure(const char *name, double secondsPerIteration, benchmark::TimeUnit unit) {
    if (!(secondsPerIteration > 0))
        return;
    benchmark::RegisterBenchmark(name,
                                 [secondsPerIteration](benchmark::State &state) {
                                     for (auto _ : state)
                                         state.SetIterationTime(secondsPerIteration);
                                 })
        ->UseManualTime()
        ->Repetitions(1)
        ->Unit(unit);
}

// The private server, torn down on every way out: its readers' threads must be joined.
class ServerForRun {
public:
    ServerForRun() { server_.SetUp(); }
    ~ServerForRun() { server_.TearDown(); }
    ServerForRun(const ServerForRun &) = delete;
    ServerForRun &operator=(const ServerForRun &) = delete;

    bool isUp() const { return !::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed(); }

private:
    PulseServer server_;
};

bool measure(const Plan &plan, Latency &latency, Steady &steady,
             std::vector<bench::NetworkFigures> &network) {
    ServerForRun server;
    if (!server.isUp())
        return false;
    try {
        auto pulse = PulseConnection::connect("Orvane bench");
        if (!pulse) {
            std::printf("%s\n", pulse.error().description().c_str());
            return false;
        }
        const int loopback = startLoopback();
        auto path = startPath();
        if (!path)
            return false;
        std::this_thread::sleep_for(1s); // past the first reserve, into steady playback
        latency = measureLatency(*path, plan.edges);
        printLatency(latency);
        if (loopback >= 0)
            unloadModule(loopback);
        steady = measureSteady(*path, *pulse.value(), plan.steadySeconds);
        printSteady(steady);
        path.reset();

        // The network path: a clean LAN, and a lossy, jittery path as over a VPN.
        const bench::NetworkPath paths[] = {
            {"clean", 0, 0, 0, plan.steadySeconds, plan.edges},
            {"lossy", 0.02, 75, 15, plan.lossySeconds, plan.edges},
        };
        for (const auto &networkPath : paths) {
            network.push_back(bench::measureNetworkPath(networkPath));
            bench::printNetworkFigures(networkPath, network.back());
        }
    } catch (const std::exception &error) {
        std::printf("the audio server failed: %s\n", error.what());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // `scripts/bench --quick` asks every program for a short run with a small
    // --benchmark_min_time; here that also shortens the runs on the server. So does --quick.
    Plan plan;
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--quick" || argument.starts_with("--benchmark_min_time"))
            plan = {5, 8, 10};
        if (argument != "--quick")
            arguments.push_back(argv[i]);
    }

    // The simulator's LAN side of the network path needs an application for its sockets.
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    Latency latency;
    Steady steady;
    std::vector<bench::NetworkFigures> network;
    if (!measure(plan, latency, steady, network))
        return 1;
    std::printf("\n");

    reportFigure("receiveLatency", latency.app.median / 1000, benchmark::kMillisecond);
    reportFigure("loopback", latency.loopback.median / 1000, benchmark::kMillisecond);
    if (network.size() == 2) {
        reportFigure("networkCleanLatency", network[0].latencyMedianMs / 1000,
                     benchmark::kMillisecond);
        reportFigure("networkLossyLatency", network[1].latencyMedianMs / 1000,
                     benchmark::kMillisecond);
    }
    reportFigure("audioThreadsCPU",
                 (steady.captureNanosecondsPerSecond + steady.playerNanosecondsPerSecond) / 1e9,
                 benchmark::kMicrosecond);
    int count = static_cast<int>(arguments.size());
    return bench::runWithRatios(
        count, arguments.data(),
        {{"receiveLatency/repeats:1/manual_time", "loopback/repeats:1/manual_time", 1.0, {}},
         {"networkCleanLatency/repeats:1/manual_time", "loopback/repeats:1/manual_time", 1.0, {}},
         {"networkLossyLatency/repeats:1/manual_time",
          "networkCleanLatency/repeats:1/manual_time",
          1.0,
          {}},
         {"audioThreadsCPU/repeats:1/manual_time", "ringBufferSecond", 1.0, {}},
         {"audioThreadsCPU/repeats:1/manual_time", "copySecond", 1.0, {}},
         {"ringBufferSecond", "copySecond", 1.0, {}}});
}
