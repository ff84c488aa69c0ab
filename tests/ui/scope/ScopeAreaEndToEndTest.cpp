// A bound scope area on a controller connected to the radio simulator over its pseudo-terminal,
// in real time: the pointer and the scope bar reach the radio, and what the radio then sweeps
// comes back into the views.

#include "support/EventLoop.h"
#include "ui/SimulatedRadioTest.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/ScopeControls.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::sim {
namespace {

using orvane::testing::spinUntil;
using namespace std::chrono_literals;

class ScopeAreaEndToEnd : public SimulatedRadioTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startRadio());
        settings.setTuningStepHz(1000);
        area.resize(1024, 420);
        area.bind(controller, settings);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        ASSERT_NO_FATAL_FAILURE(connectToRadio());
        ASSERT_TRUE(spinUntil(
            [&] { return controller.spectrum() && controller.state().frequency == tunedAtStart; },
            10s));
    }

    std::optional<std::int64_t> width() const {
        const auto &frame = controller.spectrum();
        return frame ? std::optional(frame->upperEdge - frame->lowerEdge) : std::nullopt;
    }

    ScopeArea area;
};

TEST_F(ScopeAreaEndToEnd, AClickOnTheWaterfallTunesTheRadioAndTheScopeFollows) {
    // The simulator's centre mode shows ±25 kHz around the tuned frequency.
    ASSERT_EQ(controller.spectrum()->lowerEdge, tunedAtStart - 25'000);
    ASSERT_EQ(width(), 50'000);
    // Three quarters across is 12.5 kHz above: half a step, so the 1 kHz step rounds it up.
    auto &waterfall = area.waterfall();
    QTest::mouseClick(&waterfall, Qt::LeftButton, {}, QPoint(768, waterfall.height() / 2));
    EXPECT_EQ(controller.state().frequency, tunedAtStart + 13'000);
    EXPECT_TRUE(spinUntil([&] { return radioTunedTo(tunedAtStart + 13'000); }, 5s));

    // Until the radio sweeps around the new frequency the views are moved; then the trace is
    // not, and the waterfall, whose rows move by whole bins, by less than one bin.
    const auto &frame = controller.spectrum();
    EXPECT_TRUE(spinUntil(
        [&] {
            return frame->lowerEdge == tunedAtStart + 13'000 - 25'000 &&
                   area.spectrum().displayOffset() == 0.0 &&
                   std::abs(area.waterfall().displayOffset()) <
                       1.0 / static_cast<double>(frame->points.size());
        },
        5s))
        << frame->lowerEdge << " " << area.spectrum().displayOffset() << " "
        << area.waterfall().displayOffset();
}

TEST_F(ScopeAreaEndToEnd, AWheelNotchTunesTheRadioOneStep) {
    auto &spectrum = area.spectrum();
    QWheelEvent notch(QPointF(500, 100), spectrum.mapToGlobal(QPointF(500, 100)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&spectrum, &notch);
    EXPECT_TRUE(spinUntil([&] { return radioTunedTo(tunedAtStart + 1000); }, 5s));
}

TEST_F(ScopeAreaEndToEnd, TheScopeBarChangesTheRadiosSpan) {
    auto *bar = area.controls();
    ASSERT_TRUE(spinUntil([&] { return bar->isVisible() && bar->isEnabled(); }, 5s));
    QToolButton *zoomIn = nullptr;
    for (auto *button : bar->findChildren<QToolButton *>())
        if (button->accessibleName() == QStringLiteral("Zoom In"))
            zoomIn = button;
    ASSERT_NE(zoomIn, nullptr);

    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return width() == 20'000; }, 5s)) << "±10 kHz";

    auto *spanMenu = bar->findChild<QComboBox *>();
    ASSERT_NE(spanMenu, nullptr);
    spanMenu->showPopup();
    auto *list = spanMenu->view();
    ASSERT_TRUE(spinUntil([&] { return list->isVisible(); }, 5s));
    const int entry = 5; // ±100 kHz
    const auto item = list->visualRect(list->model()->index(entry, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    EXPECT_TRUE(spinUntil([&] { return width() == 200'000; }, 5s));
    EXPECT_TRUE(spinUntil([&] { return spanMenu->currentIndex() == entry; }, 5s));

    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty()) {
        // A few seconds of the band in the waterfall first.
        testing::spinFor(3s);
        area.grab().save(QDir(directory).filePath(QStringLiteral("ui-scope-area-simulator.png")));
    }
}

} // namespace
} // namespace orvane::sim
