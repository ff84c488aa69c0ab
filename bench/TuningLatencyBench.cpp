// Tuning latency against the radio simulator, over its pseudo-terminal and over loopback UDP:
// from setFrequency to the simulated radio holding the new frequency, and from a change on the
// radio's front panel to `state` changing on this thread; each as median and 99th percentile of
// 500 changes, against a plain round trip on the same link measured in the same run. A set is
// measured alone (its key quiet for the coalescing window, as a click is) and back to back (as
// soon as the last arrived, so it waits for the window's end); a drag at 200 changes a second
// gives the frames per second the radio receives and how soon its last change arrives.
//
// Nothing here asks the simulator's thread for anything while a change is on its way: the
// simulator reports each command it carries out, and this thread sleeps in its event loop until
// the report (or the reply) comes. Polling `snapshot` instead queued a copy of the radio's whole
// command log on that thread thousands of times a second, so the figures included the cost of
// looking.

#include "RadioSimulator.h"
#include "SerialReadTiming.h"
#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"
#include "transport/IcomNetworkTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace orvane;
using orvane::bench::elapsedMicroseconds;
using namespace std::chrono_literals;

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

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

double microsecondsBetween(SteadyTime from, SteadyTime to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

/// Runs this thread's event loop until `done()` holds or `limit` has passed, sleeping while
/// there is nothing to do: every reply, timer and report arrives as an event, so `done` is
/// checked after each, and no CPU is taken from the threads being measured.
template <typename Done> bool waitUntil(Done done, std::chrono::milliseconds limit) {
    bool isOver = false;
    QTimer bound; // wakes the loop at the limit
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] { isOver = true; });
    bound.start(limit);
    while (!done() && !isOver)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

/// When the simulated radio first holds the frequency the benchmark waits for, as the
/// simulator's own thread sees it carry out the command; that thread then wakes this one.
class FrequencyWatch {
public:
    void expect(std::int64_t frequency) {
        const std::lock_guard lock(mutex_);
        wanted_ = frequency;
        arrival_.reset();
    }

    /// On the simulator's thread, after each command.
    void carriedOut(const RadioState &state) {
        {
            const std::lock_guard lock(mutex_);
            if (arrival_ || state.frequency != wanted_)
                return;
            arrival_ = std::chrono::steady_clock::now();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }

    std::optional<SteadyTime> arrival() const {
        const std::lock_guard lock(mutex_);
        return arrival_;
    }

    /// On the simulator's thread, for every frame it carries out.
    void frameCarriedOut(const CIVFrame &frame) {
        if (frame.command != 0x05)
            return;
        const std::lock_guard lock(mutex_);
        frameTimes_.push_back(std::chrono::steady_clock::now());
    }
    /// When each frequency frame was carried out, from the `from`th on.
    std::vector<SteadyTime> frequencyFrames(std::size_t from = 0) const {
        const std::lock_guard lock(mutex_);
        return {frameTimes_.begin() +
                    static_cast<std::ptrdiff_t>(std::min(from, frameTimes_.size())),
                frameTimes_.end()};
    }

private:
    std::vector<SteadyTime> frameTimes_;
    mutable std::mutex mutex_;
    std::optional<std::int64_t> wanted_;
    std::optional<SteadyTime> arrival_;
};

// One frequency read and its reply over the bare pseudo-terminal: the link's own round trip.
Figures rawSerialRoundTrip(const QString &path) {
    const auto times = bench::frequencyReadTimes(path, address, samples);
    if (times.empty())
        return {};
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
    QObject::connect(&transport, &RadioTransport::incomingChunk, [&](const Bytes &chunk) {
        parser.parse(chunk, [&](const CIVFrame &frame) {
            replies += frame.from == address && frame.command == 0x03;
        });
    });
    bool opened = false;
    transport.open([&](OpenResult result) { opened = result.isOpened(); });
    if (!waitUntil([&] { return opened; }, 10s))
        return {};
    std::vector<double> times;
    const Bytes read = encodeFrame(address, 0x03);
    for (int i = 0; i < samples; ++i) {
        const int before = replies;
        QElapsedTimer timer;
        timer.start();
        transport.send(read);
        if (!waitUntil([&] { return replies > before; }, 2s))
            break;
        times.push_back(elapsedMicroseconds(timer));
    }
    bool closed = false;
    transport.closeGracefully([&] { closed = true; });
    waitUntil([&] { return closed; }, 2s);
    return figures(times);
}

struct SessionFigures {
    Figures isolated;   // a set with its key quiet for the window, to the radio holding it
    Figures backToBack; // a set as soon as the last arrived: it waits for its window's end
    Figures reply;      // front-panel change to `state`
    double dragFramesPerSecond = 0; // frequency frames the radio got while dragged at 200/s
    double dragLastArrival = 0;     // from the drag's last change to the radio holding it, us
};

/// Sets `count` frequencies, waiting `pause` after each arrival; each set to its arrival.
std::vector<double> setTimes(RadioController &controller, FrequencyWatch &watch, std::int64_t base,
                             std::chrono::milliseconds pause) {
    std::vector<double> sets;
    for (int i = 0; i < samples; ++i) {
        if (pause > 0ms)
            waitUntil([] { return false; }, pause);
        const std::int64_t frequency = base + 10 * (i + 1);
        watch.expect(frequency);
        const SteadyTime start = std::chrono::steady_clock::now();
        controller.setFrequency(frequency);
        if (!waitUntil([&] { return watch.arrival().has_value(); }, 2s))
            break;
        sets.push_back(microsecondsBetween(start, *watch.arrival()));
    }
    return sets;
}

/// A drag of 2 s at 200 changes a second, as a fast trackpad gives.
void drag(RadioController &controller, FrequencyWatch &watch, SessionFigures &figures) {
    waitUntil([] { return false; }, 100ms);
    constexpr int changes = 400;
    const auto framesBefore = watch.frequencyFrames().size();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    int done = 0;
    std::int64_t last = 0;
    SteadyTime lastAt;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done == changes)
            return;
        last = 14'300'000 + 10 * ++done;
        if (done == changes)
            watch.expect(last);
        lastAt = std::chrono::steady_clock::now();
        controller.setFrequency(last);
    });
    tick.start(5ms);
    waitUntil([&] { return done == changes; }, 10s);
    tick.stop();
    if (!waitUntil([&] { return watch.arrival().has_value(); }, 2s))
        return;
    figures.dragLastArrival = microsecondsBetween(lastAt, *watch.arrival());
    // The rate from the drag's first frame to its last: one frame per window is 20 a second.
    const auto frames = watch.frequencyFrames(framesBefore);
    if (frames.size() > 1)
        figures.dragFramesPerSecond =
            static_cast<double>(frames.size() - 1) /
            std::chrono::duration<double>(frames.back() - frames.front()).count();
}

