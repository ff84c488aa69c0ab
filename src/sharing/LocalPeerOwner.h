#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace orvane {

/// One end of a TCP connection: an IPv6 address (IPv4 as ::ffff:a.b.c.d) and a port.
struct TcpEndpoint {
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;

    bool operator==(const TcpEndpoint &) const = default;

    static TcpEndpoint ipv4(std::uint32_t hostOrder, std::uint16_t port);
    static TcpEndpoint ipv6(const std::array<std::uint8_t, 16> &address, std::uint16_t port);
    bool isLoopback() const;
};

/// The owner of the socket at `peer` whose connection goes to `local`, read from a table in the
/// form of /proc/net/tcp or /proc/net/tcp6 (addresses as the kernel prints them on this
/// machine); none when no row holds that connection or the table cannot be read.
std::optional<uid_t> socketOwner(std::string_view table, const TcpEndpoint &peer,
                                 const TcpEndpoint &local);

/// The user whose program holds the other end of a TCP connection on this computer, from the
/// kernel's tables; none when the peer is on another host or has already gone. Loopback TCP has
/// no SO_PEERCRED, but the peer's socket is this kernel's too, and the kernel knows its owner.
std::optional<uid_t> localPeerOwner(const TcpEndpoint &peer, const TcpEndpoint &local);

} // namespace orvane
