#pragma once

#include "session/ScopeSweep.h"
#include "session/SessionFixture.h"
#include "ui/scope/FrequencyRulerView.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace orvane::testing {

/// Lets every pending repaint and relayout happen.
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// A bound scope area, shown, on the session fixture's connected controller. The area is 1024
/// points wide and the usual sweep spans 102 400 Hz, so each point is 100 Hz and every fraction
/// of the width is exact in binary.
class ScopeAreaTest : public SessionTest {
public:
    static constexpr int width = 1024;
    static constexpr std::int64_t centre = 14'100'000;
    static constexpr std::int64_t halfSpan = 51'200;
    static constexpr std::int64_t lower = centre - halfSpan;
    static constexpr std::int64_t span = 2 * halfSpan;

    enum class View { spectrum, ruler, waterfall };

    ScopeAreaTest() {
        area.resize(width, 420);
        area.bind(controller, settings);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
    }

    /// The radio reports a sweep; the clock moves on far enough for it to be published.
    void reportSweep(bool isCentered, std::int64_t first, std::int64_t second,
                     Duration after = 100ms, std::uint8_t level = 0x50) {
        clock.advance(after);
        link().push(sweep(isCentered, first, second, level));
    }
    void reportCentred() { reportSweep(true, centre, halfSpan); }

    void reportFrequency(std::int64_t hertz) {
        link().push(radioFrame(0x03, bcdLittleEndian(hertz, 5)));
    }

    QWidget &view(View which) {
        switch (which) {
        case View::spectrum:
            return area.spectrum();
        case View::ruler:
            return area.ruler();
        case View::waterfall:
            break;
        }
        return area.waterfall();
    }

    /// Half-way down `which`, `x` points from the area's left edge.
    QPoint at(View which, int x) { return {x, view(which).height() / 2}; }

    void click(View which, int x) {
        QTest::mouseClick(&view(which), Qt::LeftButton, {}, at(which, x));
    }

    /// Presses at `from`, moves through `through` (x, y offsets from the press) and releases at
    /// the last of them.
    void drag(View which, QPoint from, const std::vector<QPoint> &through) {
        auto &target = view(which);
        QTest::mousePress(&target, Qt::LeftButton, {}, from);
        QPoint last = from;
        for (const auto &offset : through) {
            last = from + offset;
            QTest::mouseMove(&target, last);
        }
        QTest::mouseRelease(&target, Qt::LeftButton, {}, last);
    }

    ScopeArea area;
};

} // namespace orvane::testing
