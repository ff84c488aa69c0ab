// The GUI thread's own CPU time with the main window shown while the simulated radio streams its
// scope at 20 sweeps a second over USB, at the smallest window size and at full HD: as a share of
// one core, and as a ratio to the least that many repaints could cost, one plain drawImage of an
// unscaled image of the scope area's size per sweep, measured in the same run. Also how long a
// sweep takes from its publication by the controller to the end of the window's next paint that
// drew the spectrum, against one frame at 60 Hz. At the smallest size once more with the S meter
// moving on every poll, and for each pass the share of the controls panel's own painting, with
// every group of its second row (receive, transmit, CW) open.
//
// CPU time is the thread's own (CLOCK_THREAD_CPUTIME_ID), so other work on a shared machine
// does not count; beside it the whole process's, which takes in Qt's drawing threads but also
// the simulated radio's. The latency is wall-clock time and is reported, not judged.
//
// Then once more at two device pixels per point, the full HD window being 3840 x 2160 device
// pixels (the program runs itself again with QT_SCALE_FACTOR=2): there the GUI thread must stay
// under 10 % of a core.

#include "EventLoopTiming.h"
#include "RadioSimulator.h"
#include "protocol/BCD.h"
#include "protocol/CIVCommandCodes.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"
#include "support/ScriptedAudio.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

using namespace orvane;
using orvane::bench::runFor;
using orvane::bench::threadSeconds;
using orvane::bench::waitUntil;
using namespace std::chrono_literals;

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Times each published sweep until the end of the first window paint after it that repainted
/// the spectrum view. The window's update request is handled inside the filter, so the time
/// taken is after painting and flushing.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget &window, QWidget &spectrum)
        : window_(window)
        , spectrum_(spectrum) {
        clock_.start();
        window.installEventFilter(this);
        spectrum.installEventFilter(this);
    }

    void published() {
        if (!pending_)
            pending_ = clock_.nsecsElapsed();
        ++published_;
    }

    std::vector<double> latenciesMs;
    int published_ = 0;
    int spectrumPaints = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (object == &spectrum_ && event->type() == QEvent::Paint) {
            ++spectrumPaints;
            paintedSpectrum_ = true;
        }
        if (object == &window_ && event->type() == QEvent::UpdateRequest && !isInside_) {
            isInside_ = true;
            paintedSpectrum_ = false;
            object->event(event);
            isInside_ = false;
            if (paintedSpectrum_ && pending_) {
                latenciesMs.push_back(double(clock_.nsecsElapsed() - *pending_) / 1e6);
                pending_.reset();
            }
            return true;
        }
        return false;
    }

private:
    QWidget &window_;
    QWidget &spectrum_;
    QElapsedTimer clock_;
    std::optional<qint64> pending_;
    bool isInside_ = false;
    bool paintedSpectrum_ = false;
};

/// The GUI thread's CPU time spent painting the controls panel and its parts, and how often the
/// radio's state changed meanwhile (the meters alone change it 25 times a second).
class PanelWatch : public QObject {
public:
    PanelWatch(QWidget &panel, RadioController &radio) {
        panel.installEventFilter(this);
        for (auto *part : panel.findChildren<QWidget *>())
            part->installEventFilter(this);
        connection_ = QObject::connect(&radio, &RadioController::stateChanged, this,
                                       [this] { ++stateChanges; });
    }
    ~PanelWatch() override { QObject::disconnect(connection_); }

    double paintSeconds = 0;
    int paints = 0;
    int stateChanges = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() != QEvent::Paint || isInside_)
            return false;
        isInside_ = true;
        const double before = threadSeconds();
        object->event(event);
        paintSeconds += threadSeconds() - before;
        ++paints;
        isInside_ = false;
        return true;
    }

private:
    QMetaObject::Connection connection_;
    bool isInside_ = false;
};

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    double processSeconds = 0;
    int sweepsSent = 0; ///< by the radio
    int sweeps = 0;     ///< published by the controller
    int spectrumPaints = 0;
    double panelPaintSeconds = 0;
    int panelPaints = 0;
    int stateChanges = 0;
    QSize scopeSize;
    std::vector<double> latenciesMs;
};

