// What a CI-V round trip costs through the station server, against the radio's own reply: a
// frequency read 500 times on the simulated radio's bare pseudo-terminal first, then 500 times
// from Orvane's network transport on loopback to orvane-server's core holding that terminal.
// Everything the server adds (two UDP hops, the protocol on both ends, its serial line) shows
// as the difference.

#include "PasswordHash.h"
#include "SerialReadTiming.h"
#include "StationServer.h"

#include "RadioSimulator.h"
#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include <time.h>

using namespace orvane;
using orvane::bench::elapsedMicroseconds;
using namespace std::chrono_literals;
using orvane::bench::median;
using orvane::bench::percentile99;

namespace {

constexpr int samples = 500;
// Destination of each read sent here, and the sender a frame must carry to count as an answer.
constexpr std::uint8_t address = 0x94;

// The condition is tested before the first wait, so one that already holds returns at once. It is
// tested again on the way out, so a condition met by the last batch of events counts as success
// even when the limit has passed.
template <typename Done> bool waitUntil(Done done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

/// Lets the event loop run for `span`, sleeping whenever it has nothing to do.
void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    // The loop is the timer's context object, so the quit is delivered to this loop and ends only
    // this wait.
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    sim::SimulatorOptions options;
    options.lan = false;
    options.radio.model = RadioModel::ic7300;
    sim::RadioSimulator simulator(options);
    // A result that tests true means the simulator failed to start.
    if (simulator.start())
        return 1;
    // Measured before the station server is given the same terminal, so the baseline has no second
    // reader on the line.
    const auto radio = bench::frequencyReadTimes(simulator.serialPath(), address, samples);

    server::ServerConfig config;
    config.listenAddress = "127.0.0.1";
    // Port 0 lets the system pick free ports, so the client has to ask the running station for its
    // control port.
    config.controlPort = config.civPort = config.audioPort = 0;
    config.serialPort = simulator.serialPath().toStdString();
    config.users = {{"bench", server::PasswordHash::make("bench pass", 1000), false}};
    QtClock clock;
    server::StationServer station(config,
                                  std::make_unique<SerialTransport>(config.serialPort, 115200),
                                  clock, [](server::LogLevel, const std::string &) {});
    std::optional<std::string> error;
    station.start([&](const std::string &text) { error = text; });
    // No value yet means the start has not reported, an empty text means it succeeded, and any
    // other text is the reason it failed.
    if (!waitUntil([&] { return error.has_value(); }, 5s) || !error->empty()) {
        std::fprintf(stderr, "the server did not start: %s\n", error.value_or("").c_str());
        return 1;
    }

    IcomNetworkTransport::Config client;
    client.host = "127.0.0.1";
    client.port = station.port(station::LanPort::control);
    client.username = "bench";
    client.password = "bench pass";
    IcomNetworkTransport transport(std::move(client));
    // Lives outside the handler, so whatever the parser holds from one chunk is still there for
    // the next.
    CIVParser parser;
    int answers = 0;
    QObject::connect(&transport, &RadioTransport::incomingChunk, [&](const Bytes &chunk) {
        parser.parse(chunk, [&](const CIVFrame &frame) {
            // The read itself also carries command 0x03, so the sender is compared too and only
            // the radio's frames count.
            if (frame.from == address && frame.command == 0x03)
                ++answers;
        });
    });
    std::optional<OpenResult> opened;
    transport.open([&](OpenResult result) { opened = result; });
    if (!waitUntil([&] { return opened.has_value(); }, 10s) || !opened->isOpened()) {
        std::fprintf(stderr, "the transport did not connect\n");
        return 1;
    }
    std::vector<double> served;
    const Bytes read = encodeFrame(address, 0x03);
    for (int i = 0; i < samples; ++i) {
        // Taken before the send, so the wait ends on an answer that comes after it: with 7 counted
        // so far, the eighth ends it.
        const int before = answers;
        QElapsedTimer timer;
        timer.start();
        transport.send(read);
        // Stopping at the first timeout keeps a late answer from being taken for the next read's.
        // The short list then fails the size check at the end.
        if (!waitUntil([&] { return answers > before; }, 1s))
            break;
        served.push_back(elapsedMicroseconds(timer));
    }

    // The scope streaming through the server: the share of a core its thread takes. The client's
    // own frame counting runs on that thread too, so the figure is an upper bound.
    transport.send(encodeFrame(address, 0x27, Bytes{0x10, 0x01}));
    transport.send(encodeFrame(address, 0x27, Bytes{0x11, 0x01}));
    int scopeFrames = 0;
    // This handler is added beside the first one, which goes on parsing each chunk as well, so the
    // measured time includes both.
    QObject::connect(&transport, &RadioTransport::incomingChunk, [&](const Bytes &chunk) {
        CIVParser scope;
        scope.parse(chunk, [&](const CIVFrame &frame) { scopeFrames += frame.command == 0x27; });
    });
    // Half a second of streaming passes before the clocks are read, which keeps the start of the
    // stream out of the figure.
    runFor(500ms);
    timespec cpuStart{};
    // This clock advances only while the calling thread is running, so time asleep in the event
    // loop and the work of other threads are left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    QElapsedTimer wall;
    wall.start();
    const int scopeBefore = scopeFrames;
    runFor(3s);
    timespec cpuEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    // The nanosecond difference may be negative and the sum still holds: from 2.9 s to 4.1 s gives
    // 2 - 0.8 = 1.2 s.
    const double cpuSeconds = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) +
                              static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    // For example, 0.12 s of CPU time over 3 s of wall time is 0.04, printed as 4.0 %.
    const double share = cpuSeconds / (static_cast<double>(wall.nsecsElapsed()) / 1e9);

    bool closed = false;
    transport.closeGracefully([&] { closed = true; });
    // The result is ignored: a close that takes too long does not spoil figures already taken.
    waitUntil([&] { return closed; }, 2s);

    const double radioMedian = median(radio);
    const double servedMedian = median(served);
    std::printf("Frequency read, %d each (microseconds, median / 99th percentile):\n", samples);
    std::printf("  radio's own reply on the pseudo-terminal   %8.1f / %8.1f\n", radioMedian,
                percentile99(radio));
    std::printf("  through the station server on loopback UDP %8.1f / %8.1f\n", servedMedian,
                percentile99(served));
    std::printf("  ratio server / radio                       %8.3f\n",
                radioMedian > 0 ? servedMedian / radioMedian : 0.0);
    // Checked after the medians are printed, so a run cut short still shows what it gathered, but
    // it is not judged against the targets.
    if (static_cast<int>(served.size()) != samples || static_cast<int>(radio.size()) != samples) {
        std::fprintf(stderr, "a read went unanswered\n");
        return 1;
    }
    const double beyond = servedMedian - radioMedian;
    std::printf("  beyond the radio's reply: %.1f us (target at most 2000 us): %s\n", beyond,
                beyond <= 2000.0 ? "met" : "missed");
    std::printf("Scope streaming through the server (%d scope frames in 3 s): its thread takes "
                "%.1f %% of a core (target under 5 %%): %s\n",
                scopeFrames - scopeBefore, share * 100, share < 0.05 ? "met" : "missed");
    // A missed target is only printed; the exit status reports failures to start, connect or
    // answer.
    return 0;
}
