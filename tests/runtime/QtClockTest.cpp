/*
 * Checks the real-time clock and the transport worker thread against the running Qt event loop.
 * Timer callbacks arrive only while spinUntil turns that loop, so each clock test arms its timers
 * first and then spins until a flag changes. The thread test needs no loop: it reads its results
 * after the thread object is destroyed.
 */
#include "runtime/QtClock.h"
#include "runtime/TransportThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/EventLoop.h"

#include <atomic>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

TEST(QtClock, FastClockFiresAtItsVirtualDeadlineNeverBefore) {
    for (const double rate : {1.0, 50.0}) {
        QtClock clock(rate);
        std::optional<MonotonicTime> firedAt;
        auto timer = clock.makeTimer([&] { firedAt = clock.now(); });
        // The deadline is on the clock's own scale. At rate 50 these 200 ms must pass in under 150
        // ms of real time, which fails if the rate is ignored.
        const MonotonicTime deadline = clock.now() + 200ms;
        QElapsedTimer real;
        real.start();
        timer->start(deadline);
        EXPECT_TRUE(timer->isActive());
        ASSERT_TRUE(spinUntil([&] { return firedAt.has_value(); })) << "rate " << rate;
        EXPECT_GE(*firedAt, deadline) << "rate " << rate;
        EXPECT_FALSE(timer->isActive());
        if (rate > 1.0) {
            EXPECT_LT(real.elapsed(), 150) << "a fast clock waits a fraction of the real time";
        }
    }
}

TEST(QtClock, CancelledOrDestroyedTimersStaySilent) {
    QtClock clock;
    int fired = 0;
    auto cancelled = clock.makeTimer([&] { ++fired; });
    cancelled->start(clock.now() + 5ms);
    cancelled->cancel();
    auto destroyed = clock.makeTimer([&] { ++fired; });
    destroyed->start(clock.now() + 5ms);
    destroyed.reset();
    // The 50 ms wait outlasts both 5 ms deadlines, so a timer still armed would have counted.
    bool waited = false;
    QTimer::singleShot(50, [&] { waited = true; });
    spinUntil([&] { return waited; });
    EXPECT_EQ(fired, 0);
}

TEST(TransportThread, RunsWorkInOrderOnItsNamedThreadAndStopsLast) {
    std::vector<int> order;
    QString threadName;
    {
        TransportThread thread("Orvane.test");
        for (int i = 0; i < 100; ++i)
            thread.post([&order, i] { order.push_back(i); });
        thread.run([&] { threadName = QThread::currentThread()->objectName(); });
        // The 100 posted numbers plus this -1 make the 101 entries expected below.
        thread.setStop([&] { order.push_back(-1); });
    }
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(order.back(), -1);
    EXPECT_EQ(threadName, "Orvane.test");
}

} // namespace
} // namespace orvane
