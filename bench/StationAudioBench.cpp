// The station server's receive audio and its own cost, on a private PulseAudio server whose
// codec-named sink and source stand for the radio's USB sound device:
// - latency: bursts of tone played into the radio's sink, timed on that sink's monitor (what the
//   codec's source hears) and on the laptop's speaker sink's monitor, both on the audio server's
//   one clock, after the server captured them, sent them over loopback UDP to Orvane's network
//   transport, its ring buffer and its player. Set against the client's own jitter reserve (the
//   ring buffer's prefill), measured in the same run: the difference is what the path adds.
// - cost: the server runs on a thread of its own, so the CPU time of that thread and of the
//   audio threads it started is the server's and nobody else's, with the scope streaming and
//   receive audio flowing to the laptop.
// A target missed on a loaded machine is printed, never fatal.

#include "PasswordHash.h"
#include "StationServer.h"
#include "ThreadCpu.h"
#include "ToneStarts.h"

#include "PulseServer.h"
#include "RadioSimulator.h"
#include "SignalMeasure.h"
#include "audio/AudioOutputPlayer.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "protocol/CIVFrame.h"
#include "runtime/QtClock.h"
#include "support/EventLoop.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <optional>
#include <vector>

#include <time.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using orvane::bench::toneStarts;
using orvane::bench::whileEventLoopRuns;

