// Tuning latency against the radio simulator, over its pseudo-terminal and over loopback UDP:
// from setFrequency to the simulated radio holding the new frequency, and from a change on the
// radio's front panel to `state` changing on this thread; each as median and 99th percentile of
// 500 changes, against a plain round trip on the same link measured in the same run.

#include "RadioSimulator.h"
#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/MemoryCredentials.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/QtClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace orvane;
using namespace std::chrono_literals;
using orvane::testing::spinUntil;

namespace {

using orvane::testing::MemoryCredentials;

// 500 changes per figure; a short run (as `scripts/bench --quick` asks the other programs for,
// with a small --benchmark_min_time) takes 50.
int samples = 500;
constexpr std::uint8_t address = 0xA4;

// Times in microseconds. Both stay 0 when there was nothing to measure, such as a link that did
// not open.
struct Figures {
    double median = 0;
    double p99 = 0;
};

// Takes the samples by value, so sorting leaves the caller's list in its original order.
Figures figures(std::vector<double> microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    // Without this check, the size minus one below would wrap around and the indexing would read
    // from an empty vector.
    if (microseconds.empty())
        return {};
    // With 500 samples these are the sorted elements 250 and 495, with 50 they are 25 and 49. For
    // an even count the median is the upper of the two middle values, not their mean.
    return {microseconds[microseconds.size() / 2],
            microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)]};
}

double elapsedMicroseconds(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0;
}

// One frequency read and its reply over the bare pseudo-terminal: the link's own round trip.
Figures rawSerialRoundTrip(const QString &path) {
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return {};
    const Bytes read = encodeFrame(address, 0x03);
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        // A fresh parser each round, so bytes left over from the previous exchange cannot join
        // this reply.
        CIVParser parser;
        QElapsedTimer timer;
        timer.start();
        if (::write(fd, read.data(), read.size()) < 0)
            break;
        bool answered = false;
        while (!answered && timer.elapsed() < 1000) {
            pollfd readable{fd, POLLIN, 0};
            // Waits at most 100 ms at a time, so the one-second limit in the loop condition is
            // still checked while the link is silent.
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            std::uint8_t buffer[256];
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            parser.parse(ByteView(buffer, static_cast<std::size_t>(n)), [&](const CIVFrame &frame) {
                // Only a read reply sent from the radio's address counts; an echo of the request
                // would carry another sender. Once true, the flag survives further frames in the
                // same chunk.
                answered = answered || (frame.from == address && frame.command == 0x03);
            });
        }
        times.push_back(elapsedMicroseconds(timer));
    }
    ::close(fd);
    return figures(times);
}

// One frequency read and its reply through the network transport alone (no session).
Figures rawNetworkRoundTrip(quint16 port) {
    IcomNetworkTransport::Config config;
    config.host = "127.0.0.1";
    config.port = port;
    config.username = "bench";
    config.password = "bench";
    IcomNetworkTransport transport(std::move(config));
    CIVParser parser;
    int replies = 0;
    // One parser serves the whole connection, so a frame split over several chunks is still put
    // together.
    QObject::connect(&transport, &RadioTransport::incomingChunk, [&](const Bytes &chunk) {
        parser.parse(chunk, [&](const CIVFrame &frame) {
            // Adds 1 for a matching frame and 0 otherwise. The loop below waits for this count to
            // rise instead of resetting a flag.
            replies += frame.from == address && frame.command == 0x03;
        });
    });
    bool opened = false;
    transport.open([&](OpenResult result) { opened = result.isOpened(); });
    if (!spinUntil([&] { return opened; }, 10s))
        return {};
    std::vector<double> times;
    const Bytes read = encodeFrame(address, 0x03);
    for (int i = 0; i < samples; ++i) {
        // Read before sending, so that a reply can only raise the count above it.
        const int before = replies;
        QElapsedTimer timer;
        timer.start();
        transport.send(read);
        // A round that times out adds no sample and ends the series; the figures then cover the
        // rounds completed so far.
        if (!spinUntil([&] { return replies > before; }, 2s))
            break;
        times.push_back(elapsedMicroseconds(timer));
    }
    bool closed = false;
    transport.closeGracefully([&] { closed = true; });
    spinUntil([&] { return closed; }, 2s);
    return figures(times);
}

struct SessionFigures {
    Figures set;   // setFrequency to the radio holding it
    Figures reply; // front-panel change to `state`
};

