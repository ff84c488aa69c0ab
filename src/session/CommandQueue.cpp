#include "CommandQueue.h"

#include <algorithm>

namespace orvane {

CommandQueue::CommandQueue(Clock &clock, Send send)
    : clock_(clock)
    , send_(std::move(send))
    , flushTimer_(clock.makeTimer([this] { timerFired(); })) {}

void CommandQueue::queue(const CIVCommand &command) {
    const auto key = command.key();
    const auto now = clock_.now();
    const auto found = std::find_if(waiting_.begin(), waiting_.end(),
                                    [&](const Waiting &item) { return item.key == key; });
    if (found != waiting_.end()) {
        // The latest value wins, and it counts as changed now: it goes after what changed before.
        waiting_.erase(found);
        waiting_.push_back({key, command});
        return;
    }
    const auto last = lastSent_.find(key);
    if (last == lastSent_.end() || now - last->second >= flushDelay) {
        sendNow(command);
        return;
    }
    waiting_.push_back({key, command});
    arm();
}

void CommandQueue::sendNow(const CIVCommand &command) {
    const auto generation = generation_;
    sendWaiting(waiting_.size());
    if (generation_ == generation)
        sendKeyed(command);
}

void CommandQueue::sendKeyed(const CIVCommand &command) {
    lastSent_.insert_or_assign(command.key(), clock_.now());
    send_(command);
}

void CommandQueue::sendWaiting(std::size_t count) {
    if (count == 0)
        return;
    // Taken out first: a send may end the connection, which clears the queue.
    std::vector<Waiting> due(waiting_.begin(),
                             waiting_.begin() + static_cast<std::ptrdiff_t>(count));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
    if (waiting_.empty())
        flushTimer_->cancel();
    const auto generation = generation_;
    for (const auto &item : due) {
        if (generation_ != generation)
            return;
        sendKeyed(item.command);
    }
}

void CommandQueue::timerFired() {
    // Everything up to the last slot whose time has come goes: a slot changed earlier than a due
    // one may not wait behind it.
    const auto now = clock_.now();
    std::size_t count = 0;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        if (now - lastSent_[waiting_[i].key] >= flushDelay)
            count = i + 1;
    }
    sendWaiting(count);
    arm();
}

void CommandQueue::arm() {
    if (waiting_.empty()) {
        flushTimer_->cancel();
        return;
    }
    std::optional<MonotonicTime> earliest;
    for (const auto &item : waiting_) {
        const auto due = lastSent_[item.key] + flushDelay;
        if (!earliest || due < *earliest)
            earliest = due;
    }
    flushTimer_->start(*earliest);
}

void CommandQueue::markSet(RadioStateField field) {
    recentlySet_[static_cast<std::size_t>(field)] = clock_.now();
}

bool CommandQueue::isSuppressed(RadioStateField field) const {
    const auto &set = recentlySet_[static_cast<std::size_t>(field)];
    return set && clock_.now() - *set < suppressionWindow;
}

void CommandQueue::clear() {
    ++generation_;
    flushTimer_->cancel();
    waiting_.clear();
    lastSent_.clear();
    recentlySet_.fill(std::nullopt);
}

} // namespace orvane