Measured measureWindow(RadioController &radio, AppSettings &settings,
                       const sim::RadioSimulator &simulator, QSize size,
                       std::chrono::milliseconds duration, bool movesSMeter) {
    MainWindow window(settings, radio);
    window.resize(size);
    window.show();
    auto *area = window.findChild<ScopeArea *>();
    auto *spectrum = window.findChild<SpectrumView *>();
    if (!area || !spectrum)
        return {};
    runFor(500ms); // the first paints, and a few sweeps

    PaintWatch watch(window, *spectrum);
    PanelWatch panel(window.controlsPanel(), radio);
    const auto connection = QObject::connect(&radio, &RadioController::spectrumChanged, &watch,
                                             [&] { watch.published(); });
    // The simulated band is quiet where it is tuned: a reading of our own between each two of
    // the radio's makes the S meter move on every poll of it, and back on the radio's reply.
    QTimer sMeter;
    int step = 0;
    QObject::connect(&sMeter, &QTimer::timeout, &sMeter, [&] {
        const std::int64_t reading = 40 + (step++ * 37) % 160;
        Bytes payload{civcode::meterS};
        const auto digits = bcdBigEndian(reading, 2);
        payload.insert(payload.end(), digits.begin(), digits.end());
        radio.handleFrame(
            CIVFrame{0xE0, defaultCIVAddress(RadioModel::ic7300), civcode::meter, payload});
    });
    if (movesSMeter)
        sMeter.start(RadioController::pollInterval);
    QElapsedTimer wall;
    wall.start();
    const auto sentBefore = simulator.snapshot().radio.scopeSweepsSent;
    const double cpuBefore = threadSeconds();
    const double processBefore = processSeconds();
    runFor(duration);
    const double processTime = processSeconds() - processBefore;
    Measured result;
    result.processSeconds = processTime;
    result.sweepsSent = int(simulator.snapshot().radio.scopeSweepsSent - sentBefore);
    result.cpuSeconds = threadSeconds() - cpuBefore;
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    QObject::disconnect(connection);
    result.sweeps = watch.published_;
    result.spectrumPaints = watch.spectrumPaints;
    result.panelPaintSeconds = panel.paintSeconds;
    result.panelPaints = panel.paints;
    result.stateChanges = panel.stateChanges;
    result.scopeSize = area->size();
    result.latenciesMs = watch.latenciesMs;
    return result;
}

/// The least a repaint of the scope area per sweep costs: one unscaled image of its size drawn
/// onto a surface of its size, `count` times.
double baselineSeconds(QSize size, int count) {
    // In device pixels, as the window draws them.
    size *= qApp->devicePixelRatio();
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 40, 120));
    const double before = threadSeconds();
    for (int i = 0; i < count; ++i) {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
    }
    return threadSeconds() - before;
}