namespace {

constexpr std::uint8_t address = 0x94;
constexpr int edges = 12;
constexpr double period = 0.5; // between tone edges
constexpr double burst = 0.15;
constexpr float quiet = 0.01f;

double milliseconds(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

/// The station server on a thread of its own, with the threads its audio started.
class StationThread {
public:
    StationThread(const server::ServerConfig &config) {
        anchor_.moveToThread(&thread_);
        thread_.start();
        onThread([&] {
            threadId_ = ::gettid();
            clock_ = std::make_unique<QtClock>();
            server_ = std::make_unique<server::StationServer>(
                config, std::make_unique<SerialTransport>(config.serialPort, 115200), *clock_,
                [](server::LogLevel, const std::string &line) {
                    std::fprintf(stderr, "server: %s\n", line.c_str());
                });
            before_ = bench::threadIds();
            server_->start([this](const std::string &text) {
                const auto after = bench::threadIds();
                std::set_difference(after.begin(), after.end(), before_.begin(), before_.end(),
                                    std::back_inserter(threads_));
                threads_.push_back(threadId_);
                error_ = text;
                started_ = true;
            });
        });
    }
    ~StationThread() {
        onThread([&] {
            server_.reset();
            clock_.reset();
        });
        thread_.quit();
        thread_.wait();
    }

    /// The error text once started, empty on success; nothing while starting.
    std::optional<std::string> startError() const {
        if (!started_)
            return std::nullopt;
        return error_;
    }
    quint16 port() {
        quint16 port = 0;
        onThread([&] { port = server_->port(station::LanPort::control); });
        return port;
    }
    std::int64_t cpuNanoseconds() const { return bench::cpuNanoseconds(threads_); }
    std::size_t threads() const { return threads_.size(); }

private:
    template <typename Work> void onThread(Work &&work) {
        QMetaObject::invokeMethod(&anchor_, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject anchor_;
    pid_t threadId_ = 0;
    std::unique_ptr<QtClock> clock_;
    std::unique_ptr<server::StationServer> server_;
    std::vector<pid_t> before_;
    std::vector<pid_t> threads_;
    std::string error_;
    std::atomic<bool> started_{false};
};

struct Spread {
    double median = 0, worst = 0;
    std::size_t count = 0;
};

Spread spread(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back(), values.size()};
}

const char *verdict(bool met) {
    return met ? "met" : "MISSED";
}

int run() {
    sim::SimulatorOptions options;
    options.lan = false;
    options.radio.model = RadioModel::ic7300;
    sim::RadioSimulator simulator(options);
    if (simulator.start())
        return 1;

    server::ServerConfig config;
    config.listenAddress = "127.0.0.1";
    config.controlPort = config.civPort = config.audioPort = 0;
    config.serialPort = simulator.serialPath().toStdString();
    config.audioInput = "radio_in";
    config.audioOutput = "radio";
    config.users = {{"bench", server::PasswordHash::make("bench pass", 1000), false}};
    StationThread station(config);
    if (!spinUntil([&] { return station.startError().has_value(); }, 10s) ||
        !station.startError()->empty()) {
        std::fprintf(stderr, "the server did not start: %s\n",
                     station.startError().value_or("").c_str());
        return 1;
    }

    auto heard = std::make_shared<AudioRingBuffer>(audioSampleRate);
    IcomNetworkTransport::Config client;
    client.host = "127.0.0.1";
    client.port = station.port();
    client.username = "bench";
    client.password = "bench pass";
    client.audioSink = heard;
    IcomNetworkTransport transport(std::move(client));
    std::optional<OpenResult> opened;
    transport.open([&](OpenResult result) { opened = result; });
    if (!spinUntil([&] { return opened.has_value(); }, 15s) || !opened->isOpened()) {
        std::fprintf(stderr, "the transport did not connect\n");
        return 1;
    }
    auto player = AudioOutputPlayer::create("speaker", audioSampleRate,
                                            [heard](std::span<float> out) { heard->read(out); });
    if (!player) {
        std::fprintf(stderr, "player: %s\n", player.error().description().c_str());
        return 1;
    }
    spinUntil([&] { return !heard->isPriming(); }, 10s);
    spinFor(1s); // past the first reserve, into steady playback

    // Latency of tone edges from the codec to the speaker.
    std::vector<float> train;
    for (int i = 0; i < edges; ++i) {
        const auto one = sine(700, 0.5, burst, period - burst);
        train.insert(train.end(), one.begin(), one.end());
    }
    const double length = edges * period + 1.0;
    auto atCodec = std::async(std::launch::async, [&] { return record("radio.monitor", length); });
    auto atSpeaker =
        std::async(std::launch::async, [&] { return record("speaker.monitor", length); });
    whileEventLoopRuns([&] { return play("radio", train); });
    const auto codecRecording = whileEventLoopRuns([&] { return atCodec.get(); });
    const auto speakerRecording = whileEventLoopRuns([&] { return atSpeaker.get(); });
    const auto in = toneStarts(codecRecording);
    const auto out = toneStarts(speakerRecording);
    std::vector<double> latencies;
    for (const auto sent : in) {
        for (const auto arrived : out) {
            if (arrived >= sent && arrived < sent + SteadyClock::duration(400ms)) {
                latencies.push_back(milliseconds(arrived - sent));
                break;
            }
        }
    }
    const auto latency = spread(latencies);
    const double reserveMs = static_cast<double>(heard->prefill()) / audioSampleRate * 1000.0;

    // The server's cost with the scope streaming and a steady tone flowing to the laptop,
    // whose speaker is listened to for gaps meanwhile: a reserve too short for the packet
    // timer's wobble shows as silences inside the tone.
    transport.send(encodeFrame(address, 0x27, Bytes{0x10, 0x01}));
    transport.send(encodeFrame(address, 0x27, Bytes{0x11, 0x01}));
    spinFor(500ms);
    const auto steadyTone = sine(700, 0.5, 4.0);
    auto steadyHeard =
        std::async(std::launch::async, [&] { return record("speaker.monitor", 4.5); });
    auto steadyPlayed = std::async(std::launch::async, [&] { return play("radio", steadyTone); });
    const auto counters = transport.audioCounters();
    const auto cpuStart = station.cpuNanoseconds();
    const auto wallStart = SteadyClock::now();
    spinFor(3s);
    const double cpuSeconds = static_cast<double>(station.cpuNanoseconds() - cpuStart) / 1e9;
    const double wallSeconds =
        std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
    const double share = cpuSeconds / wallSeconds;
    const auto packets = transport.audioCounters().delivered - counters.delivered;
    whileEventLoopRuns([&] { return steadyPlayed.get(); });
    const auto steady = whileEventLoopRuns([&] { return steadyHeard.get(); });
    const std::span<const float> tone(steady.samples);
    const auto first = onset(tone, quiet);
    const auto last = offset(tone, quiet);
    int gaps = 0;
    double longestGapMs = 0;
    std::size_t run = 0;
    for (std::size_t i = first.value_or(0); first && last && i < *last; ++i) {
        if (std::fabs(tone[i]) <= quiet) {
            ++run;
            continue;
        }
        if (run >= audioSamplesIn(2)) {
            ++gaps;
            longestGapMs =
                std::max(longestGapMs, static_cast<double>(run) / audioSampleRate * 1000);
        }
        run = 0;
    }
    const double toneHeardSeconds =
        first && last ? static_cast<double>(*last - *first) / audioSampleRate : 0.0;

    bool closed = false;
    transport.closeGracefully([&] { closed = true; });
    spinUntil([&] { return closed; }, 2s);

    std::printf("Receive audio, radio's codec -> station server -> loopback UDP -> laptop's "
                "speaker, %d edges (%zu heard):\n",
                static_cast<int>(in.size()), latency.count);
    std::printf("  latency median %.1f ms, worst %.1f ms\n", latency.median, latency.worst);
    std::printf("  the client's own jitter reserve           %.1f ms\n", reserveMs);
    const double beyond = latency.median - reserveMs;
    std::printf("  beyond the reserve: median %.1f ms, worst %.1f ms (target at most 60 ms): "
                "%s\n",
                beyond, latency.worst - reserveMs,
                verdict(latency.count > 0 && latency.count == in.size() && beyond <= 60));
    std::printf("Station server with the scope and audio running (%lld audio packets in %.1f s), "
                "its %zu threads: %.2f %% of a core (target under 5 %%): %s\n",
                static_cast<long long>(packets), wallSeconds, station.threads(), share * 100,
                verdict(packets > 0 && share < 0.05));
    std::printf("Steady tone at the laptop's speaker, %.1f s of it heard: %d gaps of 2 ms or more "
                "(longest %.1f ms) (target none): %s\n",
                toneHeardSeconds, gaps, longestGapMs, verdict(toneHeardSeconds > 3.5 && gaps == 0));
    return in.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    PulseServer pulse;
    pulse.SetUp();
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        return 1;
    const int result = run();
    pulse.TearDown();
    return result;
}
