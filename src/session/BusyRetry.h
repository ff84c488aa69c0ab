#pragma once

#include "protocol/Clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

/// The wait for a network radio that still holds this computer's earlier session: the login is
/// tried again every `interval`, for up to `limit`, with a countdown to the next try. The
/// controller reports each busy answer; the wait says whether to keep trying.
class BusyRetry : public QObject {
    Q_OBJECT

public:
    static constexpr Duration interval = std::chrono::seconds(5);
    static constexpr Duration limit = std::chrono::seconds(90);
    /// Tries after the first busy answer: the last one starts `limit` after it.
    static constexpr int tries = static_cast<int>(limit / interval);

    /// `retry` runs on the clock's thread when a try is due.
    BusyRetry(Clock &clock, std::function<void()> retry, QObject *parent = nullptr);
    ~BusyRetry() override;

    /// A busy answer came: starts the wait, or counts the try that got it. False once the tries
    /// are used up, and the wait is then over.
    bool busyAnswered();
    /// Ends the wait without another try.
    void stop();

    bool isWaiting() const { return isWaiting_; }
    /// Whole seconds until the next try, at least 1 while one is being made; 0 when not waiting.
    int secondsLeft() const;

signals:
    /// `secondsLeft` or `isWaiting` changed.
    void changed();

private:
    void tick();

    Clock &clock_;
    std::function<void()> retry_;
    std::unique_ptr<Timer> timer_;
    bool isWaiting_ = false;
    int triesLeft_ = 0;
    int seconds_ = 0;
    MonotonicTime nextTick_{};
};

} // namespace orvane
