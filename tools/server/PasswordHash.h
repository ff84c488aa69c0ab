#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::server {

/// Salted, slow password hashes, so that the server's configuration never holds a password a
/// reader of the file could use: PBKDF2 with HMAC-SHA-256 and a random 16-byte salt, written as
/// `pbkdf2-sha256:ITERATIONS:SALT:KEY` (salt and key in base64).
class PasswordHash {
public:
    /// Slow enough to make guessing from a stolen file expensive, quick enough for a login.
    static constexpr int defaultIterations = 200000;

    static std::string make(std::string_view password, int iterations = defaultIterations);
    /// Whether `password` gives `stored`; false for a text that is not such a hash. Compares in
    /// a time that does not depend on where the keys differ.
    static bool verify(std::string_view password, std::string_view stored);
    /// Whether `stored` reads as such a hash at all (for the configuration check).
    static bool isWellFormed(std::string_view stored);
};

} // namespace orvane::server
