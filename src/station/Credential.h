#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::station {

// Kept apart from the client's encoding (src/transport/Credential.h) on purpose: the radio side
// (the simulator's and the station server's) checks every login against a table and loop written on
// their own, so that a mistake in the client's copy fails the login tests instead of being agreed
// with. The two are never shared; a change to the encoding is made in both, and the logins over the
// simulator show whether they still agree.

/// A user name or password as the login packet carries it: the first 16 UTF-8 bytes of the
/// text, each mapped through the login protocol's fixed substitution table by its value plus
/// its position; zero-filled to 16 bytes.
std::array<std::uint8_t, 16> encodeCredential(std::string_view utf8);

/// The text a login field carries, for a radio side that keeps no clear passwords and so must
/// read the text back to check it against a hash. Only printable ASCII survives the encoding
/// unambiguously; a field with anything else (an unknown byte, a byte after the first zero,
/// text whose encoding would differ) gives none.
std::optional<std::string> decodeCredential(const std::array<std::uint8_t, 16> &field);

} // namespace orvane::station
