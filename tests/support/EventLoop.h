#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <thread>

namespace orvane::testing {

/// Runs the calling thread's event loop until `done()` holds or `limit` of real time has
/// passed; returns `done()`. For tests of real I/O, where events come when they come: the limit
/// is a generous bound on a failure, never a wait for a timing rule. A thread without an event
/// loop (a test program without a QCoreApplication) only checks `done()` again and again.
template <typename Done>
bool spinUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QElapsedTimer elapsed;
    elapsed.start();
    if (QAbstractEventDispatcher::instance() == nullptr) {
        while (!done() && elapsed.elapsed() < limit.count())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }
    // Sleeps until the next event instead of spinning, so that a loaded machine's cores go to
    // the threads the test waits for; the tick sees what other threads change without an event.
    QTimer tick;
    tick.start(std::chrono::milliseconds(2));
    while (!done() && elapsed.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

/// Runs the event loop for `time`: lets datagrams in flight land before a test looks.
inline void spinFor(std::chrono::milliseconds time) {
    spinUntil([] { return false; }, time);
}

} // namespace orvane::testing
