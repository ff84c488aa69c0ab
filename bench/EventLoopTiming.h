#pragma once

// What the benchmarks of windows measure the GUI thread with: its own CPU time, and a wait that
// keeps its event loop turning.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>

namespace orvane::bench {

/// The calling thread's CPU time, in seconds.
inline double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// Turns the event loop until `done` holds or `limit` has passed; whether it holds. A 5 ms
/// tick wakes the loop to look, since `done` may change without an event of its own.
template <typename Done> bool waitUntil(Done done, std::chrono::milliseconds limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.start(std::chrono::milliseconds(5));
    while (!done() && elapsed.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

/// Turns the event loop for `duration` with no timer of its own but the one that ends it: a
/// measured pass must not count a waiter's wake-ups (a 5 ms tick alone was about 1 % of a core).
inline void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace orvane::bench
