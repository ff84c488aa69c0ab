#pragma once

#include <cmath>
#include <cstdint>

namespace orvane::sim {

/// SplitMix64: a small generator whose sequence is the same with every compiler and standard
/// library, so that one seed gives the same band, keying, noise and faulty link everywhere (the
/// standard distributions are not specified bit for bit). Plain C++, for the simulator and the
/// tests alike.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed)
        : state_(seed) {}

    std::uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ULL); }

    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    /// True with probability `p` (0 never, 1 always).
    bool chance(double p) { return unit() < p; }
    double between(double lowest, double highest) { return lowest + (highest - lowest) * unit(); }
    /// Uniform in [lowest, highest], both included; lowest <= highest.
    std::int64_t between(std::int64_t lowest, std::int64_t highest) {
        const auto range = static_cast<std::uint64_t>(highest - lowest) + 1;
        return lowest + static_cast<std::int64_t>(next() % range);
    }
    /// Close to normal with mean 0 and standard deviation 1 (a sum of four uniforms): cheap
    /// enough for every audio sample and every scope bin.
    double gaussian() {
        const double sum = unit() + unit() + unit() + unit();
        return (sum - 2.0) * std::sqrt(3.0);
    }

    /// A stateless hash of two numbers: "what happens in time slot b of station a" without
    /// keeping a generator per station.
    static std::uint64_t hash(std::uint64_t a, std::uint64_t b) {
        return mix(a * 0x9E3779B97F4A7C15ULL + mix(b + 0x632BE59BD9B4E019ULL));
    }

private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

} // namespace orvane::sim
