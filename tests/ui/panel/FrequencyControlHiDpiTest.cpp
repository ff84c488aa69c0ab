// The digits on a screen of two device pixels per point: a click lands on the digit under it,
// and a drag counts points, not device pixels.

#include "FrequencyControlFixture.h"

namespace orvane::testing {
namespace {

class FrequencyControlAtTwoPixelsPerPoint : public FrequencyControlTest {};

TEST_F(FrequencyControlAtTwoPixelsPerPoint, RunsAtTwoDevicePixelsPerPoint) {
    EXPECT_EQ(display().devicePixelRatioF(), 2.0);
    EXPECT_EQ(display().grab().size(), 2 * display().size());
}

TEST_F(FrequencyControlAtTwoPixelsPerPoint, AClickHitsTheDigitUnderIt) {
    // The last digit's column in device pixels would lie beyond the widget.
    click(0, true);
    EXPECT_EQ(frequency(), tuned + 1);
    click(7, true);
    EXPECT_EQ(frequency(), tuned + 1 + 10'000'000);
    click(3, false);
    EXPECT_EQ(frequency(), tuned + 1 + 10'000'000 - 1000);
}

TEST_F(FrequencyControlAtTwoPixelsPerPoint, ADragStepsPerTwelvePoints) {
    drag(3, {-5, -12});
    EXPECT_EQ(frequency(), tuned + 1000);
    drag(3, {-5, -23});
    EXPECT_EQ(frequency(), tuned + 2000);
}

} // namespace
} // namespace orvane::testing
