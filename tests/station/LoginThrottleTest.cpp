#include "station/LoginThrottle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace orvane::station {
namespace {

using namespace std::chrono_literals;
using Verdict = LoginThrottle::Verdict;

const MonotonicTime start = MonotonicTime{} + 1h;

TEST(LoginThrottle, EachFailureDoublesTheWaitThenTheAddressIsBlockedForTheBlockTime) {
    LoginThrottle throttle; // 1 s, doubling, 5 failures block for 60 s
    const std::string guesser = "203.0.113.5";
    // Each step: the time after the start it tries at, what the throttle says, and whether
    // the checked try fails.
    struct Step {
        Duration at;
        Verdict expected;
        bool fails;
    };
    const Step steps[] = {
        {0s, Verdict::check, true},       // 1st failure: wait 1 s
        {999ms, Verdict::tooSoon, false}, // refused unchecked, and that costs no more wait
        {1s, Verdict::check, true},       // 2nd: wait 2 s
        {2999ms, Verdict::tooSoon, false}, {3s, Verdict::check, true},  // 3rd: wait 4 s
        {7s, Verdict::check, true},                                     // 4th: wait 8 s
        {14s, Verdict::tooSoon, false},    {15s, Verdict::check, true}, // 5th: blocked for 60 s
        {16s, Verdict::blocked, false},    {74s, Verdict::blocked, false},
        {75s, Verdict::check, false}, // the block is over and the count starts afresh
        {75s, Verdict::check, true},       {75500ms, Verdict::tooSoon, false},
    };
    for (const auto &step : steps) {
        const auto now = start + step.at;
        EXPECT_EQ(throttle.verdict(guesser, now), step.expected)
            << std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count() << " ms";
        if (step.fails)
            throttle.failed(guesser, now);
    }
    EXPECT_EQ(throttle.verdict("203.0.113.6", start + 16s), Verdict::check)
        << "another address is not held back";
}

TEST(LoginThrottle, ASuccessForgetsTheFailuresOfItsAddress) {
    LoginThrottle throttle;
    for (int i = 0; i < 4; ++i)
        throttle.failed("192.0.2.1", start);
    throttle.succeeded("192.0.2.1");
    EXPECT_EQ(throttle.verdict("192.0.2.1", start), Verdict::check);
    throttle.failed("192.0.2.1", start);
    EXPECT_EQ(throttle.verdict("192.0.2.1", start + 999ms), Verdict::tooSoon)
        << "counted from one again: the first wait";
    EXPECT_EQ(throttle.verdict("192.0.2.1", start + 1s), Verdict::check);
}

TEST(LoginThrottle, FailuresFromManyAddressesRememberAtMostTheLimitAndKeepTheNewest) {
    LoginThrottle throttle({.failuresToBlock = 2, .addressLimit = 16});
    for (int i = 0; i < 1000; ++i) {
        const auto address = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        throttle.failed(address, start + i * 1ms);
        throttle.failed(address, start + i * 1ms);
    }
    EXPECT_LE(throttle.addressesRemembered(), 16u);
    EXPECT_EQ(throttle.verdict("10.0.3.231", start + 1s), Verdict::blocked) << "the last one";
}

} // namespace
} // namespace orvane::station
