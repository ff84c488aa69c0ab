#include "CommandQueue.h"

#include <algorithm>

namespace orvane {

namespace {

std::size_t wireBytes(const CIVCommand &command) {
    return command.frame(0x00).size();
}

} // namespace

std::int64_t CommandQueue::programRate(std::optional<std::int64_t> serialBaudRate) {
    if (!serialBaudRate)
        return networkProgramRate;
    // Half the line: the poll loop's requests and the radio's answers to them take most of the
    // rest at 9600 baud, and the operator's own changes and a key, which the budget does not
    // hold, still find room beside a program sending as fast as it may.
    return std::max<std::int64_t>(*serialBaudRate / 10 / 2, 1);
}

CommandQueue::CommandQueue(Clock &clock, Send send)
    : clock_(clock)
    , send_(std::move(send))
    , programBudget_(clock)
    , flushTimer_(clock.makeTimer([this] { timerFired(); })) {
    programBudget_.setRate(networkProgramRate);
}

void CommandQueue::setProgramRate(std::int64_t bytesPerSecond) {
    programBudget_.setRate(bytesPerSecond);
    arm();
}

void CommandQueue::queue(const CIVCommand &command, CommandOrigin origin) {
    const auto key = command.key();
    const auto now = clock_.now();
    const auto found = std::find_if(waiting_.begin(), waiting_.end(),
                                    [&](const Waiting &item) { return item.key == key; });
    if (found != waiting_.end()) {
        if (origin == CommandOrigin::program && found->origin == CommandOrigin::program) {
            // A program's setting keeps the place it first took: a flood that changes every
            // setting in turn would otherwise keep the same few at the front while the budget
            // only lets the front go, and starve the rest until it stopped.
            found->command = command;
            return;
        }
        // The latest value wins, and it counts as changed now: it goes after what changed before.
        waiting_.erase(found);
        waiting_.push_back({key, command, origin});
        // A program's value in place of the operator's now waits on the budget as well.
        arm();
        return;
    }
    const auto last = lastSent_.find(key);
    const bool isQuiet = last == lastSent_.end() || now - last->second >= flushDelay;
    const bool isProgram = origin == CommandOrigin::program;
    const bool programWaits = std::any_of(waiting_.begin(), waiting_.end(), [](const auto &item) {
        return item.origin == CommandOrigin::program;
    });
    if (isQuiet && (!isProgram || (!programWaits && programBudget_.fits(wireBytes(command))))) {
        const auto generation = generation_;
        sendWaiting(waiting_.size());
        if (generation_ == generation)
            sendKeyed({key, command, origin});
        return;
    }
    waiting_.push_back({key, command, origin});
    arm();
}

void CommandQueue::sendNow(const CIVCommand &command) {
    const auto generation = generation_;
    sendWaiting(waiting_.size());
    if (generation_ == generation)
        sendKeyed({command.key(), command, CommandOrigin::operatorControl});
}

void CommandQueue::sendKeyed(const Waiting &item) {
    lastSent_.insert_or_assign(item.key, clock_.now());
    if (item.origin == CommandOrigin::program)
        programBudget_.spend(wireBytes(item.command));
    send_(item.command);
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
        sendKeyed(item);
    }
}

std::size_t CommandQueue::readyCount(std::optional<MonotonicTime> *next) const {
    // Everything up to the last slot whose time has come goes: a slot changed earlier than a due
    // one may not wait behind it. A program's slot is due once its window has passed and the
    // budget holds it with every program's command that goes before it.
    const auto now = clock_.now();
    std::size_t count = 0;
    std::size_t programBytes = 0;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        const auto &item = waiting_[i];
        const auto last = lastSent_.find(item.key);
        auto due = last == lastSent_.end() ? now : last->second + flushDelay;
        if (item.origin == CommandOrigin::program) {
            programBytes += wireBytes(item.command);
            due = std::max(due, programBudget_.whenFits(programBytes));
        }
        if (due <= now)
            count = i + 1;
        if (next != nullptr && (!*next || due < **next))
            *next = due;
    }
    return count;
}

void CommandQueue::timerFired() {
    sendWaiting(readyCount(nullptr));
    arm();
}

void CommandQueue::arm() {
    if (waiting_.empty()) {
        flushTimer_->cancel();
        return;
    }
    std::optional<MonotonicTime> earliest;
    readyCount(&earliest);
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
    programBudget_.fill();
    recentlySet_.fill(std::nullopt);
}

} // namespace orvane
