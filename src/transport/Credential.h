#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane {

/// A user name or password in the login protocol's credential encoding: 16 bytes, zero-filled.
/// The encoding is a fixed substitution the radio requires; it hides the text from a casual
/// look at a capture but is no protection against anyone who knows the table.
using Credential = std::array<std::uint8_t, 16>;

/// Encodes the first 16 bytes of the UTF-8 `text` (a longer text is cut after its 16th byte).
/// Byte b at position i maps through the radio's substitution table at entry i + b, folded back
/// into the printable range when it runs past 126; a byte that folds outside it, and a control
/// character at position 0, encode to zero.
Credential encodeCredential(std::string_view text);

} // namespace orvane
