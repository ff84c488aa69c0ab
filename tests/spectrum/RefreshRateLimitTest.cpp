/*
 * Drives the frame rate limiter with invented clock times, so no test waits or depends on the
 * machine's speed. Each call to admit() passes an arrival time and a rate and returns whether that
 * sweep may be published. Accepted sweeps move a beat of slots one interval apart, and the tests
 * pin down how early a sweep may claim a slot, when the beat restarts, and what reset() forgets.
 */
#include "spectrum/RefreshRateLimit.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = RefreshRateLimit::Clock;

// At rate 5 the slots are 200 ms apart and a sweep may come 50 ms early. The sweep at 0 is taken,
// then those at 150, 350 and so on to 1950 ms: 1 + 10 = 11 of 40.
TEST(RefreshRateLimit, PublishesAtMostRateFramesPerSecond) {
    // Sweep k arrives at k x gap, `jitter` late on odd sweeps and as early on even ones.
    const struct {
        const char *name;
        std::int64_t rate;
        Clock::duration gap;
        Clock::duration jitter;
        int sweeps;
        // At rate 30 the 15 depends on a late frame restarting the beat: 40 ms is past the slot at
        // 33.3 ms, so the next one taken is at 80 ms, not 60 ms.
        int published;
    } cases[] = {
        {"rate 5, sweeps every 50 ms: about one in four", 5, 50ms, 0ms, 40, 11},
        {"rate 30, sweeps every 20 ms: one in two", 30, 20ms, 0ms, 30, 15},
        {"rate 20, two sweeps 30 ms apart: the first", 20, 30ms, 0ms, 2, 1},
        {"rate 20, sweeps slower than the rate: all", 20, 60ms, 0ms, 10, 10},
        {"rate 20, sweeps at the rate, 5 ms early or late: all", 20, 50ms, 5ms, 100, 100},
        {"rate 20, sweeps twice the rate, 5 ms early or late: half", 20, 25ms, 5ms, 100, 50},
        {"rate 0: all", 0, 1ms, 0ms, 50, 50},
        {"negative rate: all", -3, 1ms, 0ms, 50, 50},
    };
    for (const auto &c : cases) {
        RefreshRateLimit limit;
        int published = 0;
        for (int k = 0; k < c.sweeps; ++k) {
            const Clock::time_point now =
                Clock::time_point{} + k * c.gap + (k % 2 != 0 ? c.jitter : -c.jitter);
            published += limit.admit(now, c.rate) ? 1 : 0;
        }
        EXPECT_EQ(published, c.published) << c.name;
    }
}

TEST(RefreshRateLimit, TakesAFrameAQuarterIntervalAheadOfItsSlot) {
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
        const auto ahead = c.interval / 4;
        ASSERT_TRUE(limit.admit(start, c.rate)) << c.rate;
        // With a 50 ms interval, 37.499999 ms is refused and 37.5 ms accepted.
        EXPECT_FALSE(limit.admit(start + c.interval - ahead - 1ns, c.rate)) << c.rate;
        EXPECT_TRUE(limit.admit(start + c.interval - ahead, c.rate)) << c.rate;
        // Taken early, the frame keeps the beat: the next slot is two intervals from the start.
        EXPECT_FALSE(limit.admit(start + 2 * c.interval - ahead - 1ns, c.rate)) << c.rate;
        EXPECT_TRUE(limit.admit(start + 2 * c.interval - ahead, c.rate)) << c.rate;
        // A late frame starts a new beat from itself.
        const auto late = start + 5 * c.interval;
        ASSERT_TRUE(limit.admit(late, c.rate)) << c.rate;
        EXPECT_FALSE(limit.admit(late + c.interval - ahead - 1ns, c.rate)) << c.rate;
        EXPECT_TRUE(limit.admit(late + c.interval - ahead, c.rate)) << c.rate;
    }
}

TEST(RefreshRateLimit, FirstFrameAfterResetIsAlwaysPublished) {
    RefreshRateLimit limit;
    const Clock::time_point start{};
    ASSERT_TRUE(limit.admit(start, 5));
    limit.reset();
    // Without the reset this sweep would be 199 ms short of its slot. The refusal after it shows
    // that limiting resumes at once.
    EXPECT_TRUE(limit.admit(start + 1ms, 5));
    EXPECT_FALSE(limit.admit(start + 2ms, 5));
}

} // namespace
} // namespace orvane
