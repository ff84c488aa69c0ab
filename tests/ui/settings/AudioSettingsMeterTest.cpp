// The audio tab's texts, its device-option rule and the microphone meter, without an audio
// server: the parts that turn numbers and device lists into what the operator sees.

#include "ui/DesktopPalette.h"

#include "ui/settings/AudioDeviceOptions.h"
#include "ui/settings/AudioLevelMeter.h"
#include "ui/widgets/PanelStyle.h"

#include <QAccessible>
#include <QImage>

#include <gtest/gtest.h>

#include "support/EventLoop.h"

namespace orvane {
namespace {

using testing::spinUntil;

// The gain is rounded to the nearest half decibel: 3.74 is 7.48 halves, so 7 and "+3.5 dB", while
// 3.76 is 7.52 halves, so 8 and "+4.0 dB". Whatever rounds to zero, from either side, loses both
// its sign and its decimal.
TEST(AudioSettingsGainText, RoundsToHalfDecibelsWithSignAndOneDecimal) {
    struct Case {
        double gain;
        const char *text;
    };
    for (auto c : {Case{0, "0 dB"}, Case{0.2, "0 dB"}, Case{-0.2, "0 dB"}, Case{0.3, "+0.5 dB"},
                   Case{-20, "-20.0 dB"}, Case{20, "+20.0 dB"}, Case{3.74, "+3.5 dB"},
                   Case{3.76, "+4.0 dB"}, Case{-6.6, "-6.5 dB"}})
        EXPECT_EQ(gainText(c.gain), QString(c.text)) << c.gain;
}

TEST(AudioSettingsDeviceOptions, DefaultThenDevicesThenTheMissingStoredOne) {
    // Not in name order, and the expected lists keep this order: deviceOptions lists devices as
    // given and leaves sorting to its caller.
    const std::vector<AudioDevice> devices = {{"usb", "USB Audio CODEC"}, {"mic", "Headset"}};
    struct Case {
        const char *name;
        QString stored;
        std::vector<DeviceOption> expected;
    };
    // An empty stored id stands for the default entry and adds nothing. An id missing from the
    // devices is appended last with that id kept, so the stored choice can still be selected.
    const Case cases[] = {
        {"nothing stored", "", {{"", "Default"}, {"usb", "USB Audio CODEC"}, {"mic", "Headset"}}},
        {"a listed device",
         "mic",
         {{"", "Default"}, {"usb", "USB Audio CODEC"}, {"mic", "Headset"}}},
        {"an unplugged device",
         "gone",
         {{"", "Default"},
          {"usb", "USB Audio CODEC"},
          {"mic", "Headset"},
          {"gone", "Unavailable Device"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deviceOptions("Default", devices, c.stored), c.expected) << c.name;
    // No devices at all (no audio server): the default entry still, and the stored one.
    EXPECT_EQ(deviceOptions("Default", {}, "gone"),
              (std::vector<DeviceOption>{{"", "Default"}, {"gone", "Unavailable Device"}}));
}

TEST(AudioSettingsDeviceOptions, DefaultAndAutomaticTitles) {
    EXPECT_EQ(systemDefaultTitle(std::string("Speaker")), QString("System Default (Speaker)"));
    EXPECT_EQ(systemDefaultTitle(std::nullopt), QString("System Default"));
    EXPECT_EQ(automaticTitle(AudioDevice{"r", "USB Audio CODEC"}),
              QString("Automatic (USB Audio CODEC)"));
    EXPECT_EQ(automaticTitle(std::nullopt), QString("Automatic (none found)"));
}

// The two texts round differently: levelText goes to the nearest whole number, accessibleValue
// cuts towards zero, so -12.7 is drawn as "-13 dBFS" but spoken as "-12 dBFS". At -100 and below
// the level alone decides, so a peak of -3 is still "Silent"; -99.6 is above that limit although
// it is drawn as -100.
TEST(AudioLevelMeterText, LevelAndWhatAScreenReaderSays) {
    struct Case {
        float level;
        float peak;
        const char *text;
        const char *spoken;
    };
    for (auto c : {Case{-100, -3, "\u2014", "Silent"}, Case{-120, -120, "\u2014", "Silent"},
                   Case{-99.6f, -50, "-100 dBFS", "-99 dBFS, peak -50 dBFS"},
                   Case{-12.7f, -6.9f, "-13 dBFS", "-12 dBFS, peak -6 dBFS"},
                   Case{0.4f, 0.9f, "0 dBFS", "0 dBFS, peak 0 dBFS"}}) {
        EXPECT_EQ(AudioLevelMeter::levelText(c.level), QString::fromUtf8(c.text)) << c.level;
        EXPECT_EQ(AudioLevelMeter::accessibleValue(c.level, c.peak), QString(c.spoken)) << c.level;
    }
}

TEST(AudioLevelMeterText, IsOneAccessibleElement) {
    AudioLevelMeter meter;
    meter.setLevel(-30);
    meter.setPeak(-12);
    // Qt keeps ownership of the interface, so the test must not delete it.
    auto *element = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QString("Microphone level"));
    EXPECT_EQ(element->text(QAccessible::Value), QString("-30 dBFS, peak -12 dBFS"));
    EXPECT_EQ(element->childCount(), 0);
}

// The meter drawn at a known width, once its level has stopped moving.
struct DrawnMeter {
    // The bar comes first, at x 0 to 199, so the drawing tests use a pixel's x directly as its
    // place on the bar. That holds at a device pixel ratio of 1.
    static constexpr int width = 70 + 8 + 200; // text column, spacing, a 200-wide bar
    AudioLevelMeter meter;

    QImage draw(float level, float peak) {
        meter.resize(width, 20);
        meter.show();
        meter.setLevel(level);
        meter.setPeak(peak);
        // The grab has to wait for the slide to end, or it would catch the bar part of the way to
        // its level.
        EXPECT_TRUE(spinUntil([&] { return meter.shownLevel() == level; }));
        return meter.grab().toImage();
    }
    static int barRow() { return 10; }
};

bool isGreen(QColor colour) {
    return colour.green() > 150 && colour.red() < 120 && colour.blue() < 150;
}

// The bar spans -60 to 0 dBFS, so -30 covers 200 * 30 / 60 = 100 columns. The peak of -120 keeps
// the marker out of the count.
TEST(AudioLevelMeterDrawing, MinusThirtyFillsHalfTheBarInGreen) {
    testing::DesktopColours colours(false);
    DrawnMeter drawn;
    const QImage image = drawn.draw(-30, -120);
    int green = 0;
    for (int x = 0; x < 200; ++x)
        green += isGreen(image.pixelColor(x, DrawnMeter::barRow()));
    EXPECT_NEAR(green, 100, 4);
    // The count alone would accept green anywhere; these two columns show that the bar fills from
    // the left.
    EXPECT_TRUE(isGreen(image.pixelColor(90, DrawnMeter::barRow())));
    EXPECT_FALSE(isGreen(image.pixelColor(110, DrawnMeter::barRow())));
}

TEST(AudioLevelMeterDrawing, FullScaleShowsYellowAndRedBands) {
    DrawnMeter drawn;
    const QImage image = drawn.draw(0, -120);
    // On the 60 dB scale, column 150 stands for -15 dBFS, 175 for -7.5 and 194 for -1.8, one
    // sample inside each colour band.
    const auto at = [&](int x) { return image.pixelColor(x, DrawnMeter::barRow()); };
    EXPECT_TRUE(isGreen(at(150)));
    EXPECT_EQ(at(175).rgb(), panel::meterYellow().rgb());
    EXPECT_EQ(at(194).rgb(), panel::meterRed().rgb());
}

TEST(AudioLevelMeterDrawing, PeakMarkerOnlyAboveMinusSixty) {
    testing::DesktopColours colours(false);
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    // Each call draws a new meter, so no earlier peak can carry over. The level of -120 leaves the
    // bar empty, and the marker is found by its exact text colour.
    const auto markedColumns = [&](float peak) {
        DrawnMeter drawn;
        const QImage image = drawn.draw(-120, peak);
        std::vector<int> columns;
        for (int x = 0; x < 200; ++x)
            if (image.pixelColor(x, DrawnMeter::barRow()).rgb() == ink.rgb())
                columns.push_back(x);
        return columns;
    };
    EXPECT_EQ(markedColumns(-30), (std::vector<int>{98, 99})) << "left edge at W/2 - 2";
    EXPECT_EQ(markedColumns(0), (std::vector<int>{198, 199}));
    // -59.7 lies at 200 * 0.3 / 60 = 1, and 2 less would be -1, so the marker is held at 0.
    EXPECT_EQ(markedColumns(-59.7f), (std::vector<int>{0, 1})) << "never left of the bar";
    EXPECT_TRUE(markedColumns(-60).empty());
    EXPECT_TRUE(markedColumns(-120).empty());
}

TEST(AudioLevelMeterDrawing, LevelSlidesToItsNewValue) {
    AudioLevelMeter meter;
    meter.resize(DrawnMeter::width, 20);
    meter.show();
    meter.setLevel(-60);
    meter.setLevel(0);
    EXPECT_EQ(meter.level(), 0);
    // Checked before any events run, so the slide has had no chance to finish; level() already
    // gives the target while shownLevel() lags behind it.
    EXPECT_LT(meter.shownLevel(), 0) << "moves there rather than jumping";
    EXPECT_TRUE(spinUntil([&] { return meter.shownLevel() == 0; }));
}

} // namespace
} // namespace orvane
