#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvane {

/// Raw bytes as they travel on a link.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

} // namespace orvane
