// The station server's queue of receive audio on its hot path: one second of it as the capture
// and the packet clock use it (10 ms blocks in, each followed by a 10 ms read), against a
// memcpy of one second and against the client's ring buffer doing the same, in the same run.

#include "RatioReport.h"
#include "ReceiveQueue.h"

#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace orvane;

template <typename Queue> void second(Queue &queue, benchmark::State &state) {
    const std::vector<float> block(audioSamplesIn(10), 0.25f);
    std::vector<float> out(audioSamplesIn(10));
    for (auto _ : state) {
        for (int packet = 0; packet < 100; ++packet) {
            queue.write(block);
            queue.read(out);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
}

void receiveQueueSecond(benchmark::State &state) {
    server::ReceiveQueue queue(static_cast<std::int64_t>(audioSamplesIn(20)),
                               static_cast<std::int64_t>(audioSamplesIn(100)));
    queue.write(std::vector<float>(audioSamplesIn(20), 0.1f));
    second(queue, state);
}

void ringBufferSecond(benchmark::State &state) {
    AudioRingBuffer buffer(audioSampleRate);
    buffer.write(std::vector<float>(static_cast<std::size_t>(buffer.prefill()), 0.1f));
    second(buffer, state);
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

BENCHMARK(receiveQueueSecond);
BENCHMARK(ringBufferSecond);
BENCHMARK(copySecond);

} // namespace

int main(int argc, char **argv) {
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"receiveQueueSecond", "copySecond", 1.0, {}},
                                         {"receiveQueueSecond", "ringBufferSecond", 1.0, {}}});
}