/// Runs this program again at two device pixels per point for the full HD pass alone.
int runScaledPass(const QStringList &arguments) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList(arguments)
                                                             << QStringLiteral("--scaled-pass"));
    if (!child.waitForFinished(-1))
        return 1;
    return child.exitCode();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * p))];
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto duration = 20s;
    bool scaledPass = false;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--quick" || argument.startsWith("--benchmark_min_time"))
            duration = 3s;
        if (argument == "--scaled-pass")
            scaledPass = true;
        else
            arguments << QString::fromLocal8Bit(argument);
    }

    QTemporaryDir directory;
    QSettings store(directory.filePath("Orvane.conf"), QSettings::IniFormat);
    MemoryCredentialStore credentials;
    AppSettings settings(store, credentials);

    sim::SimulatorOptions options;
    options.radio.model = RadioModel::ic7300;
    options.radio.scopeRate = 20.0;
    options.lan = false;
    sim::RadioSimulator simulator(options);
    if (const auto error = simulator.start()) {
        std::fprintf(stderr, "bench_main_window: %s\n", error->toLocal8Bit().constData());
        return 1;
    }
    settings.setRigModel(RadioModel::ic7300);
    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(simulator.serialPath());
    settings.setBaudRate(115'200);
    // Every group of the panel open: the most controls the window shows.
    settings.setPanelSections({true, true, true});

    QtClock clock;
    // No audio system: the figures are the window's and the session's, not the audio's.
    RadioController radio(clock, makeTransport, std::make_shared<testing::NoAudio>());
    radio.connect(settings);
    if (!waitUntil([&] { return radio.spectrum().has_value(); }, 20s)) {
        std::fprintf(stderr, "bench_main_window: no spectrum from the simulator: %s\n",
                     radio.status().message().toLocal8Bit().constData());
        return 1;
    }

    const double scale = application.devicePixelRatio();
    std::printf("Main window at %.0f device pixels per point, GUI thread CPU over %lld s per size; "
                "the simulated IC-7300 sends %.0f sweeps a second over USB.\n",
                scale, static_cast<long long>(duration.count()), options.radio.scopeRate);
    struct Pass {
        QSize size;
        bool movesSMeter;
    };
    std::vector<Pass> passes{Pass{QSize(1920, 1080), false}};
    if (!scaledPass)
        passes = {Pass{QSize(1040, 620), false}, Pass{QSize(1040, 620), true},
                  Pass{QSize(1920, 1080), false}};
    for (const auto [size, movesSMeter] : passes) {
        if (movesSMeter)
            std::printf("  With the S meter moving on every poll:\n");
        const auto measured =
            measureWindow(radio, settings, simulator, size, duration, movesSMeter);
        if (measured.sweeps == 0) {
            std::fprintf(stderr, "bench_main_window: no sweep at %dx%d\n", size.width(),
                         size.height());
            return 1;
        }
        const double baseline = baselineSeconds(measured.scopeSize, measured.sweeps);
        const double share = 100.0 * measured.cpuSeconds / measured.seconds;
        const auto &latencies = measured.latenciesMs;
        const auto withinFrame = std::count_if(latencies.begin(), latencies.end(),
                                               [](double ms) { return ms <= 1000.0 / 60.0; });
        std::printf(
            "  %4dx%-4d  %5.1f%% of a core  %7.0f us/published sweep  (%6.1fx one drawImage of the "
            "%dx%d scope area per sweep)\n",
            size.width(), size.height(), share, 1e6 * measured.cpuSeconds / measured.sweeps,
            measured.cpuSeconds / baseline, measured.scopeSize.width(),
            measured.scopeSize.height());
        std::printf("             %.1f sweeps/s sent, %.1f published, %.1f spectrum paints/s; "
                    "publication to painted: median %.1f ms, p99 %.1f ms, %.0f%% within one "
                    "60 Hz frame\n",
                    measured.sweepsSent / measured.seconds, measured.sweeps / measured.seconds,
                    measured.spectrumPaints / measured.seconds, percentile(latencies, 0.5),
                    percentile(latencies, 0.99),
                    latencies.empty() ? 0.0
                                      : 100.0 * double(withinFrame) / double(latencies.size()));
        std::printf("             controls panel: %.1f paints/s for %.1f state changes/s, "
                    "%.2f%% of a core painting\n",
                    measured.panelPaints / measured.seconds,
                    measured.stateChanges / measured.seconds,
                    100.0 * measured.panelPaintSeconds / measured.seconds);
        std::printf("             whole process (with the simulated radio and Qt's drawing "
                    "threads): %.1f%% of a core\n",
                    100.0 * measured.processSeconds / measured.seconds);
        if (scale >= 2.0 && size.width() >= 1920)
            std::printf("             %dx%d device pixels: GUI thread %.1f%% of a core, target "
                        "under 10%%: %s\n",
                        int(size.width() * scale), int(size.height() * scale), share,
                        share < 10.0 ? "met" : "MISSED");
    }

    bool done = false;
    radio.shutdown([&] { done = true; });
    waitUntil([&] { return done; }, 3s);
    if (!scaledPass && scale < 2.0) {
        std::fflush(stdout);
        return runScaledPass(arguments);
    }
    return 0;
}
