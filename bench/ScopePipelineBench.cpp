// The cost of one scope sweep from the radio's divisions to the displayed trace and the
// waterfall's newest row, against copying the whole waterfall's pixels once.

#include "RatioReport.h"

#include "protocol/BCD.h"
#include "spectrum/ScopeAssembler.h"
#include "spectrum/SpectrumProcessor.h"
#include "spectrum/Waterfall.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace orvane;

constexpr int bins = 475;
constexpr int divisions = 11;
constexpr std::size_t pixelBytes = std::size_t{bins} * Waterfall::rows * Waterfall::bytesPerPixel;

std::uint8_t bcd(int value) {
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

/// One sweep as a radio on USB sends it: a bare header division, then ten divisions of up to
/// 50 amplitude bytes. Centre mode, 14.1 MHz +-50 kHz.
std::vector<Bytes> usbSweep() {
    std::vector<Bytes> payloads;
    Bytes header{0x00, bcd(1), bcd(divisions), 0x00};
    for (const auto &field : {bcdLittleEndian(14'100'000, 5), bcdLittleEndian(50'000, 5)})
        header.insert(header.end(), field.begin(), field.end());
    header.push_back(0x00);
    payloads.push_back(header);
    int written = 0;
    for (int d = 2; d <= divisions; ++d) {
        Bytes payload{0x00, bcd(d), bcd(divisions)};
        for (int i = 0; i < 50 && written < bins; ++i, ++written)
            payload.push_back(static_cast<std::uint8_t>((written * 37) % 0xA1));
        payloads.push_back(payload);
    }
    return payloads;
}

void BM_PixelBufferCopy(benchmark::State &state) {
    std::vector<std::uint8_t> from(pixelBytes, 0x40);
    std::vector<std::uint8_t> to(pixelBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixelBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PixelBufferCopy);

void BM_ScopePipeline(benchmark::State &state) {
    const auto payloads = usbSweep();
    ScopeAssembler assembler;
    SpectrumProcessor processor;
    Waterfall waterfall;
    SpectrumProcessor::Clock::time_point now{};
    for (auto _ : state) {
        for (const auto &payload : payloads) {
            if (auto sweep = assembler.add(payload)) {
                waterfall.append(sweep->points, sweep->lowerEdge, sweep->upperEdge);
                now += std::chrono::milliseconds(50);
                auto shown = processor.process(*sweep, now);
                benchmark::DoNotOptimize(shown.points.data());
            }
        }
        // What the waterfall view reads: the ring itself, never a copy of the history.
        benchmark::DoNotOptimize(waterfall.ring().constBits());
    }
}
BENCHMARK(BM_ScopePipeline);

void BM_WaterfallAppend(benchmark::State &state) {
    std::vector<float> points(bins);
    for (int i = 0; i < bins; ++i)
        points[static_cast<std::size_t>(i)] = static_cast<float>(i % 100) / 100.0F;
    Waterfall waterfall;
    for (auto _ : state) {
        waterfall.append(points, 14'050'000, 14'150'000);
        benchmark::DoNotOptimize(waterfall.ring().constBits());
    }
}
BENCHMARK(BM_WaterfallAppend);

} // namespace

int main(int argc, char **argv) {
    return orvane::bench::runWithRatios(argc, argv,
                                        {
                                            {"BM_ScopePipeline", "BM_PixelBufferCopy", 1.0, 4.0},
                                            {"BM_WaterfallAppend", "BM_PixelBufferCopy", 1.0, {}},
                                        });
}
