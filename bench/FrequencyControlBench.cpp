// The cost of repainting the frequency readout: unchanged (the hover moving, a window
// exposed), and with a new frequency every time (a drag or the radio's reports), against
// drawing the same text once with QPainter, what an uncached readout pays on every paint. At
// the screen's pixel ratio: run with QT_SCALE_FACTOR=2 for a HiDPI screen.

#include "RatioReport.h"

#include "protocol/BCD.h"
#include "protocol/CIVFrame.h"
#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "ui/panel/FrequencyDisplay.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace orvane;

// Sized in device pixels but painted in points: at a ratio of 2, a 300 x 80 widget gets a 600 x
// 160 image. The ratio must be set before anything paints, or the drawing would cover only a
// quarter of it.
QImage canvasFor(const QWidget &widget) {
    const double dpr = widget.devicePixelRatioF();
    QImage image((QSizeF(widget.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

// The frequency travels as five BCD bytes, lowest digits first: 14'074'000 becomes 00 40 07 14 00.
CIVFrame frequencyReport(std::int64_t hertz) {
    return {controllerAddress, 0x94, 0x03, bcdLittleEndian(hertz, 5)};
}

// Member order matters: the radio is built on the clock and the display on the radio, so
// destruction runs the other way. The frame is handed straight to the controller, so no connection
// is needed.
struct Readout {
    QtClock clock;
    RadioController radio{clock};
    std::unique_ptr<FrequencyDisplay> display;
    Readout() {
        display = std::make_unique<FrequencyDisplay>(radio);
        display->resize(display->sizeHint());
        radio.handleFrame(frequencyReport(14'074'000));
    }
};

void BM_DrawTextOnce(benchmark::State &state) {
    Readout readout;
    auto canvas = canvasFor(*readout.display);
    auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(52);
    font.setWeight(QFont::Medium);
    const QString text = QStringLiteral("14.074.000");
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.drawText(QPointF(4, 60), text);
        // Ends painting inside the timed pass, before the pixels are looked at.
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTextOnce);

void BM_RepaintUnchanged(benchmark::State &state) {
    Readout readout;
    auto canvas = canvasFor(*readout.display);
    for (auto _ : state) {
        // No frame arrives between passes, so each render repaints the same frequency.
        readout.display->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintUnchanged);

void BM_RepaintRetuned(benchmark::State &state) {
    Readout readout;
    auto canvas = canvasFor(*readout.display);
    std::int64_t hertz = 14'074'000;
    for (auto _ : state) {
        // Each pass reports a new frequency, 14'074'010 first, so no earlier pass has drawn it.
        // Encoding and handling the report are timed along with the repaint.
        hertz += 10;
        readout.radio.handleFrame(frequencyReport(hertz));
        readout.display->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintRetuned);

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform when constructed; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return orvane::bench::runWithRatios(argc, argv,
                                        {
                                            {"BM_RepaintUnchanged", "BM_DrawTextOnce", 1.0, {}},
                                            {"BM_RepaintRetuned", "BM_DrawTextOnce", 1.0, {}},
                                        });
}
