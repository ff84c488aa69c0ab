// The speaker volume's cost on the audio thread: one 20 ms block scaled in place, against
// copying the same samples. A read, a multiply and a write a sample where the copy has a read
// and a write it may do in wide moves: a few copies' worth is the most it should cost.

#include "RatioReport.h"
#include "audio/SpeakerVolume.h"
#include "protocol/AudioFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace orvane;

namespace {

constexpr std::size_t blockSamples = audioSamplesIn(20);

void scaleBlock(benchmark::State &state) {
    std::vector<float> samples(blockSamples, 0.25f);
    // Alternating, so that the samples neither grow nor fade away over the run.
    float gain = speakerGain(50);
    for (auto _ : state) {
        applyGain(samples, gain);
        gain = 1.0f / gain;
        benchmark::DoNotOptimize(samples.data());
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

BENCHMARK(scaleBlock);
BENCHMARK(copySamples);

int main(int argc, char **argv) {
    return bench::runWithRatios(argc, argv, {{"scaleBlock", "copySamples", 1.0, 5.0}});
}
