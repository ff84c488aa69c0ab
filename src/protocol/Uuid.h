#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// A 128-bit identifier in its standard hyphenated text form (8-4-4-4-12 hex digits).
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    /// A random (version 4) identifier from the system's random source.
    static Uuid random();
    /// Accepts upper- and lower-case hex digits; anything else in the wrong place is none.
    static std::optional<Uuid> fromString(std::string_view text);
    /// Upper-case hex digits.
    std::string toString() const;

    auto operator<=>(const Uuid &) const = default;
};

} // namespace orvane
