// The cost of the scope area per sweep: the waterfall takes the raw sweep, the spectrum a new
// processed frame, and the three views repaint, against drawing one unscaled image of the
// area's size, the least a repaint of that many pixels can cost. Two areas, the scope of a
// 1040 x 620 window and of a 1920 x 1080 one, each at one and two device pixels per point.
//
// Every time is the process's CPU time per iteration, handed to Google Benchmark as manual
// time so that the ratios compare CPU with CPU: Qt's raster engine passes large fills to its
// thread pool, so the benchmark thread's own CPU time would hide part of the work and the wall
// time would count waits. Beside it are counters: `wall_us` and `thread_us` per iteration and
// `core_pct_20Hz`, the share of one core the iteration takes at 20 sweeps a second.

#include "RatioReport.h"

#include "SyntheticScope.h"
#include "spectrum/Waterfall.h"
#include "ui/scope/FrequencyRulerView.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace orvane;

constexpr int sweepsPerSecond = 20;
// Sweeps are made before timing, so that only the views and the waterfall are measured;
// cycling through several keeps each repaint a real change.
constexpr int sweepsPrepared = 32;

/// The scope area's size for a window `width` points wide: what the window leaves for the
/// scope at 1040 x 620 and at 1920 x 1080.
QSize areaSize(int width) {
    return width >= 1920 ? QSize(1920, 860) : QSize(1040, 390);
}

double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Runs `body` once per iteration and reports its CPU time as described at the top.
template <typename Body> void timeIterations(benchmark::State &state, Body body) {
    double wall = 0.0;
    double thread = 0.0;
    double process = 0.0;
    for (auto _ : state) {
        const double wallStart = seconds(CLOCK_MONOTONIC);
        const double threadStart = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
        body();
        const double processTime = seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        thread += seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        wall += seconds(CLOCK_MONOTONIC) - wallStart;
        process += processTime;
        state.SetIterationTime(processTime);
    }
    const auto iterations = static_cast<double>(state.iterations());
    if (iterations == 0)
        return;
    state.counters["wall_us"] = wall / iterations * 1e6;
    state.counters["thread_us"] = thread / iterations * 1e6;
    state.counters["core_pct_20Hz"] = process / iterations * sweepsPerSecond * 100.0;
}

QImage canvas(QSize size, int dpr) {
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    return image;
}

/// Draws `widget` and its children as a repaint on screen does: the views are opaque, so the
/// window's background under them is not painted.
void render(QWidget &widget, QImage &target) {
    QPainter painter(&target);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
    benchmark::ClobberMemory();
}

/// Raw sweeps for the waterfall and the processed frames made of them, after a waterfall's
/// worth of history.
struct Sweeps {
    Sweeps() {
        test::SyntheticScope scope;
        for (int i = 0; i < sweepsPrepared; ++i) {
            frames.push_back(scope.advance());
            raw.push_back(scope.lastSweep());
        }
    }
    std::vector<SpectrumFrame> raw;
    std::vector<SpectrumFrame> frames;
};

const Sweeps &sweeps() {
    static const Sweeps prepared;
    return prepared;
}

/// A waterfall with a full history, as after fifteen seconds of listening.
void fill(Waterfall &waterfall) {
    for (std::int64_t i = 0; i < Waterfall::rows; ++i) {
        const SpectrumFrame &sweep = sweeps().raw[static_cast<std::size_t>(i) % sweepsPrepared];
        waterfall.append(sweep.points, sweep.lowerEdge, sweep.upperEdge);
    }
}

void append(Waterfall &waterfall, const SpectrumFrame &sweep, std::int64_t move = 0) {
    waterfall.append(sweep.points, sweep.lowerEdge + move, sweep.upperEdge + move);
}

void BM_DrawUnscaledImage(benchmark::State &state) {
    const QSize size = areaSize(static_cast<int>(state.range(0)));
    const int dpr = static_cast<int>(state.range(1));
    QImage target = canvas(size, dpr);
    QImage picture(size * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(QColor(20, 40, 120));
    timeIterations(state, [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, picture);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    });
}

