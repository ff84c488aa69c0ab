#pragma once

#include "protocol/Clock.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvane {

/// How the connection to the radio is faring: what the main window's health indicator shows.
struct LinkHealthReport {
    enum class Medium { network, usb };
    enum class Level { good, fair, poor };

    /// The span the recent figures cover.
    static constexpr Duration window = std::chrono::seconds(10);

    // The thresholds. Amber ("fair") above the first, red ("poor") above the second.
    static constexpr Duration roundTripFair = std::chrono::milliseconds(150);
    static constexpr Duration roundTripPoor = std::chrono::milliseconds(400);
    /// The serial line answers in a few tens of milliseconds; more is a radio that struggles.
    static constexpr Duration replyTimeFair = std::chrono::milliseconds(100);
    static constexpr Duration replyTimePoor = std::chrono::milliseconds(300);
    static constexpr double lossPercentFair = 1.0;
    static constexpr double lossPercentPoor = 5.0;
    /// Each underrun is an audible gap.
    static constexpr std::int64_t underrunsFair = 0;
    static constexpr std::int64_t underrunsPoor = 3;

    Medium medium = Medium::network;
    /// The network's ping round trip or the serial line's poll reply time: the median over
    /// `window`; none without an answer in that time.
    std::optional<Duration> latency;
    /// Since the connection opened: the radio's packets lost on the way and those of them
    /// recovered by asking again, and the receive audio's underruns.
    std::int64_t packetsLost = 0;
    std::int64_t packetsRecovered = 0;
    /// Receive-audio places filled with a fade for want of their packet, and packets too late
    /// for their place.
    std::int64_t audioConcealed = 0;
    std::int64_t audioLate = 0;
    std::int64_t underruns = 0;
    /// Since the connection opened: the radio's frames dropped because they failed their
    /// checks (a byte lost or changed on the way), so that they never showed.
    std::int64_t damagedFrames = 0;
    /// Over `window`: the share of the radio's packets lost on the way, and the underruns.
    double recentLossPercent = 0;
    std::int64_t recentUnderruns = 0;

    bool operator==(const LinkHealthReport &) const = default;

    Level level() const;
};

} // namespace orvane
