// What the live microphone meter of the audio settings tab costs the GUI thread, on a private
// PulseAudio server whose virtual microphone the bench talks into. The tab sits in a 500 × 560
// tab widget as in the settings window, and each pass runs for a few seconds:
// - another tab shown (the meter and its capture stopped), as the baseline;
// - the audio tab shown with a steady tone on the microphone, so the level moves a little on
//   every update;
// - the audio tab shown with a tone whose level jumps every 150 ms, so the level's text changes
//   too.
// For each: the GUI thread's own CPU time (CLOCK_THREAD_CPUTIME_ID) as a share of one core, and
// the wall time, as a share of the pass, spent handling the capture's level reports (monitor,
// view and meter), driving the meter's 0.1 s slide, painting the meter, and repainting and
// flushing the window. Printed, never judged.

#include "EventLoopTiming.h"
#include "PulseServer.h"
#include "SignalMeasure.h"

#include "audio/MicrophoneMonitor.h"
#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"
#include "ui/settings/AudioLevelMeter.h"
#include "ui/settings/AudioSettingsView.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

using namespace orvane;
using orvane::bench::runFor;
using orvane::bench::threadSeconds;
using orvane::bench::waitUntil;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

/// Wall time spent delivering the events that make up the meter's work on the GUI thread.
struct Spent {
    qint64 reports = 0;   ///< the capture's level reports, posted to the application object
    qint64 animation = 0; ///< the animation driver's ticks that slide the level
    qint64 meterPaint = 0;
    qint64 windowRepaint = 0; ///< the window's update requests: every paint, and the flush
    int reportCount = 0;
    int meterPaints = 0;
    int windowRepaints = 0;
};

/// Times every event on its way to the parts that are watched. Nested deliveries (the meter's
/// paint inside the window's repaint) are counted in both.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        qint64 *bucket = nullptr;
        int *count = nullptr;
        if (spent && meter && window) {
            if (receiver == this && event->type() == QEvent::MetaCall) {
                bucket = &spent->reports;
                count = &spent->reportCount;
            } else if (event->type() == QEvent::Timer &&
                       qobject_cast<QAnimationDriver *>(receiver)) {
                bucket = &spent->animation;
            } else if (receiver == meter && event->type() == QEvent::Paint) {
                bucket = &spent->meterPaint;
                count = &spent->meterPaints;
            } else if (receiver == window && event->type() == QEvent::UpdateRequest) {
                bucket = &spent->windowRepaint;
                count = &spent->windowRepaints;
            }
        }
        if (!bucket)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        *bucket += clock.nsecsElapsed();
        if (count)
            ++*count;
        return handled;
    }

    Spent *spent = nullptr;
    QObject *meter = nullptr;
    QObject *window = nullptr;
};

std::vector<float> jumpingTone() {
    std::vector<float> samples;
    for (double amplitude : {0.8, 0.05, 0.4, 0.01, 0.6, 0.1}) {
        const auto part = sine(500, amplitude, 0.15);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

void report(const char *name, const Spent &spent, double cpu, double wall) {
    const auto share = [&](qint64 ns) { return 100.0 * double(ns) / 1e9 / wall; };
    std::printf("  %-34s %5.2f%% of a core (GUI thread CPU)\n", name, 100.0 * cpu / wall);
    std::printf("      level reports   %5.1f/s  %6.3f%% of wall time\n", spent.reportCount / wall,
                share(spent.reports));
    std::printf("      slide (animation ticks)  %6.3f%%\n", share(spent.animation));
    std::printf("      meter paints    %5.1f/s  %6.3f%%  (%.0f us each)\n",
                spent.meterPaints / wall, share(spent.meterPaint),
                spent.meterPaints ? double(spent.meterPaint) / 1e3 / spent.meterPaints : 0.0);
    std::printf("      window repaints %5.1f/s  %6.3f%%  (paint and flush)\n",
                spent.windowRepaints / wall, share(spent.windowRepaint));
}

struct Pass {
    const char *name;
    int tab;
    std::vector<float> voice; // empty: the microphone is silent
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    auto duration = 5s;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--quick" || argument.startsWith("--benchmark_min_time"))
            duration = 2s;
    }

    PulseServer server;
    server.SetUp();
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        std::fprintf(stderr, "bench_microphone_meter: the audio server did not start\n");
        return 1;
    }
    int result = 0;
    {
        QTemporaryDir directory;
        QSettings store(directory.filePath("Orvane.conf"), QSettings::IniFormat);
        MemoryCredentialStore credentials;
        AppSettings settings(store, credentials);

        QTabWidget window;
        auto *view = new AudioSettingsView(settings);
        window.addTab(new QLabel(QStringLiteral("Another tab")), QStringLiteral("Connection"));
        window.addTab(view, QStringLiteral("Audio"));
        window.resize(500, 560);
        window.show();
        application.meter = &view->levelMeter();
        application.window = &window;

        std::printf("The audio tab's microphone meter, %lld s per pass, window %dx%d:\n",
                    static_cast<long long>(duration.count()), window.width(), window.height());
        const Pass passes[] = {
            {"another tab shown (baseline)", 0, {}},
            {"audio tab, steady tone at -9 dBFS", 1, sine(500, 0.5, 0.2)},
            {"audio tab, level jumping (150 ms)", 1, jumpingTone()},
        };
        for (const auto &pass : passes) {
            window.setCurrentIndex(pass.tab);
            std::unique_ptr<MicrophoneVoice> voice;
            if (!pass.voice.empty())
                voice = std::make_unique<MicrophoneVoice>(pass.voice);
            if (pass.tab == 1 && !waitUntil([&] { return view->monitor().level() > -60; }, 10s)) {
                std::fprintf(stderr, "bench_microphone_meter: the meter never moved\n");
                result = 1;
                break;
            }
            runFor(500ms); // into the steady state
            Spent spent;
            application.spent = &spent;
            QElapsedTimer wall;
            wall.start();
            const double cpuBefore = threadSeconds();
            runFor(duration);
            const double cpu = threadSeconds() - cpuBefore;
            const double seconds = double(wall.nsecsElapsed()) / 1e9;
            application.spent = nullptr;
            report(pass.name, spent, cpu, seconds);
        }
        application.meter = nullptr;
        application.window = nullptr;
        window.setCurrentIndex(0);
        waitUntil([&] { return !view->monitor().isRunning(); }, 5s);
    }
    // The capture closes on the thread pool and reports to the application: let it finish.
    QThreadPool::globalInstance()->waitForDone();
    server.TearDown();
    return result;
}
