/*
 * Checks how RefreshRateLimit thins out a stream of sweeps. Time points are passed to admit by
 * hand, so the tests never sleep and can probe an interval to the nanosecond.
 */
#include "spectrum/RefreshRateLimit.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = RefreshRateLimit::Clock;

TEST(RefreshRateLimit, PublishesAtMostRateFramesPerSecond) {
    // Rate 5 means one frame per 200 ms: of sweeps at 0, 50, 100 ms and so on, those at 0, 200,
    // 400 pass, 10 out of 40. Rate 30 means 33.3 ms, so sweeps 20 ms apart pass at 0, 40, 80,
    // every second one. A rate of zero or below sets no limit.
    const struct {
        const char *name;
        std::int64_t rate;
        Clock::duration gap;
        int sweeps;
        int published;
    } cases[] = {
        {"rate 5, sweeps every 50 ms: one in four", 5, 50ms, 40, 10},
        {"rate 30, sweeps every 20 ms: one in two", 30, 20ms, 30, 15},
        {"rate 20, two sweeps 30 ms apart: the first", 20, 30ms, 2, 1},
        {"rate 20, sweeps slower than the rate: all", 20, 60ms, 10, 10},
        {"rate 0: all", 0, 1ms, 50, 50},
        {"negative rate: all", -3, 1ms, 50, 50},
    };
    for (const auto &c : cases) {
        RefreshRateLimit limit;
        Clock::time_point now{};
        int published = 0;
        for (int i = 0; i < c.sweeps; ++i, now += c.gap)
            published += limit.admit(now, c.rate) ? 1 : 0;
        EXPECT_EQ(published, c.published) << c.name;
    }
}

TEST(RefreshRateLimit, AdmitsExactlyOneIntervalAfterTheLastPublication) {
    const struct {
        std::int64_t rate;
        Clock::duration interval;
    } cases[] = {
        {20, 50ms},
        {3, 333'333'334ns}, // one third of a second, never rounded short
        {1, 1s},
    };
    for (const auto &c : cases) {
        RefreshRateLimit limit;
        const Clock::time_point start{};
        ASSERT_TRUE(limit.admit(start, c.rate)) << c.rate;
        EXPECT_FALSE(limit.admit(start + c.interval - 1ns, c.rate)) << c.rate;
        EXPECT_TRUE(limit.admit(start + c.interval, c.rate)) << c.rate;
        // A refused frame does not count as published: the next interval runs from the last.
        EXPECT_FALSE(limit.admit(start + 2 * c.interval - 1ns, c.rate)) << c.rate;
        EXPECT_TRUE(limit.admit(start + 2 * c.interval, c.rate)) << c.rate;
    }
}

TEST(RefreshRateLimit, FirstFrameAfterResetIsAlwaysPublished) {
    RefreshRateLimit limit;
    const Clock::time_point start{};
    ASSERT_TRUE(limit.admit(start, 5));
    limit.reset();
    // At rate 5 the next frame would be due after 200 ms, so only the reset lets this one through.
    // It starts a new interval, which refuses the frame 1 ms later.
    EXPECT_TRUE(limit.admit(start + 1ms, 5));
    EXPECT_FALSE(limit.admit(start + 2ms, 5));
}

} // namespace
} // namespace orvane
