// Cost of turning received CI-V bytes into frames, against memchr finding every end byte in the
// same bytes (the least any parser of this format must do).

#include "RatioReport.h"
#include "protocol/CIVParser.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace orvane;

namespace {

// Back-to-back replies as a polling session receives them.
Bytes replyStream(std::size_t size) {
    const Bytes replies[] = {
        {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
        {0xFE, 0xFE, 0xE0, 0x94, 0x1C, 0x00, 0x00, 0xFD},
        {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x02, 0x01, 0x20, 0xFD},
        {0xFE, 0xFE, 0xE0, 0x94, 0x04, 0x01, 0x02, 0xFD},
    };
    Bytes stream;
    stream.reserve(size + 16);
    for (std::size_t i = 0; stream.size() < size; ++i) {
        const auto &reply = replies[i % 4];
        stream.insert(stream.end(), reply.begin(), reply.end());
    }
    stream.resize(size);
    return stream;
}

// Feeds a fresh parser the stream in chunks per iteration; `take(parser, chunk)` parses one chunk
// and returns a count that keeps the work from being optimised away.
template <typename Take>
void parseInChunks(benchmark::State &state, std::size_t size, std::size_t chunk, Take take) {
    const Bytes stream = replyStream(size);
    for (auto _ : state) {
        CIVParser parser;
        std::size_t seen = 0;
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            seen += take(parser, ByteView(stream).subspan(at, std::min(chunk, stream.size() - at)));
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Frames handed to a handler one by one, as the session's receive loop takes them.
void parse(benchmark::State &state, std::size_t size, std::size_t chunk) {
    parseInChunks(state, size, chunk, [](CIVParser &parser, ByteView bytes) {
        std::size_t commands = 0;
        parser.parse(bytes, [&](const CIVFrame &frame) { commands += frame.command; });
        return commands;
    });
}

// Frames collected into a list per chunk.
void parseToList(benchmark::State &state, std::size_t size, std::size_t chunk) {
    parseInChunks(state, size, chunk,
                  [](CIVParser &parser, ByteView bytes) { return parser.parse(bytes).size(); });
}

void findEndBytes(benchmark::State &state, std::size_t size) {
    const Bytes stream = replyStream(size);
    for (auto _ : state) {
        std::size_t ends = 0;
        const auto *at = stream.data();
        const auto *end = stream.data() + stream.size();
        while (at < end) {
            const void *found =
                std::memchr(at, civEndOfMessage, static_cast<std::size_t>(end - at));
            if (found == nullptr)
                break;
            ++ends;
            at = static_cast<const std::uint8_t *>(found) + 1;
        }
        benchmark::DoNotOptimize(ends);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

constexpr std::size_t MiB = 1 << 20;
constexpr std::size_t KiB64 = 64 << 10;

} // namespace

BENCHMARK_CAPTURE(parse, 1MiB_one_chunk, MiB, MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parse, 1MiB_64B_chunks, MiB, 64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parse, 64KiB_one_chunk, KiB64, KiB64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parseToList, 1MiB_one_chunk, MiB, MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parseToList, 1MiB_64B_chunks, MiB, 64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(findEndBytes, 1MiB_memchr, MiB)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    return bench::runWithRatios(
        argc, argv,
        {
            {"parse/1MiB_one_chunk", "findEndBytes/1MiB_memchr", 1.0, {}},
            {"parse/1MiB_64B_chunks", "findEndBytes/1MiB_memchr", 1.0, {}},
            {"parseToList/1MiB_one_chunk", "findEndBytes/1MiB_memchr", 1.0, {}},
            {"parseToList/1MiB_64B_chunks", "findEndBytes/1MiB_memchr", 1.0, {}},
            // Per byte: the 1 MiB run does 16 times the work.
            {"parse/1MiB_one_chunk", "parse/64KiB_one_chunk", 1.0 / 16, 1.5},
        });
}
