// The display tab: its texts, and every control writing the spectrum display settings at once.

#include "ui/OperatorInput.h"

#include "support/TemporarySettings.h"

#include "ui/settings/DisplaySettingsView.h"
#include "ui/settings/SettingsSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace orvane {
namespace {

using testing::pick;
using testing::TemporarySettings;

/// Clicks the box itself: a check box in a form row is wider than what it takes clicks on.
void clickBox(QCheckBox &box) {
    // The style works out where the box lies from the widget's current size and state, which
    // initFrom copies into the option. The widget therefore needs its final layout before this is
    // called.
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator =
        box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    QTest::mouseClick(&box, Qt::LeftButton, {}, indicator.center());
}

TEST(DisplaySettingsText, AveragingAndDecay) {
    struct Averaging {
        std::int64_t sweeps;
        const char *text;
    };
    // Averaging over one sweep changes nothing, so 1 reads as "Off" just like 0, and the wording
    // with a number starts at 2.
    for (auto c : {Averaging{1, "Off"}, Averaging{0, "Off"}, Averaging{2, "2 sweeps"},
                   Averaging{5, "5 sweeps"}, Averaging{20, "20 sweeps"}})
        EXPECT_EQ(DisplaySettingsView::averagingText(c.sweeps), QString(c.text)) << c.sweeps;
    struct Decay {
        double perSecond;
        const char *text;
    };
    // Percentages are rounded, not cut off. 0.125 gives 12.5 and reads as 13%, and 0.29 × 100
    // comes out just below 29 in floating point, so cutting would show 28%.
    for (auto c :
         {Decay{0.25, "25% of full scale per second"}, Decay{0.125, "13% of full scale per second"},
          Decay{0.29, "29% of full scale per second"}, Decay{0.02, "2% of full scale per second"},
          Decay{1.0, "100% of full scale per second"}})
        EXPECT_EQ(DisplaySettingsView::decayText(c.perSecond), QString(c.text)) << c.perSecond;
}

// Each test gets fresh settings and a view built on them. The settings come first because the view
// refers to them from its construction until it is destroyed.
struct DisplayTab : ::testing::Test {
    TemporarySettings settings;
    DisplaySettingsView view{settings};
};

// Nothing is stored beforehand, so the first half checks the defaults: 3 sweeps, 20 per second,
// peak hold on and a decay of 0.25.
TEST_F(DisplayTab, ShowsTheStoredSettings) {
    EXPECT_EQ(view.averagingSlider().slider().value(), 2) << "3 sweeps, from 1";
    EXPECT_EQ(view.averagingSlider().textLabel().text(), QString("3 sweeps"));
    EXPECT_EQ(view.refreshRatePicker().currentText(), QString("20 per second"));
    EXPECT_TRUE(view.peakHoldToggle().isChecked());
    // The value is worked out from a whole-number slider position, so it is compared with a small
    // tolerance.
    EXPECT_NEAR(view.decaySlider().value(), 0.25, 1e-9);
    EXPECT_EQ(view.decaySlider().textLabel().text(), QString("25% of full scale per second"));

    QStringList rates;
    for (int i = 0; i < view.refreshRatePicker().count(); ++i)
        rates << view.refreshRatePicker().itemText(i);
    EXPECT_EQ(rates, (QStringList{"Every sweep", "30 per second", "20 per second", "15 per second",
                                  "10 per second", "5 per second"}));

    // A change made elsewhere (another window, a restored default) shows here too.
    settings.setSpectrumDisplay({.averagingSweeps = 1,
                                 .showsPeakHold = true,
                                 .peakDecayPerSecond = 0.125,
                                 .refreshRate = 0});
    // The view is not told to reload; it follows the change in the settings by itself. A refresh
    // rate of 0 stands for "Every sweep".
    EXPECT_EQ(view.averagingSlider().textLabel().text(), QString("Off"));
    EXPECT_EQ(view.refreshRatePicker().currentText(), QString("Every sweep"));
    EXPECT_EQ(view.decaySlider().textLabel().text(), QString("13% of full scale per second"));
}

TEST_F(DisplayTab, EveryControlWritesAtOnce) {
    view.show();
    auto &averaging = view.averagingSlider();
    QTest::keyClick(&averaging.slider(), Qt::Key_Home);
    EXPECT_EQ(settings.spectrumDisplay().averagingSweeps, 1);
    EXPECT_EQ(averaging.textLabel().text(), QString("Off"));
    // Home put the slider at 1 sweep and each Right adds one, so four steps give 1 + 4 = 5.
    for (int step = 0; step < 4; ++step)
        QTest::keyClick(&averaging.slider(), Qt::Key_Right);
    EXPECT_EQ(settings.spectrumDisplay().averagingSweeps, 5);
    EXPECT_EQ(averaging.textLabel().text(), QString("5 sweeps"));
    QTest::keyClick(&averaging.slider(), Qt::Key_End);
    EXPECT_EQ(settings.spectrumDisplay().averagingSweeps, 20);

    // The titles are paired with the stored numbers, and each pick differs from the rate before
    // it, beginning with the default of 20, so every one has to cause a write.
    for (const auto &[title, rate] : {std::pair{"5 per second", 5}, std::pair{"Every sweep", 0},
                                      std::pair{"30 per second", 30}}) {
        pick(view.refreshRatePicker(), title);
        EXPECT_EQ(settings.spectrumDisplay().refreshRate, rate) << title;
    }

    auto &decay = view.decaySlider();
    QTest::keyClick(&decay.slider(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(settings.spectrumDisplay().peakDecayPerSecond, 1.0);
    EXPECT_EQ(decay.textLabel().text(), QString("100% of full scale per second"));
    // The slider's low end is 0.02 and not 0, so a held peak keeps falling even at the slowest
    // setting.
    QTest::keyClick(&decay.slider(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(settings.spectrumDisplay().peakDecayPerSecond, 0.02);
    EXPECT_EQ(decay.textLabel().text(), QString("2% of full scale per second"));
    // The other fields were not touched by any of these.
    EXPECT_TRUE(settings.spectrumDisplay().showsPeakHold);
    // Still the 20 sweeps from the End key above: a control that wrote back stale values for the
    // other fields would show up here.
    EXPECT_EQ(settings.spectrumDisplay().averagingSweeps, 20);
}

TEST_F(DisplayTab, PeakHoldOffGreysTheDecayButKeepsItsValue) {
    // Positions count up from the lowest decay in steps of 0.001, so 480 means 0.02 + 0.48 = 0.5.
    view.decaySlider().slider().setValue(480); // 0.5 per second
    // Read back after the slider has written it, so the later comparisons use exactly the stored
    // number.
    const double decay = settings.spectrumDisplay().peakDecayPerSecond;
    view.show();
    clickBox(view.peakHoldToggle());
    EXPECT_FALSE(settings.spectrumDisplay().showsPeakHold);
    EXPECT_FALSE(view.decaySlider().slider().isEnabled());
    EXPECT_FALSE(view.decayTitle().isEnabled());
    // Switching peak hold off disables the slider and its title but must not clear the value, or
    // switching it on again would lose the operator's choice.
    EXPECT_DOUBLE_EQ(settings.spectrumDisplay().peakDecayPerSecond, decay);

    clickBox(view.peakHoldToggle());
    EXPECT_TRUE(settings.spectrumDisplay().showsPeakHold);
    EXPECT_TRUE(view.decaySlider().slider().isEnabled());
    EXPECT_DOUBLE_EQ(view.decaySlider().value(), decay);
}

TEST_F(DisplayTab, SettingsWrittenByTheSliderRoundTripThroughTheStore) {
    // A stored value between slider positions shows at the nearest one and is not rewritten
    // by showing it.
    auto display = settings.spectrumDisplay();
    // Slider positions lie 0.001 apart, so 0.3333 falls between 0.333 and 0.334 and is shown at
    // 0.333.
    display.peakDecayPerSecond = 0.3333;
    settings.setSpectrumDisplay(display);
    // Moving the slider to show the value must not count as an edit. If it did, the store would
    // now hold the rounded 0.333.
    EXPECT_DOUBLE_EQ(settings.spectrumDisplay().peakDecayPerSecond, 0.3333);
    EXPECT_EQ(view.decaySlider().textLabel().text(), QString("33% of full scale per second"));
}

} // namespace
} // namespace orvane
