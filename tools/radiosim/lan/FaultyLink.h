#pragma once

#include "Datagram.h"
#include "SeededRandom.h"

#include "protocol/Clock.h"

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
};

/// One direction of a lossy link: datagrams go in, and come out when they are due, lost,
/// doubled or overtaken as the faults and the seed decide. The same seed and the same inputs
/// at the same times give the same outputs. No I/O.
class FaultyLink {
public:
    /// A datagram picked to be overtaken waits for the next datagram, but no longer than this.
    static constexpr Duration longestHold = std::chrono::milliseconds(100);

    FaultyLink(LinkFaults faults, std::uint64_t seed);

    void push(Datagram datagram, MonotonicTime now);
    /// Datagrams due by `now`, in the order they leave the link.
    std::vector<Datagram> takeDue(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;

private:
    struct Entry {
        MonotonicTime due;
        std::uint64_t order = 0;
        Datagram datagram;
    };

    void enqueue(Datagram datagram, MonotonicTime due);

    LinkFaults faults_;
    SeededRandom random_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Entry> queue_;
    std::optional<Entry> held_;
};

} // namespace orvane::sim
