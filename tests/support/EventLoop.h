#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

namespace orvane::testing {

/// Runs the calling thread's event loop until `done()` holds or `limit` of real time has
/// passed; returns `done()`. For tests of real I/O, where events come when they come: the limit
/// is a generous bound on a failure, never a wait for a timing rule.
template <typename Done>
bool spinUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

/// Runs the event loop for `time`: lets datagrams in flight land before a test looks.
inline void spinFor(std::chrono::milliseconds time) {
    spinUntil([] { return false; }, time);
}

} // namespace orvane::testing
