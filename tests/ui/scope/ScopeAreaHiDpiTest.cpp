// The pointer over a bound scope area on a screen of two device pixels per point: clicks,
// drags and the wheel land where they would at one.

#include "ScopeAreaFixture.h"

#include <QWheelEvent>

namespace orvane::testing {
namespace {

class ScopeAreaAtTwoPixelsPerPoint : public ScopeAreaTest {
protected:
    ScopeAreaAtTwoPixelsPerPoint() {
        settings.setTuningStepHz(100);
        connectAndOpen();
        reportFrequency(centre);
        reportCentred();
    }
};

TEST_F(ScopeAreaAtTwoPixelsPerPoint, RunsAtTwoDevicePixelsPerPoint) {
    EXPECT_EQ(area.devicePixelRatioF(), 2.0);
    EXPECT_EQ(area.grab().size(), QSize(2 * width, 2 * area.height()));
}

TEST_F(ScopeAreaAtTwoPixelsPerPoint, AClickTunesToThePointUnderIt) {
    // Three quarters across in points; in device pixels it would be beyond the right edge.
    click(View::waterfall, 768);
    EXPECT_EQ(controller.state().frequency, lower + 3 * span / 4);
    // The picture has moved a quarter to the left with the tuning, so a quarter across is the
    // old centre now.
    click(View::spectrum, 256);
    EXPECT_EQ(controller.state().frequency, centre);
}

TEST_F(ScopeAreaAtTwoPixelsPerPoint, ADragMovesByPoints) {
    drag(View::ruler, at(View::ruler, 400), {{30, 0}, {100, 0}});
    EXPECT_EQ(controller.state().frequency, centre - 100 * span / width);
    // Two points are still a click, whatever four device pixels they cover: in the middle, on
    // the frequency tuned to, not where a drag would have moved it.
    drag(View::spectrum, at(View::spectrum, 512), {{2, 0}});
    EXPECT_EQ(controller.state().frequency, centre - 100 * span / width);
}

} // namespace
} // namespace orvane::testing
