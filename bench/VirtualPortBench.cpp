// What a program's frequency read costs through the virtual CI-V port, against the radio's own
// reply to the same read: the read goes 500 times to the simulated radio on its bare
// pseudo-terminal, then 500 times through the virtual port of a controller connected to that
// radio over the same pseudo-terminal, its poll loop running. Through the port the read waits for
// the session's own request on the line to be answered, then goes alone; that wait and the extra
// pseudo-terminal are what the port adds.

#include "RadioSimulator.h"
#include "SerialReadTiming.h"
#include "civport/CivPortSharing.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace orvane;
using namespace std::chrono_literals;
using orvane::bench::median;
using orvane::bench::percentile99;
using orvane::bench::waitUntil;

namespace {

int samples = 500;
constexpr std::uint8_t address = 0xA4;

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
    sim::RadioSimulator simulator(options);
    if (simulator.start())
        return 1;
    const auto radio = bench::frequencyReadTimes(simulator.serialPath(), address, samples);

    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(simulator.serialPath());
    settings.setCivPortEnabled(true);
    settings.setCivPortPath(directory.filePath("civ"));
    QtClock clock;
    RadioController controller(clock);
    CivPortSharing sharing(controller, settings);
    controller.connect(settings);
    if (!waitUntil([&] { return controller.state().frequency.has_value(); }, 10s) ||
        !sharing.port().isOpen()) {
        std::fprintf(stderr, "the controller did not connect or the port did not open\n");
        return 1;
    }

    std::atomic<bool> done = false;
    std::vector<double> ported;
    std::thread client([&] {
        ported = bench::frequencyReadTimes(directory.filePath("civ"), address, samples);
        done = true;
    });
    waitUntil([&] { return done.load(); }, 120s);
    client.join();
    bool closed = false;
    controller.shutdown([&] { closed = true; });
    waitUntil([&] { return closed; }, 2s);

    const double radioMedian = median(radio);
    const double portMedian = median(ported);
    std::printf("Frequency read, %d each (microseconds, median / 99th percentile):\n", samples);
    std::printf("  radio's own reply on the pseudo-terminal  %8.1f / %8.1f\n", radioMedian,
                percentile99(radio));
    std::printf("  through the virtual CI-V port             %8.1f / %8.1f\n", portMedian,
                percentile99(ported));
    std::printf("  ratio port / radio                        %8.3f\n",
                radioMedian > 0 ? portMedian / radioMedian : 0.0);
    const double beyond = portMedian - radioMedian;
    std::printf("  beyond the radio's reply: %.1f us (target at most 2000 us): %s\n", beyond,
                beyond <= 2000.0 ? "met" : "missed");
    if (static_cast<int>(ported.size()) != samples || static_cast<int>(radio.size()) != samples) {
        std::fprintf(stderr, "a read went unanswered\n");
        return 1;
    }
    return 0;
}
