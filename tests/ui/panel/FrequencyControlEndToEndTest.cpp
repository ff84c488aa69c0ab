// The frequency control on a controller connected to the radio simulator over its
// pseudo-terminal, in real time: a drag, the wheel and a typed frequency each retune the radio.

#include "support/EventLoop.h"
#include "ui/SimulatedRadioTest.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrequencyDisplay.h"

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace orvane::sim {
namespace {

using orvane::testing::spinUntil;
using namespace std::chrono_literals;

// These tests drive the control with real mouse, wheel and key events and then poll the simulated
// radio until it reports the expected frequency. SetUp starts the radio, shows the control,
// connects, and waits for the first frequency to arrive. Each test depends on that order, because
// a digit can only be aimed at once it is laid out and tuned.
class FrequencyControlEndToEnd : public SimulatedRadioTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startRadio());
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
        ASSERT_NO_FATAL_FAILURE(connectToRadio());
        // The drag and wheel tests expect offsets from this frequency, so input sent before it is
        // known would have no fixed starting point.
        ASSERT_TRUE(spinUntil([&] { return controller.state().frequency == tunedAtStart; }, 10s));
    }

    // Place counts powers of ten, so 3 is the kilohertz digit. A place without a cell gives the
    // null point.
    QPoint on(int place) const {
        const auto *cell = control.display().digits().cell(place);
        return cell ? cell->rect.center().toPoint() : QPoint();
    }

    FrequencyControl control{settings, controller};
};

TEST_F(FrequencyControlEndToEnd, DraggingTheKilohertzDigitRetunesTheRadio) {
    auto &display = control.display();
    const auto from = on(3);
    QTest::mousePress(&display, Qt::LeftButton, {}, from);
    // Upward is negative and a step takes twelve points: -12 gives the first and -26, past 24, the
    // second, hence +2000 Hz.
    for (const int dy : {-6, -12, -20, -26})
        QTest::mouseMove(&display, from + QPoint(0, dy));
    QTest::mouseRelease(&display, Qt::LeftButton, {}, from + QPoint(0, -26));
    EXPECT_EQ(display.text(), QStringLiteral("14.202.000")) << "at once, before the radio answers";
    EXPECT_TRUE(spinUntil([&] { return radioTunedTo(tunedAtStart + 2000); }, 5s));
}

TEST_F(FrequencyControlEndToEnd, AWheelNotchOnTheHundredsRetunesTheRadio) {
    auto &display = control.display();
    QTest::mouseMove(&display, on(2));
    // An angle of -120 eighths of a degree is one notch down, which takes one from the hundreds
    // digit.
    QWheelEvent notch(on(2), display.mapToGlobal(QPointF(on(2))), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&display, &notch);
    EXPECT_TRUE(spinUntil([&] { return radioTunedTo(tunedAtStart - 100); }, 5s));
}

TEST_F(FrequencyControlEndToEnd, ATypedFrequencyRetunesTheRadio) {
    control.beginEntry();
    auto &entry = control.entryField();
    entry.selectAll();
    QTest::keyClicks(&entry, QStringLiteral("7.074 MHz"));
    QTest::keyClick(&entry, Qt::Key_Return);
    EXPECT_FALSE(control.isEditing());
    EXPECT_TRUE(spinUntil([&] { return radioTunedTo(7'074'000); }, 5s));
    EXPECT_TRUE(spinUntil([&] { return control.display().text() == "7.074.000"; }, 5s));
}

} // namespace
} // namespace orvane::sim
