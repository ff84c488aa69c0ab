#include "CommandQueue.h"

namespace orvane {

CommandQueue::CommandQueue(Clock &clock, Send send)
    : clock_(clock)
    , send_(std::move(send))
    , flushTimer_(clock.makeTimer([this] { flush(); })) {}

void CommandQueue::queue(const CIVCommand &command) {
    pending_.insert_or_assign(command.key(), command);
    if (!flushTimer_->isActive())
        flushTimer_->start(clock_.now() + flushDelay);
}

void CommandQueue::flush() {
    // Taken out first: a send may end the connection, which clears the queue.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const auto &[key, command] : pending)
        send_(command);
}

void CommandQueue::markSet(RadioStateField field) {
    recentlySet_[static_cast<std::size_t>(field)] = clock_.now();
}

bool CommandQueue::isSuppressed(RadioStateField field) const {
    const auto &set = recentlySet_[static_cast<std::size_t>(field)];
    return set && clock_.now() - *set < suppressionWindow;
}

void CommandQueue::clear() {
    flushTimer_->cancel();
    pending_.clear();
    recentlySet_.fill(std::nullopt);
}

} // namespace orvane
