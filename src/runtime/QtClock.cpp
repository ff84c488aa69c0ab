/*
 * Keeps a clock that can run faster than real time and timers whose deadlines are given in that
 * clock's time. A timer converts its deadline to a real delay when it is started and again when it
 * wakes, firing only once nothing is left.
 */
#include "QtClock.h"

#include <QTimer>

#include <cmath>

namespace orvane {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(const QtClock &clock, std::function<void()> onFire)
        : clock_(clock) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this, onFire = std::move(onFire)] {
            // A QTimer may wake a little early; wait out the rest so that a rule never fires
            // before its time.
            const auto rest = clock_.realDelayUntil(deadline_);
            if (rest.count() > 0) {
                timer_.start(rest);
                return;
            }
            onFire();
        });
    }

    void start(MonotonicTime deadline) override {
        deadline_ = deadline;
        // A deadline already past gives a negative delay; clamped to zero, it fires from the event
        // loop, not inside this call.
        timer_.start(std::max(clock_.realDelayUntil(deadline), std::chrono::milliseconds(0)));
    }
    void cancel() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    // Held by reference, so the clock must outlive its timers.
    const QtClock &clock_;
    QTimer timer_;
    MonotonicTime deadline_{};
};

} // namespace

QtClock::QtClock(double rate)
    : rate_(rate)
    , origin_(std::chrono::steady_clock::now()) {}

MonotonicTime QtClock::now() const {
    const auto real = std::chrono::steady_clock::now();
    if (rate_ == 1.0)
        return real;
    const auto elapsed = std::chrono::duration<double>(real - origin_) * rate_;
    // At rate 10, half a second of real time reads as five seconds after the origin.
    return origin_ + std::chrono::duration_cast<Duration>(elapsed);
}

std::unique_ptr<Timer> QtClock::makeTimer(std::function<void()> onFire) {
    return std::make_unique<QtTimer>(*this, std::move(onFire));
}

std::chrono::milliseconds QtClock::realDelayUntil(MonotonicTime deadline) const {
    const std::chrono::duration<double, std::milli> virtualDelay = deadline - now();
    // Rounded up so the timer doesn't aim short of the deadline: 25 ms at rate 10 is 2.5 ms,
    // waited as 3.
    return std::chrono::milliseconds(
        static_cast<long long>(std::ceil(virtualDelay.count() / rate_)));
}

} // namespace orvane
