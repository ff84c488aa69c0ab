#pragma once

#include "protocol/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

/// How a network link to the radio is faring, as its transport counts it.
struct LinkStatistics {
    /// The round trips that make the median: the latest this long.
    static constexpr Duration window = std::chrono::seconds(10);

    /// The median round trip of the protocol's pings over `window`; none without a reply.
    std::optional<Duration> roundTrip;
    /// Since the connection opened, over all streams: the radio's packets taken in, those lost
    /// on the way (asked for again) and those of them recovered by asking.
    std::int64_t packetsReceived = 0;
    std::int64_t packetsLost = 0;
    std::int64_t packetsRecovered = 0;
    /// Datagrams dropped as not the radio's packets of this connection: another session's ids,
    /// forged ones, junk too short for a header.
    std::int64_t packetsRejected = 0;
    /// Receive audio is never asked for again (a resend comes too late to play): its places
    /// filled for want of their packet, and packets that came after their place was filled. The
    /// filled places are counted among the lost as well, never among the recovered.
    std::int64_t audioConcealed = 0;
    std::int64_t audioLate = 0;

    bool operator==(const LinkStatistics &) const = default;
};

/// The middle value (the mean of the two middle ones for an even count); none for no values.
inline std::optional<Duration> median(std::vector<Duration> values) {
    if (values.empty())
        return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const Duration upper = *middle;
    const Duration lower = *std::max_element(values.begin(), middle);
    return lower + (upper - lower) / 2;
}

} // namespace orvane
