#pragma once

#include "SeededRandom.h"

#include "protocol/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::sim {

/// What goes wrong with datagrams on their way in one direction.
struct LinkFaults {
    double loss = 0.0;      ///< probability that a datagram is lost
    double duplicate = 0.0; ///< probability that it arrives twice
    double reorder = 0.0;   ///< probability that the next datagram overtakes it
    Duration delay{};       ///< added to every datagram
    /// Up to this much more for each datagram and each copy, drawn uniformly: datagrams closer
    /// together than this overtake one another, as on a path whose delay varies.
    Duration jitter{};
};

/// One direction of a lossy link: datagrams (of any copyable type) go in, and come out when
/// they are due, lost, doubled, delayed or overtaken as the faults and the seed decide. The
/// same seed and the same inputs at the same times give the same outputs. No I/O.
template <typename Datagram> class FaultyLink {
public:
    /// A datagram picked to be overtaken waits for the next datagram, but no longer than this.
    static constexpr Duration longestHold = std::chrono::milliseconds(100);

    FaultyLink(LinkFaults faults, std::uint64_t seed)
        : faults_(faults)
        , random_(seed) {}

    void push(Datagram datagram, MonotonicTime now) {
        // The same draws for every datagram whatever they decide, so that one outcome does not
        // shift the draws of the datagrams after it.
        const bool lost = random_.chance(faults_.loss);
        const bool doubled = random_.chance(faults_.duplicate);
        const bool overtaken = random_.chance(faults_.reorder);
        const MonotonicTime due = now + faults_.delay + jitter();
        const MonotonicTime copyDue = now + faults_.delay + jitter();
        if (lost)
            return;
        if (held_) {
            // This datagram overtakes the held one, which follows it at once.
            enqueue(datagram, due);
            if (doubled)
                enqueue(datagram, copyDue);
            enqueue(std::move(held_->datagram), due);
            held_.reset();
            return;
        }
        if (doubled)
            enqueue(datagram, copyDue);
        if (overtaken)
            held_ = Entry{due + longestHold, nextOrder_++, std::move(datagram)};
        else
            enqueue(std::move(datagram), due);
    }

    /// Datagrams due by `now`, in the order they leave the link.
    std::vector<Datagram> takeDue(MonotonicTime now) {
        if (held_ && held_->due <= now) {
            queue_.push_back(std::move(*held_));
            held_.reset();
        }
        std::vector<Entry> due;
        std::vector<Entry> later;
        for (auto &entry : queue_)
            (entry.due <= now ? due : later).push_back(std::move(entry));
        queue_ = std::move(later);
        std::stable_sort(due.begin(), due.end(), [](const Entry &a, const Entry &b) {
            return a.due < b.due || (a.due == b.due && a.order < b.order);
        });
        std::vector<Datagram> out;
        out.reserve(due.size());
        for (auto &entry : due)
            out.push_back(std::move(entry.datagram));
        return out;
    }

    std::optional<MonotonicTime> nextDeadline() const {
        std::optional<MonotonicTime> next;
        if (held_)
            next = held_->due;
        for (const auto &entry : queue_)
            next = next ? std::min(*next, entry.due) : entry.due;
        return next;
    }

private:
    struct Entry {
        MonotonicTime due;
        std::uint64_t order = 0;
        Datagram datagram;
    };

    // No draw without jitter, so that a link without it keeps the sequence it always had.
    Duration jitter() {
        if (faults_.jitter <= Duration::zero())
            return Duration::zero();
        return Duration(random_.between(std::int64_t{0}, std::int64_t{faults_.jitter.count()}));
    }

    void enqueue(Datagram datagram, MonotonicTime due) {
        queue_.push_back(Entry{due, nextOrder_++, std::move(datagram)});
    }

    LinkFaults faults_;
    SeededRandom random_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Entry> queue_;
    std::optional<Entry> held_;
};

} // namespace orvane::sim
