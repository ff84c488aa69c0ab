#pragma once

#include <QObject>
#include <QThread>

#include <functional>

namespace orvane {

/// The private thread of one transport: a named QThread running an event loop, and a context
/// object living there that work is posted to. Everything a transport does to its device or
/// sockets runs on this thread, one step at a time, so that state needs no lock.
///
/// Destruction runs `stop` (if given) on the thread, then ends the event loop and waits for it:
/// once the destructor returns nothing runs there any more.
class TransportThread {
public:
    explicit TransportThread(const QString &name);
    ~TransportThread();

    TransportThread(const TransportThread &) = delete;
    TransportThread &operator=(const TransportThread &) = delete;

    /// Runs `work` on the thread, after everything posted before it. Callable from any thread.
    void post(std::function<void()> work);
    /// Runs `work` on the thread and waits for it. Never call it from the thread itself.
    void run(std::function<void()> work);
    /// Set once: what the destructor runs on the thread before it stops.
    void setStop(std::function<void()> stop) { stop_ = std::move(stop); }

    /// Parent for objects that must live on this thread (sockets, notifiers, timers).
    QObject *context() { return context_; }
    QThread *thread() { return &thread_; }

private:
    QThread thread_;
    QObject *context_;
    std::function<void()> stop_;
};

} // namespace orvane
