#pragma once

#include <cstdint>

namespace orvane::sim {

/// A small seeded generator (splitmix64) whose sequence is the same on every platform and
/// library, so that a seed reproduces a run exactly.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed)
        : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    /// True with probability `p` (0 never, 1 always).
    bool chance(double p) { return unit() < p; }

    /// Uniform in [low, high], both inclusive.
    std::uint32_t between(std::uint32_t low, std::uint32_t high) {
        const std::uint64_t width = std::uint64_t{high} - low + 1;
        return static_cast<std::uint32_t>(low + next() % width);
    }

private:
    std::uint64_t state_;
};

} // namespace orvane::sim
