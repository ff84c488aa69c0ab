// Cost of the shared radio line on the receive path, where every frame from the radio passes it:
// the radio's frames as a connected session receives them (scope waveform divisions, replies
// to polls, transceive reports) handed to the line with no client, and with two clients that
// take what reaches them (the sweeps too, where they turned on the scope's output), and with the
// session's polls asked before their answers come; against memcpy of the same bytes (the least any
// hand-over costs) and against the parser that turns those bytes into frames in the first place.

#include "RatioReport.h"
#include "protocol/CIVParser.h"
#include "session/CivMultiplexer.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace orvane;

namespace {

constexpr std::uint8_t radio = 0x94;

// Built by index: g++ 12 sees a false out-of-bounds copy in an insert after a list.
Bytes frameBytes(std::uint8_t to, const Bytes &body) {
    Bytes bytes(body.size() + 5);
    bytes[0] = 0xFE;
    bytes[1] = 0xFE;
    bytes[2] = to;
    bytes[3] = radio;
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    bytes.back() = 0xFD;
    return bytes;
}

/// A second of a connected IC-7300: 20 sweeps of 11 divisions, 25 polls answered, a few reports.
Bytes secondOfTraffic() {
    Bytes stream;
    const auto add = [&](const Bytes &frame) {
        stream.insert(stream.end(), frame.begin(), frame.end());
    };
    Bytes division = {0x27, 0x00, 0x00, 0x01, 0x11};
    division.resize(division.size() + 50, 0x42);
    for (int sweep = 0; sweep < 20; ++sweep) {
        for (int i = 0; i < 11; ++i)
            add(frameBytes(controllerAddress, division));
        add(frameBytes(controllerAddress, {0x03, 0x00, 0x40, 0x07, 0x14, 0x00}));
        if (sweep % 4 == 0)
            add(frameBytes(broadcastAddress, {0x00, 0x00, 0x40, 0x07, 0x14, 0x00}));
    }
    return stream;
}

std::vector<CIVFrame> framesOf(const Bytes &stream) {
    return CIVParser{}.parse(stream);
}

/// A line whose radio takes everything unheard and whose session counts what it is given in
/// `seen`, so that nothing it is handed is optimized away.
CivMultiplexer::Handlers lineHandlers(std::size_t &seen) {
    return {.toRadio = [](const Bytes &) {},
            .toSession = [&seen](const CIVFrame &frame) { seen += frame.command; },
            .radioHeard = [] {},
            .key = [] { return CivMultiplexer::KeyStart{}; },
            .keyState = [] { return CivMultiplexer::KeyAnswer::refused; },
            .unkey = [] {},
            .clientSet = [](const CIVFrame &) {}};
}

/// The session asks before each answer to a poll comes, as its poll loop does.
void polling(benchmark::State &state) {
    const auto frames = framesOf(secondOfTraffic());
    const Bytes poll = {0xFE, 0xFE, radio, controllerAddress, 0x03, 0xFD};
    testing::ManualClock clock;
    std::size_t seen = 0;
    auto handlers = lineHandlers(seen);
    handlers.toRadio = [&](const Bytes &bytes) { seen += bytes.size(); };
    CivMultiplexer mux(clock, std::move(handlers));
    mux.setRadioAddress(radio);
    for (auto _ : state) {
        for (const auto &frame : frames) {
            if (frame.command == 0x03)
                mux.sendOwn(poll, CivMultiplexer::Own::poll);
            mux.radioFrame(frame);
        }
        benchmark::DoNotOptimize(seen);
    }
}

void line(benchmark::State &state, int clients, bool watching = false) {
    const auto stream = secondOfTraffic();
    const auto frames = framesOf(stream);
    testing::ManualClock clock;
    std::size_t seen = 0;
    CivMultiplexer mux(clock, lineHandlers(seen));
    mux.setRadioAddress(radio);
    std::vector<CivMultiplexer::ClientId> ids;
    for (int i = 0; i < clients; ++i) {
        const auto id = mux.addClient(true, [&mux, &ids, &seen, i] {
            seen += mux.takeOutput(ids[static_cast<std::size_t>(i)], 1 << 16).size();
        });
        ids.push_back(id);
    }
    // Each turns on the scope's output, and the radio takes it: the sweeps are theirs too.
    for (const auto id : watching ? ids : std::vector<CivMultiplexer::ClientId>{}) {
        mux.clientBytes(id, Bytes{0xFE, 0xFE, radio, controllerAddress, 0x27, 0x11, 0x01, 0xFD});
        mux.radioFrame({.to = controllerAddress, .from = radio, .command = 0xFB, .payload = {}});
    }
    for (auto _ : state) {
        for (const auto &frame : frames)
            mux.radioFrame(frame);
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void parse(benchmark::State &state) {
    const auto stream = secondOfTraffic();
    for (auto _ : state) {
        CIVParser parser;
        std::size_t seen = 0;
        parser.parse(stream, [&](const CIVFrame &frame) { seen += frame.command; });
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void copy(benchmark::State &state) {
    const auto stream = secondOfTraffic();
    Bytes target(stream.size());
    for (auto _ : state) {
        std::memcpy(target.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

} // namespace

BENCHMARK_CAPTURE(line, no_client, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(line, two_clients, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(line, two_watching_clients, 2, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(polling)->Unit(benchmark::kMicrosecond);
BENCHMARK(parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    return bench::runWithRatios(argc, argv,
                                {
                                    {"line/no_client", "copy", 1.0, {}},
                                    {"line/two_clients", "copy", 1.0, {}},
                                    // A small part of the receive path, which parses anyway.
                                    {"line/no_client", "parse", 1.0, 0.5},
                                    {"line/two_clients", "parse", 1.0, 1.0},
                                    // Each client given every sweep besides.
                                    {"line/two_watching_clients", "parse", 1.0, {}},
                                    // The session's own polls asked and answered on the line.
                                    {"polling", "parse", 1.0, 0.5},
                                });
}
