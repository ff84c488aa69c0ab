// The speaker volume beside Mute: what the operator's keys, drags and the window's shortcuts do
// to the stored volume, and what it shows of a volume set elsewhere.

#include "ui/panel/SpeakerVolume.h"
#include "support/TemporarySettings.h"
#include "ui/panel/LevelSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

// Operates a volume slider in a shown window with synthetic keys, clicks and drags, and checks the
// stored setting, the slider's value and its text against each other. The window must be active
// before a test begins, since shortcuts and focus depend on it. The first test runs its table on
// one fixture object, so each case starts from the volume the case before it left.
class SpeakerVolumeTest : public ::testing::Test {
protected:
    SpeakerVolumeTest() {
        window.resize(300, 80);
        volume = new SpeakerVolume(settings, &window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

public:
    // Public, because the lambdas in the case table reach it through a SpeakerVolumeTest
    // reference, which protected access from the derived test class would not allow.
    QSlider &slider() { return volume->slider().slider(); }
    void dragHandleTo(int x) {
        QStyleOptionSlider option;
        option.initFrom(&slider());
        option.orientation = Qt::Horizontal;
        option.minimum = slider().minimum();
        option.maximum = slider().maximum();
        option.sliderPosition = slider().sliderPosition();
        // The style says where the handle lies. A press there grabs the handle, while a press
        // beside it would page the slider instead.
        const auto handle = slider().style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderHandle, &slider());
        QTest::mousePress(&slider(), Qt::LeftButton, {}, handle.center());
        QMouseEvent move(QEvent::MouseMove, QPointF(x, handle.center().y()),
                         slider().mapToGlobal(QPointF(x, handle.center().y())), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&slider(), &move);
        QTest::mouseRelease(&slider(), Qt::LeftButton, {}, QPoint(x, handle.center().y()));
    }

    // Members are destroyed in reverse order, so the window goes first and takes its child, the
    // volume control, with it while the settings passed to that control still exist.
    TemporarySettings settings;
    QWidget window;
    SpeakerVolume *volume = nullptr;
};

TEST_F(SpeakerVolumeTest, EveryWayTheOperatorMovesItIsStoredAndShown) {
    struct Case {
        const char *way;
        std::function<void(SpeakerVolumeTest &)> act;
        std::int64_t stored;
    };
    // The order matters: from 100, one step of 5 gives 95, two steps up stop at 100, a page of 10
    // gives 90, Home gives 0, a further step down stays there, and the drag returns to 100.
    const Case cases[] = {
        {"Ctrl+Down in the window",
         [](auto &t) { QTest::keyClick(&t.window, Qt::Key_Down, Qt::ControlModifier); }, 95},
        {"Ctrl+Up twice, not past full",
         [](auto &t) {
             QTest::keyClick(&t.window, Qt::Key_Up, Qt::ControlModifier);
             QTest::keyClick(&t.window, Qt::Key_Up, Qt::ControlModifier);
         },
         100},
        {"Page Down on the focused slider",
         [](auto &t) {
             t.slider().setFocus(Qt::TabFocusReason);
             QTest::keyClick(&t.slider(), Qt::Key_PageDown);
         },
         90},
        {"Home on the focused slider", [](auto &t) { QTest::keyClick(&t.slider(), Qt::Key_Home); },
         0},
        {"Ctrl+Down at silence stays silent",
         [](auto &t) { QTest::keyClick(&t.window, Qt::Key_Down, Qt::ControlModifier); }, 0},
        {"a drag of the handle to the far right",
         [](auto &t) { t.dragHandleTo(t.slider().width()); }, 100},
        {"a click in the groove pages down",
         [](auto &t) {
             // The handle is at the far right after the drag, so a point 2 pixels from the left
             // edge is groove, and one page takes 100 to 90.
             QTest::mouseClick(&t.slider(), Qt::LeftButton, {}, QPoint(2, t.slider().height() / 2));
         },
         90},
    };
    for (const auto &c : cases) {
        c.act(*this);
        EXPECT_EQ(settings.speakerVolume(), c.stored) << c.way;
        EXPECT_EQ(slider().value(), c.stored) << c.way;
        EXPECT_EQ(volume->slider().valueText(), QString::number(c.stored) + QStringLiteral(" %"))
            << c.way;
    }
}

TEST_F(SpeakerVolumeTest, ShowsAVolumeSetElsewhereAndSaysItToScreenReaders) {
    settings.setSpeakerVolume(35);
    // Read with no turn of the event loop in between, so the slider must have followed before the
    // setter returned.
    EXPECT_EQ(slider().value(), 35);
    auto *element = QAccessible::queryAccessibleInterface(&slider());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Speaker volume"));
    ASSERT_NE(element->valueInterface(), nullptr);
    EXPECT_EQ(element->valueInterface()->currentValue().toDouble(), 35.0);
    EXPECT_EQ(slider().accessibleDescription(), QStringLiteral("35 %"));
    // A screen reader's own change sets the volume like the operator's.
    element->valueInterface()->setCurrentValue(60.0);
    EXPECT_EQ(settings.speakerVolume(), 60);
}

} // namespace
} // namespace orvane::testing
