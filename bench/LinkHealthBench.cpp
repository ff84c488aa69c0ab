// What the link-health light costs the GUI thread: one update a second (the label, the colour,
// the tooltip text, then the repaint) against a plain 64 KiB memcpy timed in the same run. The
// tooltip is text made at the update, so a hover adds nothing of the light's own. The network
// thread's side, the figures of three streams and their median, is timed as well.

#include "RatioReport.h"

#include "runtime/QtClock.h"
#include "session/LinkHealth.h"
#include "transport/LinkStatistics.h"
#include "ui/window/LinkHealthIndicator.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace orvane;
using namespace std::chrono_literals;

void BM_Memcpy64KiB(benchmark::State &state) {
    std::vector<char> from(64 * 1024, 'x');
    std::vector<char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy64KiB);

LinkHealthReport reportFor(int i) {
    LinkHealthReport report;
    report.latency = std::chrono::milliseconds(90 + i % 120);
    report.packetsLost = 1000 + i;
    report.packetsRecovered = 990 + i;
    report.recentLossPercent = (i % 30) / 10.0;
    report.underruns = i / 7;
    report.recentUnderruns = i % 2;
    return report;
}

struct Light {
    QtClock clock;
    LinkHealth health{clock, {}};
    LinkHealthIndicator indicator{health};
    QImage canvas;
    Light() {
        indicator.show(reportFor(0));
        indicator.resize(indicator.sizeHint());
        canvas = QImage(indicator.size(), QImage::Format_ARGB32_Premultiplied);
    }
};

void BM_UpdateAndRepaint(benchmark::State &state) {
    Light light;
    int i = 0;
    for (auto _ : state) {
        light.indicator.show(reportFor(++i));
        light.indicator.render(&light.canvas);
    }
}
BENCHMARK(BM_UpdateAndRepaint);

void BM_MedianOfTenSecondsOfPings(benchmark::State &state) {
    // Three streams pinging twice a second for 10 s.
    std::vector<Duration> trips(60);
    for (std::size_t i = 0; i < trips.size(); ++i)
        trips[i] = std::chrono::microseconds(95'000 + static_cast<int>(i * 7919 % 10'000));
    for (auto _ : state) {
        auto copy = trips;
        benchmark::DoNotOptimize(median(std::move(copy)));
    }
}
BENCHMARK(BM_MedianOfTenSecondsOfPings);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return orvane::bench::runWithRatios(
        argc, argv,
        {{"BM_UpdateAndRepaint", "BM_Memcpy64KiB", 1.0, 50.0},
         {"BM_MedianOfTenSecondsOfPings", "BM_Memcpy64KiB", 1.0, 1.0}});
}