/// The scope area fed as the main window feeds it, with the waterfall followed in place.
struct Scope {
    explicit Scope(QSize size) {
        fill(waterfall);
        area.resize(size);
        area.setAttribute(Qt::WA_DontShowOnScreen);
        area.show();
        area.spectrum().setTunedFrequency(test::SyntheticScope::tunedFrequency);
        area.spectrum().setPassband(test::SyntheticScope::passband);
        area.ruler().setLowerEdge(test::SyntheticScope::lowerEdge);
        area.ruler().setSpan(test::SyntheticScope::upperEdge - test::SyntheticScope::lowerEdge);
        area.waterfall().setSource(&waterfall);
        QApplication::processEvents();
    }
    Waterfall waterfall;
    ScopeArea area;
};

/// One sweep as it arrives at the steady rate: a row for the waterfall, a frame for the trace.
void BM_ScopeSweep(benchmark::State &state) {
    const QSize size = areaSize(static_cast<int>(state.range(0)));
    const int dpr = static_cast<int>(state.range(1));
    Scope scope(size);
    QImage target = canvas(size, dpr);
    std::size_t sweep = 0;
    timeIterations(state, [&] {
        const std::size_t i = sweep++ % sweepsPrepared;
        append(scope.waterfall, sweeps().raw[i]);
        scope.area.spectrum().setFrame(sweeps().frames[i]);
        render(scope.area, target);
    });
}

/// A sweep while the operator tunes in centre mode: the edges move by a bin each sweep, so the
/// waterfall shifts its history sideways and the view scales every row again.
void BM_ScopeSweepWhileTuning(benchmark::State &state) {
    const QSize size = areaSize(static_cast<int>(state.range(0)));
    const int dpr = static_cast<int>(state.range(1));
    Scope scope(size);
    QImage target = canvas(size, dpr);
    const std::int64_t bin = (test::SyntheticScope::upperEdge - test::SyntheticScope::lowerEdge) /
                             (test::SyntheticScope::bins - 1);
    std::size_t sweep = 0;
    std::int64_t move = 0;
    timeIterations(state, [&] {
        const std::size_t i = sweep++ % sweepsPrepared;
        move += bin;
        append(scope.waterfall, sweeps().raw[i], move);
        SpectrumFrame frame = sweeps().frames[i];
        frame.lowerEdge += move;
        frame.upperEdge += move;
        scope.area.spectrum().setFrame(frame);
        scope.area.ruler().setLowerEdge(frame.lowerEdge);
        render(scope.area, target);
    });
}

/// A repaint between sweeps while the pointer drags: only the display offsets change.
void BM_ScopeOffsetOnly(benchmark::State &state) {
    const QSize size = areaSize(static_cast<int>(state.range(0)));
    const int dpr = static_cast<int>(state.range(1));
    Scope scope(size);
    scope.area.spectrum().setFrame(sweeps().frames[0]);
    QImage target = canvas(size, dpr);
    int step = 0;
    timeIterations(state, [&] {
        const double offset = 0.001 * (++step % 100);
        scope.area.spectrum().setDisplayOffset(offset);
        scope.area.ruler().setDisplayOffset(offset);
        scope.area.waterfall().setDisplayOffset(offset);
        render(scope.area, target);
    });
}

void BM_SpectrumSweep(benchmark::State &state) {
    const QSize size(areaSize(static_cast<int>(state.range(0))).width(), ScopeArea::spectrumHeight);
    const int dpr = static_cast<int>(state.range(1));
    SpectrumView view;
    view.resize(size);
    view.setTunedFrequency(test::SyntheticScope::tunedFrequency);
    view.setPassband(test::SyntheticScope::passband);
    QImage target = canvas(size, dpr);
    std::size_t sweep = 0;
    timeIterations(state, [&] {
        view.setFrame(sweeps().frames[sweep++ % sweepsPrepared]);
        render(view, target);
    });
}

