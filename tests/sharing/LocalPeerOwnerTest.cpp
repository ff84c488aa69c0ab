// Who owns the other end of a loopback connection, read from the kernel's TCP tables: the rows
// as this machine prints them, and a real connection of this process's.

#include "sharing/LocalPeerOwner.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvane {
namespace {

// The layout of /proc/net/tcp and /proc/net/tcp6, the heading included; the addresses are
// words as a little-endian machine prints them.
constexpr std::string_view tcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n"
    "   0: 0100007F:11B4 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
    "1154 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:A2C4 0100007F:11B4 01 00000000:00000000 00:00000000 00000000 65534        0 "
    "2001 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:11B4 0100007F:A2C4 01 00000000:00000000 00:00000000 00000000     0        0 "
    "2002 1 0000000000000000 20 4 30 10 -1\n"
    "   3: 0200007F:A2C4 0100007F:11B4 01 00000000:00000000 00:00000000 00000000  1000        0 "
    "2003 1 0000000000000000 20 4 30 10 -1\n";
constexpr std::string_view tcp6 =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:B000 0000000000000000FFFF00000100007F:11B4 01 "
    "00000000:00000000 00:00000000 00000000  1001        0 3001 1 0000000000000000 20 4 30 10 -1\n"
    "   1: 00000000000000000000000001000000:B001 00000000000000000000000001000000:11B4 01 "
    "00000000:00000000 00:00000000 00000000  1002        0 3002 1 0000000000000000 20 4 30 10 -1\n";

// ::1 as the sixteen bytes go over the network, the 1 in the last byte. The table prints the same
// address as 01000000 in its last word, so a match needs each word turned round.
std::array<std::uint8_t, 16> ipv6Loopback() {
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = 1;
    return bytes;
}

constexpr std::uint32_t loopback = 0x7F000001;

// `owner` is optional because 0 is a real answer, root's, and must stay apart from "no such row".
// `table` is only a view, so the text behind it has to outlive the test run, as literals and the
// constants above do.
struct OwnerCase {
    const char *name;
    std::string_view table;
    TcpEndpoint peer;
    TcpEndpoint local;
    std::optional<uid_t> owner;
};

class SocketOwner : public ::testing::TestWithParam<OwnerCase> {};

// The row wanted has the peer as its local address and our end as its remote one. For peer port
// A2C4 and local port 11B4 that is row 1 of the first table, user 65534; row 2 holds the same two
// addresses the other way round.
TEST_P(SocketOwner, IsTheRowOfThePeersEndOfThatConnection) {
    const auto &c = GetParam();
    EXPECT_EQ(socketOwner(c.table, c.peer, c.local), c.owner);
}

// Besides the matching rows, the table covers text that gives no owner: the heading alone, a row
// that ends before its uid column, and a uid that starts with a letter. Each expects nullopt, not
// user 0, since a failed parse read as 0 would name root.
INSTANTIATE_TEST_SUITE_P(
    Tables, SocketOwner,
    ::testing::Values(
        OwnerCase{"peersEnd", tcp, TcpEndpoint::ipv4(loopback, 0xA2C4),
                  TcpEndpoint::ipv4(loopback, 0x11B4), 65534},
        // The server's own end of the same connection is root's; it must not be taken.
        OwnerCase{"notTheServersEnd", tcp, TcpEndpoint::ipv4(loopback, 0x11B4),
                  TcpEndpoint::ipv4(loopback, 0xA2C4), 0},
        OwnerCase{"samePortOtherLoopbackAddress", tcp, TcpEndpoint::ipv4(loopback + 1, 0xA2C4),
                  TcpEndpoint::ipv4(loopback, 0x11B4), 1000},
        OwnerCase{"noSuchConnection", tcp, TcpEndpoint::ipv4(loopback, 0xA2C5),
                  TcpEndpoint::ipv4(loopback, 0x11B4), std::nullopt},
        OwnerCase{"dualStackSocketToIPv4", tcp6, TcpEndpoint::ipv4(loopback, 0xB000),
                  TcpEndpoint::ipv4(loopback, 0x11B4), 1001},
        OwnerCase{"ipv6Loopback", tcp6, TcpEndpoint::ipv6(ipv6Loopback(), 0xB001),
                  TcpEndpoint::ipv6(ipv6Loopback(), 0x11B4), 1002},
        OwnerCase{"headingOnly", tcp.substr(0, tcp.find('\n') + 1),
                  TcpEndpoint::ipv4(loopback, 0xA2C4), TcpEndpoint::ipv4(loopback, 0x11B4),
                  std::nullopt},
        OwnerCase{"cutShort", "   1: 0100007F:A2C4 0100007F:11B4 01 00000000:00000000",
                  TcpEndpoint::ipv4(loopback, 0xA2C4), TcpEndpoint::ipv4(loopback, 0x11B4),
                  std::nullopt},
        OwnerCase{"garbledUid",
                  "   1: 0100007F:A2C4 0100007F:11B4 01 00000000:00000000 00:00000000 00000000 "
                  "x1 0 2001",
                  TcpEndpoint::ipv4(loopback, 0xA2C4), TcpEndpoint::ipv4(loopback, 0x11B4),
                  std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TcpEndpoint, LoopbackIsIPv4sWholeNetworkAndIPv6sOneAddress) {
    EXPECT_TRUE(TcpEndpoint::ipv4(loopback, 1).isLoopback());
    EXPECT_TRUE(TcpEndpoint::ipv4(0x7F0000FE, 1).isLoopback());
    EXPECT_FALSE(TcpEndpoint::ipv4(0xC0A80001, 1).isLoopback());
    EXPECT_TRUE(TcpEndpoint::ipv6(ipv6Loopback(), 1).isLoopback());
    auto other = ipv6Loopback();
    // The last byte stays 1, so this is fe00::1: a check of the final byte alone would take it for
    // loopback.
    other[0] = 0xfe;
    EXPECT_FALSE(TcpEndpoint::ipv6(other, 1).isLoopback());
}

// This process on both ends: the kernel names its own user.
TEST(LocalPeerOwner, AConnectionOfThisProcessIsOwnedByItsUser) {
    QTcpServer server;
    // Port 0 lets the system pick a free one, which is read back from the server below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The kernel completes the handshake from the listen queue, so the connection is in its table
    // although nothing here accepts it.
    ASSERT_TRUE(client.waitForConnected(5'000));
    const auto peer = TcpEndpoint::ipv4(loopback, client.localPort());
    const auto local = TcpEndpoint::ipv4(loopback, server.serverPort());
    EXPECT_EQ(localPeerOwner(peer, local), ::geteuid());
    // No connection runs from port 1 to this server, so the real table has no row to find.
    EXPECT_EQ(localPeerOwner(TcpEndpoint::ipv4(loopback, 1), local), std::nullopt);
}

} // namespace
} // namespace orvane
