#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane::sim {

/// A user name or password as the login packet carries it: the first 16 UTF-8 bytes of the
/// text, each mapped through the login protocol's fixed substitution table by its value plus
/// its position; zero-filled to 16 bytes.
std::array<std::uint8_t, 16> encodeCredential(std::string_view utf8);

} // namespace orvane::sim
