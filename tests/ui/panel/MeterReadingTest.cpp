// The meters' readings as the panel shows them: the SWR calibration between and beyond its
// points, and each meter's fill and text at the readings that matter.

#include "ui/panel/MeterReading.h"
#include "ui/panel/MeterBar.h"

#include "support/CaseName.h"
#include "support/EventLoop.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

// Pairs a raw meter reading with the ratio it must calibrate to.
struct SwrCase {
    std::int64_t reading;
    double ratio;
};

class SwrCalibration : public ::testing::TestWithParam<SwrCase> {};

TEST_P(SwrCalibration, InterpolatesBetweenThePointsAndHoldsTheEnds) {
    EXPECT_NEAR(standingWaveRatio(GetParam().reading), GetParam().ratio, 1e-9);
}

// -5 and 300 lie outside the scale and must hold the end ratios, 1.0 and 6.0. 24, 64 and 100 each
// sit halfway between two neighbouring cases: 64 is midway from 48 (1.5) to 80 (2.0), hence 1.75.
// A change to the calibration points has to be carried into these figures.
INSTANTIATE_TEST_SUITE_P(
    Readings, SwrCalibration,
    ::testing::Values(SwrCase{-5, 1.0}, SwrCase{0, 1.0}, SwrCase{24, 1.25}, SwrCase{48, 1.5},
                      SwrCase{64, 1.75}, SwrCase{80, 2.0}, SwrCase{100, 2.5}, SwrCase{120, 3.0},
                      SwrCase{200, 3.0 + 80.0 / 135.0 * 3.0}, SwrCase{255, 6.0}, SwrCase{300, 6.0}),
    [](const auto &info) {
        return testing::caseName("reading", std::to_string(info.param.reading));
    });

// One meter reading to check: report writes the raw level into a fresh state, meter turns that
// state into a reading, and value is the expected fill, where 1.0 is a full bar.
struct MeterCase {
    const char *name;
    std::function<void(RadioState &)> report;
    std::function<MeterReading(const RadioState &)> meter;
    double value;
    QString text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MeterCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MeterCase &c, std::ostream *out) {
    *out << c.name;
}

// Fixes the rated output at 100 W, so that the power meter fits the one-argument signature
// MeterCase::meter takes.
MeterReading power100W(const RadioState &state) {
    return powerMeterReading(state, 100);
}

class Meters : public ::testing::TestWithParam<MeterCase> {};

// The state starts out default-constructed, so a case whose report does nothing shows what a meter
// reads before the radio has sent a level.
TEST_P(Meters, FillAndText) {
    const auto &c = GetParam();
    RadioState state;
    c.report(state);
    const auto reading = c.meter(state);
    EXPECT_NEAR(reading.value, c.value, 0.005);
    EXPECT_EQ(reading.text, c.text);
}

// Expected text of an SWR, power or S reading that is unknown; the ALC meter is expected to say 0%
// instead.
const QString dash = QStringLiteral("\u2014");

// SWR fill is (ratio - 1) * 0.5, so 2.5 gives 0.75 and a ratio of 3 fills the bar. SWR and power
// may go past 1.0 (255 / 213 is about 1.197, shown as 120 W), while ALC is held at 1.0: 60 is
// half, and 150 is still 100%.
INSTANTIATE_TEST_SUITE_P(
    Panel, Meters,
    ::testing::Values(
        MeterCase{"Swr100", [](RadioState &s) { s.swrMeter = 100; }, swrMeterReading, 0.75, "2.5"},
        // 4.78 by the calibration's straight line from 120 (3.0) to 255 (6.0).
        MeterCase{"Swr200IsBeyondFull", [](RadioState &s) { s.swrMeter = 200; }, swrMeterReading,
                  (3.0 + 80.0 / 135.0 * 3.0 - 1.0) * 0.5, "4.8"},
        MeterCase{"SwrUnknown", [](RadioState &) {}, swrMeterReading, 0.0, dash},
        MeterCase{"PowerAtRatedOutput", [](RadioState &s) { s.powerMeter = 213; }, power100W, 1.0,
                  "100 W"},
        MeterCase{"Power255Overfills", [](RadioState &s) { s.powerMeter = 255; }, power100W,
                  255.0 / 213.0, "120 W"},
        MeterCase{"PowerUnknown", [](RadioState &) {}, power100W, 0.0, dash},
        MeterCase{"Alc60", [](RadioState &s) { s.alcMeter = 60; }, alcMeterReading, 0.5, "50%"},
        MeterCase{"Alc150IsHeldFull", [](RadioState &s) { s.alcMeter = 150; }, alcMeterReading, 1.0,
                  "100%"},
        MeterCase{"AlcUnknown", [](RadioState &) {}, alcMeterReading, 0.0, "0%"},
        MeterCase{"S5", [](RadioState &s) { s.sMeter = 60; }, sMeterReading, 60.0 / 241.0, "S5"},
        MeterCase{"S9", [](RadioState &s) { s.sMeter = 120; }, sMeterReading, 120.0 / 241.0, "S9"},
        MeterCase{"S9Plus60", [](RadioState &s) { s.sMeter = 241; }, sMeterReading, 1.0,
                  "S9+60 dB"},
        MeterCase{"SUnknown", [](RadioState &) {}, sMeterReading, 0.0, dash}),
    [](const auto &info) { return std::string(info.param.name); });

/// Whether the track's far end, just inside its rounded cap, is painted in the bar's red.
bool farEndIsFilled(MeterBar &meter) {
    meter.resize(200, meter.sizeHint().height());
    const auto image = meter.grab().toImage();
    // Samples five pixels in from the right edge and half a track height up from the bottom, which
    // relies on the track lying along the widget's lower edge.
    const auto colour =
        image.pixelColor(image.width() - 5, image.height() - MeterBar::trackHeight / 2);
    // Strong red with weak green rules out white and greys, whose channels are equal, without
    // tying the test to one exact shade.
    return colour.red() > 200 && colour.green() < 120;
}

// The bar is never shown here, so each value is expected in the very next grab, with no slide to
// wait for. Going from overfull to 0 and then to 1.0 also proves that no earlier fill lingers.
TEST(MeterBar, AnOverfilledBarIsDrawnFullAndAnEmptyOneNotAtAll) {
    MeterBar meter(QStringLiteral("Po"));
    meter.setValue(255.0 / 213.0);
    EXPECT_TRUE(farEndIsFilled(meter));
    meter.setValue(0.0);
    EXPECT_FALSE(farEndIsFilled(meter));
    meter.setValue(1.0);
    EXPECT_TRUE(farEndIsFilled(meter));
}

TEST(MeterBar, AShownBarSlidesToItsNewValue) {
    MeterBar meter(QStringLiteral("S"));
    meter.resize(200, meter.sizeHint().height());
    meter.show();
    // The window must be exposed before the value is set, since the slide under test belongs to a
    // bar that is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    meter.setValue(0.5);
    // value() gives the target at once, while shownValue() trails behind it as the bar moves.
    EXPECT_EQ(meter.value(), 0.5);
    EXPECT_LT(meter.shownValue(), 0.5) << "not there at once";
    // Runs the event loop until the slide ends; the exact comparison demands that it lands on the
    // target and not merely near it.
    EXPECT_TRUE(testing::spinUntil([&] { return meter.shownValue() == 0.5; }));
}

} // namespace
} // namespace orvane