void BM_RulerRepaint(benchmark::State &state) {
    const QSize size(areaSize(static_cast<int>(state.range(0))).width(), ScopeArea::rulerHeight);
    const int dpr = static_cast<int>(state.range(1));
    FrequencyRulerView view;
    view.resize(size);
    view.setSpan(test::SyntheticScope::upperEdge - test::SyntheticScope::lowerEdge);
    QImage target = canvas(size, dpr);
    std::int64_t lower = test::SyntheticScope::lowerEdge;
    timeIterations(state, [&] {
        view.setLowerEdge(++lower);
        render(view, target);
    });
}

QSize waterfallSize(benchmark::State &state) {
    const QSize area = areaSize(static_cast<int>(state.range(0)));
    return {area.width(), area.height() - ScopeArea::spectrumHeight - ScopeArea::rulerHeight};
}

/// The waterfall's append and the view's repaint with its one scaled row.
void BM_WaterfallSweep(benchmark::State &state) {
    const QSize size = waterfallSize(state);
    const int dpr = static_cast<int>(state.range(1));
    Waterfall waterfall;
    fill(waterfall);
    WaterfallView view;
    view.resize(size);
    view.setSource(&waterfall);
    QImage target = canvas(size, dpr);
    std::size_t sweep = 0;
    timeIterations(state, [&] {
        append(waterfall, sweeps().raw[sweep++ % sweepsPrepared]);
        render(view, target);
    });
}

/// The same through `setImage`: the whole history copied out and scaled again on every sweep.
void BM_WaterfallSweepFromImage(benchmark::State &state) {
    const QSize size = waterfallSize(state);
    const int dpr = static_cast<int>(state.range(1));
    Waterfall waterfall;
    fill(waterfall);
    WaterfallView view;
    view.resize(size);
    QImage target = canvas(size, dpr);
    std::size_t sweep = 0;
    timeIterations(state, [&] {
        append(waterfall, sweeps().raw[sweep++ % sweepsPrepared]);
        view.setImage(waterfall.image());
        render(view, target);
    });
}

void areasAndRatios(benchmark::internal::Benchmark *benchmark) {
    benchmark->ArgNames({"width", "dpr"});
    for (const int width : {1040, 1920})
        for (const int dpr : {1, 2})
            benchmark->Args({width, dpr});
    benchmark->UseManualTime();
}

BENCHMARK(BM_DrawUnscaledImage)->Apply(areasAndRatios);
BENCHMARK(BM_ScopeSweep)->Apply(areasAndRatios);
BENCHMARK(BM_ScopeSweepWhileTuning)->Apply(areasAndRatios);
BENCHMARK(BM_ScopeOffsetOnly)->Apply(areasAndRatios);
BENCHMARK(BM_SpectrumSweep)->Apply(areasAndRatios);
BENCHMARK(BM_RulerRepaint)->Apply(areasAndRatios);
BENCHMARK(BM_WaterfallSweep)->Apply(areasAndRatios);
BENCHMARK(BM_WaterfallSweepFromImage)->Apply(areasAndRatios);

std::vector<bench::Ratio> ratios() {
    std::vector<bench::Ratio> result;
    for (const char *subject : {"BM_ScopeSweep", "BM_ScopeSweepWhileTuning", "BM_ScopeOffsetOnly"})
        for (const int width : {1040, 1920})
            for (const int dpr : {1, 2}) {
                const std::string args = "/width:" + std::to_string(width) +
                                         "/dpr:" + std::to_string(dpr) + "/manual_time";
                result.push_back({subject + args, "BM_DrawUnscaledImage" + args, 1.0, {}});
            }
    // Twice the density is four times the pixels; a sweep may cost at most 2.5 times its cost
    // at one pixel per point, and a new waterfall line its line, not the picture.
    for (const char *subject : {"BM_ScopeSweep", "BM_WaterfallSweep"})
        for (const int width : {1040, 1920}) {
            const std::string area = "/width:" + std::to_string(width);
            result.push_back(
                {subject + area + "/dpr:2/manual_time", subject + area + "/dpr:1/manual_time", 1.0,
                 std::string(subject) == "BM_ScopeSweep" && width == 1920 ? std::optional(2.5)
                                                                          : std::nullopt});
        }
    return result;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return orvane::bench::runWithRatios(argc, argv, ratios());
}
