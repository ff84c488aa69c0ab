#pragma once

namespace orvane::sim {

/// How a controller reaches the simulated radio. Scope data is cut into 11 divisions on the
/// serial line and sent as one division on the network, as the radios do.
enum class Link { serial, network };

inline constexpr int linkCount = 2;

constexpr int index(Link link) {
    return link == Link::serial ? 0 : 1;
}

} // namespace orvane::sim
