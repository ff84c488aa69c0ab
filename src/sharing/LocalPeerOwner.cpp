/*
 * Finds which user owns the socket at the far end of a TCP connection within this machine, by
 * searching the kernel's text tables of sockets. Each table is read whole, then walked row by row,
 * with the hexadecimal address fields turned into endpoints and compared with the two ends given.
 * IPv4 and IPv6 addresses share one 16-byte form, so a single comparison serves both tables.
 * Nothing is kept between calls, and a table that cannot be opened or has no matching row gives
 * none.
 */
#include "LocalPeerOwner.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace orvane {

namespace {

constexpr std::array<std::uint8_t, 12> v4Prefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// The whole text must be hexadecimal digits: empty text, a trailing character or a value beyond 32
// bits is none.
std::optional<std::uint32_t> hexWord(std::string_view text) {
    std::uint32_t value = 0;
    const auto *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

/// "0100007F:1F90" or the 32-digit IPv6 form. The kernel prints each 32-bit word of the
/// address as this machine holds it in memory, so the bytes come back by copying the word.
std::optional<TcpEndpoint> endpoint(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto address = text.substr(0, colon);
    const auto port = hexWord(text.substr(colon + 1));
    // `hexWord` accepts up to 32 bits, so the port needs its own limit before it is narrowed. The
    // two sizes allowed are one word or four, which keeps each 8-digit slice below within the
    // text.
    if (!port || *port > 0xffff || (address.size() != 8 && address.size() != 32))
        return std::nullopt;
    TcpEndpoint result;
    result.port = static_cast<std::uint16_t>(*port);
    const std::size_t words = address.size() / 8;
    std::size_t offset = words == 1 ? 12 : 0;
    if (words == 1)
        std::memcpy(result.address.data(), v4Prefix.data(), v4Prefix.size());
    for (std::size_t i = 0; i < words; ++i) {
        const auto word = hexWord(address.substr(i * 8, 8));
        if (!word)
            return std::nullopt;
        // On a little-endian machine "0100007F" parses to 0x0100007F, which lies in memory as 7F
        // 00 00 01, so 127.0.0.1. Swapping bytes here would reverse the address.
        std::memcpy(result.address.data() + offset, &*word, 4);
        offset += 4;
    }
    return result;
}

/// The next blank-separated field of `rest`, which moves past it.
std::string_view field(std::string_view &rest) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // After the last field no blank is found and npos, the largest value, is cut down to the
    // rest's length.
    const auto end = std::min(rest.find_first_of(" \t"), rest.size());
    const auto word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

std::optional<uid_t> ownerInFile(const char *path, const TcpEndpoint &peer,
                                 const TcpEndpoint &local) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    const std::string table{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return socketOwner(table, peer, local);
}

} // namespace

TcpEndpoint TcpEndpoint::ipv4(std::uint32_t hostOrder, std::uint16_t port) {
    TcpEndpoint result;
    std::memcpy(result.address.data(), v4Prefix.data(), v4Prefix.size());
    // Most significant byte first, whatever the machine's order: 0x7F000001 becomes 127, 0, 0, 1
    // in bytes 12 to 15.
    for (int i = 0; i < 4; ++i)
        result.address[static_cast<std::size_t>(12 + i)] =
            static_cast<std::uint8_t>(hostOrder >> (24 - 8 * i));
    result.port = port;
    return result;
}

TcpEndpoint TcpEndpoint::ipv6(const std::array<std::uint8_t, 16> &address, std::uint16_t port) {
    return {address, port};
}

bool TcpEndpoint::isLoopback() const {
    if (std::memcmp(address.data(), v4Prefix.data(), v4Prefix.size()) == 0)
        return address[12] == 127;
    std::array<std::uint8_t, 16> one{};
    one[15] = 1;
    return address == one;
}

std::optional<uid_t> socketOwner(std::string_view table, const TcpEndpoint &peer,
                                 const TcpEndpoint &local) {
    while (!table.empty()) {
        const auto newline = table.find('\n');
        auto row = table.substr(0, newline);
        // Moves on before any `continue` below, so a skipped row cannot be met again.
        table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);
        // sl, local_address, rem_address, st, tx:rx queues, tr:when, retrnsmt, uid
        const auto slot = field(row);
        if (slot.empty() || slot.back() != ':')
            continue; // the heading
        const auto near = endpoint(field(row));
        const auto far = endpoint(field(row));
        // The wanted row is the peer's own, where its address comes first. With both ends on this
        // machine, our socket has a row with the two swapped, and matching that would name our own
        // user.
        if (!near || !far || *near != peer || *far != local)
            continue;
        for (int skipped = 0; skipped < 4; ++skipped)
            field(row);
        const auto uidText = field(row);
        uid_t uid = 0;
        const auto *end = uidText.data() + uidText.size();
        const auto [ptr, ec] = std::from_chars(uidText.data(), end, uid);
        if (uidText.empty() || ec != std::errc() || ptr != end)
            return std::nullopt;
        return uid;
    }
    return std::nullopt;
}

std::optional<uid_t> localPeerOwner(const TcpEndpoint &peer, const TcpEndpoint &local) {
    // A program's IPv4 socket is in the first table; a dual-stack IPv6 socket that reached an
    // IPv4 address is in the second, under the mapped address.
    if (const auto owner = ownerInFile("/proc/net/tcp", peer, local))
        return owner;
    return ownerInFile("/proc/net/tcp6", peer, local);
}

} // namespace orvane
