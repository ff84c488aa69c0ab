// What a program's frequency read costs through the rigctld-compatible server, against the
// radio's own reply to the same read: a client on its own thread sends "f" 500 times over
// loopback TCP to the server of a controller connected to the simulated radio over its
// pseudo-terminal, and the same read goes to the radio on the bare pseudo-terminal first. The
// server answers from the state the poll loop keeps, so its round trip is all it adds. Then the
// same client sends "F" 500 times, each alone, timed from the line's write to the simulated radio
// carrying the frequency out.

#include "RadioSimulator.h"
#include "SerialReadTiming.h"
#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"
#include "sharing/RigctlServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvane;
using orvane::bench::elapsedMicroseconds;
using namespace std::chrono_literals;
using orvane::bench::median;
using orvane::bench::percentile99;
using orvane::bench::waitUntil;

namespace {

int samples = 500;
constexpr std::uint8_t address = 0xA4;

/// The radio's own answer to a frequency read on the bare pseudo-terminal.
std::vector<double> radioRoundTrips(const QString &path) {
    return bench::frequencyReadTimes(path, address, samples);
}

/// A blocking loopback connection to the server with Nagle off, as a rigctl client has; -1 when
/// it cannot be made.
int connectToServer(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

/// "f" and its answer line, `samples` times, from a plain blocking socket: the client thread.
std::vector<double> serverRoundTrips(std::uint16_t port) {
    std::vector<double> times;
    const int fd = connectToServer(port);
    if (fd < 0)
        return times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (::write(fd, "f\n", 2) != 2)
            break;
        bool answered = false;
        char buffer[256];
        while (!answered) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answered = std::find(buffer, buffer + n, '\n') != buffer + n;
        }
        if (!answered)
            break;
        times.push_back(elapsedMicroseconds(timer));
    }
    ::close(fd);
    return times;
}

/// When the simulated radio first holds the wanted frequency, seen on the simulator's thread.
class FrequencyArrival {
public:
    void expect(std::int64_t frequency) {
        const std::lock_guard lock(mutex_);
        wanted_ = frequency;
        arrival_.reset();
    }
    void carriedOut(const RadioState &state) {
        const std::lock_guard lock(mutex_);
        if (!arrival_ && state.frequency == wanted_) {
            arrival_ = std::chrono::steady_clock::now();
            arrived_.notify_all();
        }
    }
    std::optional<std::chrono::steady_clock::time_point> wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return arrival_.has_value(); });
        return arrival_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<std::int64_t> wanted_;
    std::optional<std::chrono::steady_clock::time_point> arrival_;
};

/// "F" lines, each alone (the frequency's key quiet for longer than the coalescing window): from
/// the line's write to the simulated radio holding the frequency.
std::vector<double> serverSets(std::uint16_t port, FrequencyArrival &arrival) {
    std::vector<double> times;
    const int fd = connectToServer(port);
    if (fd < 0)
        return times;
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(60ms);
        const std::int64_t frequency = 7'040'000 + 10 * (i + 1);
        arrival.expect(frequency);
        const auto line = "F " + std::to_string(frequency) + "\n";
        const auto start = std::chrono::steady_clock::now();
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            break;
        const auto arrived = arrival.wait(2s);
        char buffer[256];
        bool answered = false;
        while (!answered) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answered = std::find(buffer, buffer + n, '\n') != buffer + n;
        }
        if (!arrived || !answered)
            break;
        times.push_back(std::chrono::duration<double, std::micro>(*arrived - start).count());
    }
    ::close(fd);
    return times;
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

    sim::SimulatorOptions options;
    options.lan = false;
    FrequencyArrival arrival; // outlives the simulator's thread, which reports to it
    sim::RadioSimulator simulator(options);
    simulator.setCommandListener(
        [&](const CIVFrame &, const RadioState &state) { arrival.carriedOut(state); });
    if (simulator.start())
        return 1;
    const auto radio = radioRoundTrips(simulator.serialPath());

    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(simulator.serialPath());
    QtClock clock;
    RadioController controller(clock);
    controller.connect(settings);
    if (!waitUntil([&] { return controller.state().frequency.has_value(); }, 10s)) {
        std::fprintf(stderr, "the controller did not connect\n");
        return 1;
    }
    RigctlServer server(controller);
    if (server.listen(0, false))
        return 1;

    std::atomic<bool> done = false;
    std::vector<double> served;
    std::vector<double> sets;
    std::thread client([&] {
        served = serverRoundTrips(server.port());
        sets = serverSets(server.port(), arrival);
        done = true;
    });
    waitUntil([&] { return done.load(); }, 120s);
    client.join();
    bool closed = false;
    controller.shutdown([&] { closed = true; });
    waitUntil([&] { return closed; }, 2s);

    const double radioMedian = median(radio);
    const double servedMedian = median(served);
    std::printf("Frequency read, %d each (microseconds, median / 99th percentile):\n", samples);
    std::printf("  radio's own reply on the pseudo-terminal  %8.1f / %8.1f\n", radioMedian,
                percentile99(radio));
    std::printf("  \"f\" through the server on loopback TCP    %8.1f / %8.1f\n", servedMedian,
                percentile99(served));
    std::printf("  ratio server / radio                      %8.3f\n",
                radioMedian > 0 ? servedMedian / radioMedian : 0.0);
    if (static_cast<int>(served.size()) != samples || static_cast<int>(radio.size()) != samples) {
        std::fprintf(stderr, "a read went unanswered\n");
        return 1;
    }
    std::printf("  beyond the radio's reply: %.1f us (target at most 1000 us): %s\n", servedMedian,
                servedMedian <= 1000.0 ? "met" : "missed");
    const double setMedian = median(sets);
    std::printf("\"F\" alone, from the line to the radio holding it, %zu of %d (microseconds):\n",
                sets.size(), samples);
    std::printf("  median / 99th percentile                  %8.1f / %8.1f\n", setMedian,
                percentile99(sets));
    std::printf("  ratio to the radio's own reply            %8.3f\n",
                radioMedian > 0 ? setMedian / radioMedian : 0.0);
    std::printf("  target at most 2000 us: %s\n", setMedian <= 2000.0 ? "met" : "missed");
    if (static_cast<int>(sets.size()) != samples) {
        std::fprintf(stderr, "a frequency never reached the radio\n");
        return 1;
    }
    return 0;
}
