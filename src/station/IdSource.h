#pragma once

#include <cstdint>

namespace orvane::station {

/// Where the radio side's stream ids, tokens and identifier come from: SplitMix64, so that a
/// seed gives the same ids with every compiler (the simulator's runs are repeatable), and a
/// seed drawn from the system makes them unguessable (the station server).
class IdSource {
public:
    explicit IdSource(std::uint64_t seed)
        : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = state_ += 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// Uniform in [lowest, highest], both included.
    std::uint64_t between(std::uint64_t lowest, std::uint64_t highest) {
        return lowest + next() % (highest - lowest + 1);
    }

private:
    std::uint64_t state_;
};

} // namespace orvane::station
