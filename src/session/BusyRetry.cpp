/*
 * Counts down in one-second ticks and calls the retry callback at zero. Nothing is scheduled after
 * that call until busyAnswered starts the next countdown, and the wait stays open until stop or
 * the last try's busy answer ends it.
 */
#include "BusyRetry.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr Duration second = std::chrono::seconds(1);
constexpr int intervalSeconds = static_cast<int>(BusyRetry::interval / second);

} // namespace

BusyRetry::BusyRetry(Clock &clock, std::function<void()> retry, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , retry_(std::move(retry))
    , timer_(clock_.makeTimer([this] { tick(); })) {}

BusyRetry::~BusyRetry() = default;

bool BusyRetry::busyAnswered() {
    if (!isWaiting_) {
        isWaiting_ = true;
        triesLeft_ = tries;
    }
    if (triesLeft_ == 0) {
        stop();
        return false;
    }
    --triesLeft_;
    // The countdown runs from the answer, not from the try: a slow answer never shortens the
    // pause the radio gets.
    seconds_ = intervalSeconds;
    nextTick_ = clock_.now() + second;
    timer_->start(nextTick_);
    emit changed();
    return true;
}

void BusyRetry::stop() {
    timer_->cancel();
    if (!std::exchange(isWaiting_, false))
        return;
    seconds_ = 0;
    emit changed();
}

int BusyRetry::secondsLeft() const {
    return isWaiting_ ? std::max(seconds_, 1) : 0;
}

void BusyRetry::tick() {
    --seconds_;
    if (seconds_ > 0) {
        // Steps from the previous deadline, not from now, so late ticks don't add up.
        nextTick_ += second;
        timer_->start(nextTick_);
        emit changed();
        return;
    }
    // The count is now 0 with the wait still open, which secondsLeft reports as 1.
    retry_();
}

} // namespace orvane
