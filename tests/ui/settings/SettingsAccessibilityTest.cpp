// The settings as a screen reader meets them: Test Connection's result spoken once as it comes,
// and the Display sliders valued in their own units, not in positions.
#include "support/TemporarySettings.h"
#include "ui/AccessibleEvents.h"
#include "ui/settings/ConnectionSettingsFixture.h"
#include "ui/settings/DisplaySettingsView.h"
#include "ui/settings/SettingsSlider.h"

#include <QSlider>

namespace orvane::testing {
namespace {

// Records the accessibility events that the settings views send and compares them with what the
// operator should hear. The connection test is started by a click, then answered by the fixture's
// simulated link, and the spoken lines are read after each of the two stages. The Display sliders
// need no events: their accessible interfaces are queried directly and compared with the widgets'
// own values and labels.
class SettingsAccessibilityTest : public ConnectionSettingsTest {
protected:
    AccessibleEvents heard;
};

TEST_F(SettingsAccessibilityTest, TestConnectionsResultIsSpokenOnceAsItComes) {
    struct Case {
        const char *name;
        // Plays the radio's side after the click. It is handed the running fixture, so the lambdas
        // capture nothing.
        std::function<void(SettingsAccessibilityTest &)> answer;
        const char *spoken;
    };
    const Case cases[] = {
        {"the radio answers", [](auto &t) { t.answerTest(); },
         "Succeeded: Connected to IC-7300 (CI-V address 94h)."},
        {"the port cannot be opened",
         [](auto &t) {
             t.link().completeOpen(
                 OpenResult::failed(TransportError::openFailed("/dev/ttyUSB0: No such device")));
         },
         "Failed: Couldn't open the connection: /dev/ttyUSB0: No such device"},
    };
    showView();
    for (const auto &test : cases) {
        // Drops what showing the view or the case before it caused, so that the lists below hold
        // this case alone.
        heard.events.clear();
        clickTest();
        EXPECT_TRUE(heard.spoken().isEmpty()) << test.name << ": nothing before the result";
        test.answer(*this);
        // Comparing with a list of one line catches a result spoken twice as well as one never
        // spoken.
        EXPECT_EQ(heard.spoken(), QStringList{QString::fromUtf8(test.spoken)}) << test.name;
    }
}

TEST(DisplaySettingsAccessibility, SlidersAreValuedInTheirOwnUnits) {
    TemporarySettings settings;
    DisplaySettingsView view(settings);
    struct Expected {
        const char *name;
        SettingsSlider *slider;
        double lowest;
        double highest;
    };
    // A QSlider holds whole positions only, so a lowest decay of 0.02 can come out right only if
    // the interface converts positions to units.
    const Expected sliders[] = {{"averaging", &view.averagingSlider(), 1, 20},
                                {"decay", &view.decaySlider(), 0.02, 1.0}};
    for (const auto &expected : sliders) {
        auto *element = QAccessible::queryAccessibleInterface(&expected.slider->slider());
        ASSERT_NE(element, nullptr);
        auto *value = element->valueInterface();
        ASSERT_NE(value, nullptr) << expected.name;
        EXPECT_EQ(element->role(), QAccessible::Slider);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), expected.lowest) << expected.name;
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), expected.highest) << expected.name;
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), expected.slider->value());
        // What is heard must be the very text shown in the label, here as the value and below
        // through the text interface.
        EXPECT_EQ(element->text(QAccessible::Value), expected.slider->textLabel().text());
        auto *text = element->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), expected.slider->textLabel().text());
    }
}

} // namespace
} // namespace orvane::testing
