// Memory while connected with the scope running: after a settling spell ("ten minutes") the
// heap must not grow by more than 2 MB over a long one ("two hours"). The radio's sweeps come
// through the scripted link in virtual time, so the controller, the assembler, the processor,
// the waterfall and the window's paints run as they do at 20 sweeps a second, only faster.
//
// Built twice: here, short, among the widget tests (where it catches a gross leak per sweep),
// and as bench_scope_soak with the full spells, for the benchmark suite's long run. The spells
// can also be set with ORVANE_SOAK_SETTLE and ORVANE_SOAK_SWEEPS.

#include "MainWindowFixture.h"
#include "ui/PaintCounter.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>

namespace orvane::testing {
namespace {

#ifdef ORVANE_SOAK_FULL
constexpr int defaultSettle = 12'000;  // ten minutes at 20 sweeps a second
constexpr int defaultSweeps = 144'000; // two hours
#else
constexpr int defaultSettle = 300;
constexpr int defaultSweeps = 900;
#endif

constexpr double allowedGrowth = 2.0 * 1024 * 1024;

int spell(const char *variable, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value > 0 ? value : fallback;
}

/// Everything the heap holds, in small blocks and in mapped ones (images are the latter).
double heapInUse() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

/// A sweep of the 475 bins an IC-7300 sends, centred on 14.074 MHz with a 25 kHz half-span,
/// with a few signals that move from sweep to sweep.
Bytes scopeSweep(int count) {
    Bytes payload{0x00, 0x00, 0x01, 0x01, 0x00};
    const auto centre = bcdLittleEndian(14'074'000, 5);
    const auto halfSpan = bcdLittleEndian(25'000, 5);
    payload.insert(payload.end(), centre.begin(), centre.end());
    payload.insert(payload.end(), halfSpan.begin(), halfSpan.end());
    payload.push_back(0x00);
    for (int bin = 0; bin < 475; ++bin) {
        const int noise = (bin * 7 + count * 13) % 17;
        const bool signal = (bin + count / 8) % 97 < 3;
        payload.push_back(static_cast<std::uint8_t>(signal ? 120 + noise : 30 + noise));
    }
    return radioFrame(0x27, payload);
}

TEST_F(MainWindowTest, ScopeSoakKeepsTheHeapWithinTwoMegabytes) {
    const int settle = spell("ORVANE_SOAK_SETTLE", defaultSettle);
    const int sweeps = spell("ORVANE_SOAK_SWEEPS", defaultSweeps);
    // Fast enough a line for a whole sweep every 50 ms.
    settings.setBaudRate(115'200);
    showWindow();
    connectPlaying();
    reportFrequency(14'074'000);
    window->resize(1280, 800);
    auto &scope = window->scopeArea();
    PaintCounter paints{&scope.spectrum(), &scope.waterfall()};
    int count = 0;
    auto run = [&](int many) {
        for (int i = 0; i < many; ++i) {
            link().push(scopeSweep(count++));
            // The radio answers, as a radio does, so that the link stays alive.
            keepAlive();
            // The scripted link keeps every frame sent for tests to read; that is the test's
            // memory, not the program's.
            link().sent.clear();
            clock.advance(std::chrono::milliseconds(50));
            QCoreApplication::processEvents();
            // Painted on every sweep, as on screen; the platform's own update timer runs on the
            // wall clock, which this does not wait for.
            scope.repaint();
        }
    };
    run(settle);
    ASSERT_TRUE(controller.spectrum().has_value()) << "the sweeps reach the scope";
    EXPECT_GT(paints[&scope.spectrum()], settle / 2) << "the trace is painted";
    EXPECT_GT(paints[&scope.waterfall()], settle / 2) << "the waterfall is painted";
    malloc_trim(0);
    const double settled = heapInUse();
    run(sweeps);
    malloc_trim(0);
    const double after = heapInUse();
    std::printf("Heap after %d sweeps: %.2f MB; after %d more: %.2f MB (%+.3f MB)\n", settle,
                settled / 1048576.0, sweeps, after / 1048576.0, (after - settled) / 1048576.0);
    EXPECT_LT(after - settled, allowedGrowth);
}

} // namespace
} // namespace orvane::testing
