/*
 * Passes datagrams through a queue ordered by due time, applying seeded random faults as they
 * enter. At most one datagram is held back to be overtaken; the next one to get through releases
 * it, or takeDue() does when its wait runs out. The caller polls takeDue() at the time
 * nextDeadline() gives.
 */
#include "FaultyLink.h"

#include <algorithm>

namespace orvane::sim {

FaultyLink::FaultyLink(LinkFaults faults, std::uint64_t seed)
    : faults_(faults)
    , random_(seed) {}

void FaultyLink::push(Datagram datagram, MonotonicTime now) {
    // Three draws for every datagram whatever they decide, so that one outcome does not shift
    // the draws of the datagrams after it.
    const bool lost = random_.chance(faults_.loss);
    const bool doubled = random_.chance(faults_.duplicate);
    const bool overtaken = random_.chance(faults_.reorder);
    if (lost)
        return;
    const MonotonicTime due = now + faults_.delay;
    if (held_) {
        // This datagram overtakes the held one, which follows it at once.
        enqueue(datagram, due);
        if (doubled)
            enqueue(datagram, due);
        // Gets a fresh, higher order number here, which places it behind the overtaker at the same
        // due time. The overtaken draw goes unused on this path.
        enqueue(std::move(held_->datagram), due);
        held_.reset();
        return;
    }
    if (doubled)
        enqueue(datagram, due);
    // If it was also doubled, the first copy is already queued on time and just this one waits.
    if (overtaken)
        held_ = Entry{due + longestHold, nextOrder_++, std::move(datagram)};
    else
        enqueue(std::move(datagram), due);
}

void FaultyLink::enqueue(Datagram datagram, MonotonicTime due) {
    queue_.push_back(Entry{due, nextOrder_++, std::move(datagram)});
}

std::vector<Datagram> FaultyLink::takeDue(MonotonicTime now) {
    if (held_ && held_->due <= now) {
        queue_.push_back(std::move(*held_));
        held_.reset();
    }
    std::vector<Entry> due;
    std::vector<Entry> later;
    for (auto &entry : queue_)
        (entry.due <= now ? due : later).push_back(std::move(entry));
    queue_ = std::move(later);
    // Needed because a held entry that timed out joins at the back of the queue with an old number
    // and its own due time.
    std::stable_sort(due.begin(), due.end(), [](const Entry &a, const Entry &b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    std::vector<Datagram> out;
    out.reserve(due.size());
    for (auto &entry : due)
        out.push_back(std::move(entry.datagram));
    return out;
}

std::optional<MonotonicTime> FaultyLink::nextDeadline() const {
    std::optional<MonotonicTime> next;
    if (held_)
        next = held_->due;
    for (const auto &entry : queue_)
        next = next ? std::min(*next, entry.due) : entry.due;
    return next;
}

} // namespace orvane::sim
