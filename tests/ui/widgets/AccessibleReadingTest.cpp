// The reading element and the announcer as a screen reader meets them: the role, name, value,
// range and text each control gives, and the events a change sends through Qt's hook.
#include "ui/widgets/AccessibleReading.h"
#include "ui/AccessibleEvents.h"
#include "ui/widgets/Announcer.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace orvane::testing {
namespace {

// Attaches a reading to a plain widget and checks it from the screen reader's side, through the
// widget's accessible interface and the events recorded in heard. The tests change the reading
// member, which the attached function returns when asked, and then call notifyChanged() to have
// the change told. Announcements are tested on the same window, where they must be heard without
// moving the keyboard focus.
class AccessibleReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        control = new QWidget(&window);
        control->setAccessibleName(QStringLiteral("Power"));
        // The first function hands out the current reading, so a test can change it without
        // attaching again. The second only notes what was written and leaves the reading as it
        // was.
        AccessibleReading::attach(
            control, QAccessible::Slider, [this] { return reading; },
            [this](double value) { written = value; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QAccessibleInterface &element() const {
        auto *found = QAccessible::queryAccessibleInterface(control);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Declared before the window, so it is listening before the window exists and outlives it.
    AccessibleEvents heard;
    QWidget window;
    QWidget *control = nullptr;
    SpokenReading reading{.value = 61, .minimum = 0, .maximum = 100, .step = 1, .text = "61 W"};
    // Empty until something is written. An empty optional equals no number, so a write that never
    // came fails the comparison with 40.0.
    std::optional<double> written;
};

TEST_F(AccessibleReadingTest, CarriesTheNameTheValueInItsUnitsAndTheTextToAtSpi) {
    auto &slider = element();
    EXPECT_EQ(slider.role(), QAccessible::Slider);
    EXPECT_EQ(slider.text(QAccessible::Name), QStringLiteral("Power"));
    EXPECT_EQ(slider.text(QAccessible::Value), QStringLiteral("61 W"));
    auto *value = slider.valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 61);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    auto *text = slider.textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 4);
    // An end of -1 means up to the end of the text. Of the four characters in "61 W", the range 3
    // to 4 holds only the last.
    EXPECT_EQ(text->text(0, -1), QStringLiteral("61 W"));
    EXPECT_EQ(text->text(3, 4), QStringLiteral("W"));
    value->setCurrentValue(40.0);
    EXPECT_EQ(written, 40.0);
}

TEST_F(AccessibleReadingTest, EachNewTextIsOneValueChangeAndOneTextUpdateAndARepeatIsNone) {
    struct Step {
        double value;
        const char *text;
        bool isNew;
    };
    // The first step repeats the reading the control was attached with and still counts as new:
    // attaching tells nothing, so the first notification is the one later repeats are measured
    // against.
    for (const auto &step : {Step{61, "61 W", true}, Step{61, "61 W", false},
                             Step{62, "62 W", true}, Step{50, "50 W", true}}) {
        heard.events.clear();
        reading.value = step.value;
        reading.text = QString::fromUtf8(step.text);
        AccessibleReading::notifyChanged(control);
        const auto values = heard.about(control, QAccessible::ValueChanged);
        const auto texts = heard.about(control, QAccessible::TextUpdated);
        // Must stop the test on a mismatch, because front() below needs a list that is not empty.
        ASSERT_EQ(values.size(), step.isNew ? 1U : 0U) << step.text;
        ASSERT_EQ(texts.size(), step.isNew ? 1U : 0U) << step.text;
        if (step.isNew) {
            EXPECT_EQ(values.front().detail.toDouble(), step.value);
            EXPECT_EQ(texts.front().detail, reading.text);
        }
    }
}

TEST_F(AccessibleReadingTest, AnAnnouncementIsANotificationShownWithTheLineAndKeepsTheFocus) {
    auto *field = new QWidget(&window);
    field->setFocusPolicy(Qt::StrongFocus);
    field->show();
    field->setFocus();
    // The second "Receiving" must be spoken again, unlike a repeated reading, which is told once.
    for (const auto *line : {"Transmitting", "Receiving", "Receiving"})
        Announcer::announce(control, QString::fromUtf8(line));
    // An empty line is no announcement: the list below stays at three.
    Announcer::announce(control, QString());
    EXPECT_EQ(heard.spoken(), (QStringList{"Transmitting", "Receiving", "Receiving"}));
    EXPECT_TRUE(field->hasFocus());
    // A screen reader reads the name when it takes the event, maybe after the next line came:
    // each line keeps the element it was shown on.
    for (const auto &event : heard.events)
        if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification) {
            // Checked after all the lines have come: one element used again and again would now be
            // named "Receiving", while its first event noted "Transmitting".
            EXPECT_EQ(static_cast<QWidget *>(event.object)->accessibleName(), event.name);
        }
}

} // namespace
} // namespace orvane::testing