// Connects a controller with the link already chosen in `settings`, then times both directions one
// change at a time. The clock is declared first because the controller refers to it and must be
// destroyed before it. Returns zeros if no connection comes up within 10 s.
SessionFigures measureSession(sim::RadioSimulator &simulator, AppSettings &settings) {
    QtClock clock;
    RadioController controller(clock);
    controller.connect(settings);
    if (!spinUntil([&] { return controller.status().isConnected(); }, 10s))
        return {};
    // Lets the first frequency reach `state` before timing starts. The result is not checked:
    // after 3 s the measurement goes ahead anyway.
    spinUntil([&] { return controller.state().frequency.has_value(); }, 3s);

    std::vector<double> sets;
    for (int i = 0; i < samples; ++i) {
        // Runs from 14,100,010 to 14,105,000 for 500 samples. Each value differs from the one
        // before, so the wait below cannot be satisfied by the previous change.
        const std::int64_t frequency = 14'100'000 + 10 * (i + 1);
        QElapsedTimer timer;
        timer.start();
        controller.setFrequency(frequency);
        if (!spinUntil([&] { return simulator.snapshot().state.frequency == frequency; }, 2s))
            break;
        sets.push_back(elapsedMicroseconds(timer));
    }
    // Replies for a field the operator just set are held back for a second.
    spinUntil([] { return false; }, 1100ms);
    std::vector<double> replies;
    for (int i = 0; i < samples; ++i) {
        // This range, from 14,200,010 up, does not overlap the one used for setting, so a value
        // left from the first series cannot end a wait here.
        const std::int64_t frequency = 14'200'000 + 10 * (i + 1);
        QElapsedTimer timer;
        timer.start();
        simulator.frontPanel({RadioStateField::frequency, frequency});
        // `state` may hold no frequency; an empty optional compares unequal, so the wait simply
        // goes on.
        if (!spinUntil([&] { return controller.state().frequency == frequency; }, 2s))
            break;
        replies.push_back(elapsedMicroseconds(timer));
    }
    // Keeps the event loop running until the shutdown reports back, or for 2 s, before the
    // controller is destroyed.
    bool done = false;
    controller.shutdown([&] { done = true; });
    spinUntil([&] { return done; }, 2s);
    return {figures(sets), figures(replies)};
}

// The factor in brackets compares like with like, median to median and p99 to p99: a raw median of
// 200 us and a session median of 50,000 us print as 250.0x.
void print(const char *link, const Figures &raw, const SessionFigures &session) {
    std::printf("%s: raw round trip median %.0f us, p99 %.0f us\n", link, raw.median, raw.p99);
    std::printf("  setFrequency -> radio  median %8.0f us (%6.1fx)  p99 %8.0f us (%6.1fx)\n",
                session.set.median, session.set.median / raw.median, session.set.p99,
                session.set.p99 / raw.p99);
    std::printf("  radio -> state         median %8.0f us (%6.1fx)  p99 %8.0f us (%6.1fx)\n",
                session.reply.median, session.reply.median / raw.median, session.reply.p99,
                session.reply.p99 / raw.p99);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        // Matches the prefix alone, so the time given after it has no effect beyond choosing the
        // short run.
        if (QByteArray(argv[i]).startsWith("--benchmark_min_time"))
            samples = 50;
    }
    // Holds the settings file for this run only. It is declared before the store so that it
    // outlives it and is removed last.
    QTemporaryDir directory;
    QSettings store(directory.filePath("Orvane.conf"), QSettings::IniFormat);
    MemoryCredentials credentials;
    AppSettings settings(store, credentials);

    std::printf("Tuning latency, %d changes each; the set includes the 50 ms command flush.\n",
                samples);
    {
        sim::SimulatorOptions options;
        options.lan = false;
        sim::RadioSimulator simulator(options);
        // A true result means the simulator did not start, and the program ends with status 1.
        if (simulator.start())
            return 1;
        // Runs to completion first, closing its descriptor before the session opens the same path.
        const Figures raw = rawSerialRoundTrip(simulator.serialPath());
        settings.setConnectionType(ConnectionType::usb);
        settings.setSerialPort(simulator.serialPath());
        print("pseudo-terminal", raw, measureSession(simulator, settings));
    }
    {
        sim::SimulatorOptions options;
        options.serial = false;
        // Port 0 lets the system pick free ports, so the control port actually in use is asked of
        // the simulator once it has started.
        options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
        // Must match the login in rawNetworkRoundTrip and the one stored in the settings below.
        options.network.username = "bench";
        options.network.password = "bench";
        sim::RadioSimulator simulator(options);
        if (simulator.start())
            return 1;
        const Figures raw = rawNetworkRoundTrip(simulator.controlPort());
        settings.setConnectionType(ConnectionType::network);
        settings.setHost("127.0.0.1");
        settings.setPort(simulator.controlPort());
        settings.setUsername("bench");
        settings.setPassword("bench");
        spinUntil([] { return false; }, 100ms); // the raw client's goodbye frees the radio
        print("loopback UDP", raw, measureSession(simulator, settings));
    }
    return 0;
}