SessionFigures measureSession(sim::RadioSimulator &simulator, FrequencyWatch &watch,
                              AppSettings &settings) {
    QtClock clock;
    RadioController controller(clock);
    controller.connect(settings);
    if (!waitUntil([&] { return controller.status().isConnected(); }, 10s))
        return {};
    waitUntil([&] { return controller.state().frequency.has_value(); }, 3s);

    SessionFigures result;
    // A pause longer than the window between sets: each is a single change, as a click is.
    result.isolated = figures(setTimes(controller, watch, 14'100'000, 60ms));
    result.backToBack = figures(setTimes(controller, watch, 14'000'000, 0ms));
    drag(controller, watch, result);
    // Replies for a field the operator just set are held back for a second.
    waitUntil([] { return false; }, 1100ms);
    std::vector<double> replies;
    for (int i = 0; i < samples; ++i) {
        const std::int64_t frequency = 14'200'000 + 10 * (i + 1);
        QElapsedTimer timer;
        timer.start();
        simulator.frontPanel({RadioStateField::frequency, frequency});
        if (!waitUntil([&] { return controller.state().frequency == frequency; }, 2s))
            break;
        replies.push_back(elapsedMicroseconds(timer));
    }
    bool done = false;
    controller.shutdown([&] { done = true; });
    waitUntil([&] { return done; }, 2s);
    result.reply = figures(replies);
    return result;
}

void print(const char *link, const Figures &raw, const SessionFigures &session) {
    std::printf("%s: raw round trip median %.0f us, p99 %.0f us\n", link, raw.median, raw.p99);
    std::printf("  single set -> radio    median %8.0f us (%6.1fx)  p99 %8.0f us (%6.1fx)\n",
                session.isolated.median, session.isolated.median / raw.median, session.isolated.p99,
                session.isolated.p99 / raw.p99);
    std::printf("  back-to-back -> radio  median %8.0f us (%6.1fx)  p99 %8.0f us (%6.1fx)\n",
                session.backToBack.median, session.backToBack.median / raw.median,
                session.backToBack.p99, session.backToBack.p99 / raw.p99);
    std::printf("  drag at 200/s: %.1f frames/s to the radio, last change -> radio %.0f us\n",
                session.dragFramesPerSecond, session.dragLastArrival);
    std::printf("  radio -> state         median %8.0f us (%6.1fx)  p99 %8.0f us (%6.1fx)\n",
                session.reply.median, session.reply.median / raw.median, session.reply.p99,
                session.reply.p99 / raw.p99);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith("--benchmark_min_time"))
            samples = 50;
    }
    QTemporaryDir directory;
    QSettings store(directory.filePath("Orvane.conf"), QSettings::IniFormat);
    MemoryCredentialStore credentials;
    AppSettings settings(store, credentials);

    std::printf("Tuning latency, %d changes each: a single set goes at once; a set within 50 ms "
                "of the last waits for the window's end.\n",
                samples);
    {
        sim::SimulatorOptions options;
        options.lan = false;
        FrequencyWatch watch; // outlives the simulator's thread, which reports to it
        sim::RadioSimulator simulator(options);
        simulator.setCommandListener([&](const CIVFrame &frame, const RadioState &state) {
            watch.frameCarriedOut(frame);
            watch.carriedOut(state);
        });
        if (simulator.start())
            return 1;
        const Figures raw = rawSerialRoundTrip(simulator.serialPath());
        settings.setConnectionType(ConnectionType::usb);
        settings.setSerialPort(simulator.serialPath());
        print("pseudo-terminal", raw, measureSession(simulator, watch, settings));
    }
    {
        sim::SimulatorOptions options;
        options.serial = false;
        options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
        options.network.username = "bench";
        options.network.password = "bench";
        FrequencyWatch watch; // outlives the simulator's thread, which reports to it
        sim::RadioSimulator simulator(options);
        simulator.setCommandListener([&](const CIVFrame &frame, const RadioState &state) {
            watch.frameCarriedOut(frame);
            watch.carriedOut(state);
        });
        if (simulator.start())
            return 1;
        const Figures raw = rawNetworkRoundTrip(simulator.controlPort());
        settings.setConnectionType(ConnectionType::network);
        settings.setHost("127.0.0.1");
        settings.setPort(simulator.controlPort());
        settings.setUsername("bench");
        settings.setPassword("bench");
        waitUntil([] { return false; }, 100ms); // the raw client's goodbye frees the radio
        print("loopback UDP", raw, measureSession(simulator, watch, settings));
    }
    return 0;
}
