#pragma once

#include "protocol/Clock.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::testing {

/// Virtual time for tests: time moves only in `advance`, which fires every timer that falls due
/// at its own deadline, in deadline order (ties in the order they were armed). A timer re-armed
/// from its callback fires again in the same advance if its new deadline is within it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(MonotonicTime start = MonotonicTime{} + std::chrono::hours(1))
        : state_(std::make_shared<State>()) {
        state_->now = start;
    }

    MonotonicTime now() const override { return state_->now; }

    std::unique_ptr<Timer> makeTimer(std::function<void()> onFire) override {
        return std::make_unique<ManualTimer>(state_, std::move(onFire));
    }

    void advance(Duration by) { advanceTo(state_->now + by); }

    void advanceTo(MonotonicTime until) {
        while (true) {
            ManualTimer *due = nullptr;
            for (auto *timer : state_->timers) {
                if (timer->armed && timer->deadline <= until &&
                    (due == nullptr || timer->deadline < due->deadline ||
                     (timer->deadline == due->deadline && timer->order < due->order)))
                    due = timer;
            }
            if (due == nullptr)
                break;
            state_->now = std::max(state_->now, due->deadline);
            due->armed = false;
            auto callback = due->onFire; // the callback may destroy the timer
            callback();
        }
        state_->now = std::max(state_->now, until);
    }

    /// The earliest armed deadline, if any: lets a test ask what is scheduled next.
    std::optional<MonotonicTime> nextDeadline() const {
        std::optional<MonotonicTime> next;
        for (const auto *timer : state_->timers) {
            if (timer->armed && (!next || timer->deadline < *next))
                next = timer->deadline;
        }
        return next;
    }

private:
    struct ManualTimer;
    struct State {
        MonotonicTime now;
        std::vector<ManualTimer *> timers;
        std::uint64_t armings = 0;
    };

    struct ManualTimer final : Timer {
        ManualTimer(std::shared_ptr<State> state, std::function<void()> callback)
            : state(std::move(state))
            , onFire(std::move(callback)) {
            this->state->timers.push_back(this);
        }
        ~ManualTimer() override { std::erase(state->timers, this); }
        void start(MonotonicTime at) override {
            deadline = at;
            armed = true;
            order = state->armings++;
        }
        void cancel() override { armed = false; }
        bool isActive() const override { return armed; }

        std::shared_ptr<State> state;
        std::function<void()> onFire;
        MonotonicTime deadline{};
        bool armed = false;
        std::uint64_t order = 0;
    };

    std::shared_ptr<State> state_;
};

} // namespace orvane::testing
