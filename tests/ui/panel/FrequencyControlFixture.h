#pragma once

#include "session/SessionFixture.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrequencyDisplay.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vector>

namespace orvane::testing {

/// The frequency the fixture's radio reports at the start.
inline constexpr std::int64_t tuned = 14'074'000;

/// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject &target, QEvent::Type type)
        : type_(type) {
        target.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

/// A frequency control in a window of its own, shown and active, above a text field that can
/// take the focus away; the session fixture's controller (an IC-7300) is connected and tuned to
/// 14.074.000.
class FrequencyControlTest : public SessionTest {
public:
    using SessionTest::clock;
    using SessionTest::connectAndOpen;
    using SessionTest::controller;
    using SessionTest::link;
    using SessionTest::settings;

    FrequencyControlTest() {
        auto *layout = new QVBoxLayout(&window);
        control = new FrequencyControl(settings, controller, &window);
        other = new QLineEdit(&window);
        layout->addWidget(control);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Off the digits to begin with: a move to where the pointer already rests (as the last
        // test left it) is no move at all, and would hover nothing.
        QTest::mouseMove(other, QPoint(1, 1));
        connectAndOpen();
        reportFrequency(tuned);
        settle();
    }

    FrequencyDisplay &display() { return control->display(); }
    QLineEdit &entry() { return control->entryField(); }

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void reportFrequency(std::int64_t hertz) {
        link().push(radioFrame(0x03, bcdLittleEndian(hertz, 5)));
    }

    const FrequencyDigits::Cell &cell(int place) {
        const auto *found = display().digits().cell(place);
        EXPECT_NE(found, nullptr) << place;
        static const FrequencyDigits::Cell none{};
        return found ? *found : none;
    }
    /// A point a quarter of the digit's column from its top, or from its bottom.
    QPoint on(int place, bool upper) {
        const auto &rect = cell(place).rect;
        const double y = upper ? rect.top() + rect.height() / 4 : rect.bottom() - rect.height() / 4;
        return QPointF(rect.center().x(), y).toPoint();
    }
    /// A point between digits: on the separator left of place `place`.
    QPoint onSeparatorBefore(int place) {
        const auto &rect = cell(place).rect;
        return QPointF(rect.left() - 2, rect.center().y()).toPoint();
    }

    void click(int place, bool upper) {
        QTest::mouseClick(&display(), Qt::LeftButton, {}, on(place, upper));
    }
    void hover(int place) { QTest::mouseMove(&display(), on(place, true)); }

    /// Presses on the digit, moves by each vertical offset in turn and releases at the last.
    void drag(int place, const std::vector<int> &offsets) {
        const auto from = on(place, true);
        QTest::mousePress(&display(), Qt::LeftButton, {}, from);
        auto last = from;
        for (const auto dy : offsets) {
            last = from + QPoint(0, dy);
            QTest::mouseMove(&display(), last);
        }
        QTest::mouseRelease(&display(), Qt::LeftButton, {}, last);
    }

    /// One wheel event at `at` in the display: points for a trackpad, or eighths of a degree.
    bool wheel(QPoint at, QPoint pixelDelta, QPoint angleDelta) {
        QWheelEvent event(at, display().mapToGlobal(QPointF(at)), pixelDelta, angleDelta,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&display(), &event);
        return event.isAccepted();
    }

    std::optional<std::int64_t> frequency() const { return controller.state().frequency; }

    QWidget window;
    FrequencyControl *control = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace orvane::testing
