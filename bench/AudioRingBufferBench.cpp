// One 20 ms block through the jitter buffer (write then read), against copying the same samples.

#include "RatioReport.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace orvane;

namespace {

constexpr std::size_t blockSamples = audioSamplesIn(20);

void writeThenRead(benchmark::State &state) {
    AudioRingBuffer buffer(audioSampleRate);
    std::vector<float> in(blockSamples, 0.25f);
    std::vector<float> out(blockSamples);
    // Fill past the reserve so that every read plays samples instead of silence.
    buffer.write(std::vector<float>(static_cast<std::size_t>(buffer.prefill()), 0.1f));
    for (auto _ : state) {
        buffer.write(in);
        buffer.read(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void copySamples(benchmark::State &state) {
    std::vector<float> in(blockSamples, 0.25f);
    std::vector<float> out(blockSamples);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), blockSamples * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(writeThenRead);
BENCHMARK(copySamples);

int main(int argc, char **argv) {
    return bench::runWithRatios(argc, argv, {{"writeThenRead", "copySamples", 1.0, {}}});
}
