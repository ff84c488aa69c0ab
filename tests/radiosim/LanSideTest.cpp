/*
 * Exercises the radio's LAN side end to end over real UDP sockets on loopback. The client socket
 * and the LAN side share one Qt event loop, so replies come only while a wait pumps that loop. The
 * main test feeds each reply into the next request: the login reply yields a token, the
 * capabilities packet yields 16 bytes to echo, and the status packet yields the port for the
 * second stream. A separate test checks that start fails as a whole when one port is occupied.
 */
#include "LanTestSupport.h"

#include "lan/LanSide.h"
#include "lan/MediaPackets.h"

#include "transport/QtClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvane::sim {
namespace {

using namespace testing;

/// One client socket on loopback that talks to one port of the radio.
class LoopbackSocket {
public:
    explicit LoopbackSocket(quint16 radioPort)
        : radioPort_(radioPort) {
        // Port 0 lets the system choose a free port, so several clients can exist at once without
        // clashing.
        socket_.bind(QHostAddress::LocalHost, 0);
    }

    // The write result is not checked here; a datagram that never left shows up as a timeout in
    // the wait that follows.
    void send(const Bytes &bytes) {
        socket_.writeDatagram(reinterpret_cast<const char *>(bytes.data()),
                              static_cast<qint64>(bytes.size()), QHostAddress::LocalHost,
                              radioPort_);
    }

    /// Runs the event loop (the radio lives on it too) until a datagram matching `wanted`
    /// arrives; others are skipped. None after five real seconds.
    std::optional<Bytes> waitFor(const std::function<bool(const Bytes &)> &wanted) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 5000) {
            // The 10 ms cap returns control regularly, so both the socket and the five-second
            // limit are checked again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Skipped datagrams are gone for later waits too, while those queued behind a match
            // stay for the next call. Waits must therefore follow the order in which replies
            // arrive.
            while (socket_.hasPendingDatagrams()) {
                const QByteArray data = socket_.receiveDatagram().data();
                Bytes bytes(data.begin(), data.end());
                if (wanted(bytes))
                    return bytes;
            }
        }
        return std::nullopt;
    }
    std::optional<Bytes> waitForType(std::uint16_t type) {
        // The size test comes first, so the type at offset 4 is read only from a complete 16-byte
        // packet.
        return waitFor([type](const Bytes &b) { return b.size() == 16 && readLE16(b, 4) == type; });
    }
    std::optional<Bytes> waitForLength(std::size_t length) {
        return waitFor([length](const Bytes &b) { return b.size() == length; });
    }

    /// The stream handshake from the client's side.
    bool handshake(const ClientStream &stream) {
        // The second question goes out only after the first is answered. Each wait has its own
        // limit, so a silent radio costs five seconds and yields false.
        send(stream.areYouThere());
        if (!waitForType(packetType::iAmHere))
            return false;
        send(stream.areYouReady());
        return waitForType(packetType::ready).has_value();
    }

private:
    quint16 radioPort_;
    QUdpSocket socket_;
};

TEST(LanSide, ClientOverLoopbackReachesTheCivStreamAndTalksToTheRadio) {
    FakeRadio radio;
    radio.answersAtOnce = true;
    QtClock clock;
    LanOptions options;
    // The system picks all three ports, so the real numbers must be read back after start.
    options.controlPort = options.civPort = options.audioPort = 0;
    options.username = QStringLiteral("operator");
    options.password = QStringLiteral("secret");
    LanSide lan(radio, clock, options);
    QString error;
    ASSERT_TRUE(lan.start(&error)) << error.toStdString();
    ASSERT_NE(lan.controlPort(), 0);
    ASSERT_NE(lan.civPort(), lan.controlPort());

    LoopbackSocket control(lan.controlPort());
    ClientStream controlStream;
    ASSERT_TRUE(control.handshake(controlStream));
    control.send(controlStream.track(loginPacket(controlStream, "operator", "secret")));
    const auto reply = control.waitForLength(loginReplySize);
    ASSERT_TRUE(reply);
    ASSERT_EQ(readBE32(*reply, 48), 0u);
    Token token;
    // The token is bytes 28 to 31 of the login reply, and both later control requests carry it.
    std::copy_n(reply->begin() + 28, 4, token.begin());
    control.send(
        controlStream.track(tokenPacket(controlStream, requestType::tokenAcknowledge, token)));
    const auto capabilities = control.waitForLength(168);
    ASSERT_TRUE(capabilities);
    control.send(controlStream.track(
        connectionInfoRequest(controlStream, token, ByteView(*capabilities).subspan(66, 16))));
    const auto status = control.waitForLength(statusPacketSize);
    ASSERT_TRUE(status);
    // These ports are big-endian, unlike the little-endian type field in the packet header.
    EXPECT_EQ(readBE16(*status, 66), lan.civPort());
    EXPECT_EQ(readBE16(*status, 70), lan.audioPort());

    LoopbackSocket civ(readBE16(*status, 66));
    ClientStream civStream{{0xC1, 0xC2, 0xC3, 0xC4}};
    ASSERT_TRUE(civ.handshake(civStream));
    civ.send(civStream.track(civPacket(civStream, civMarker::openClose, 0, Bytes{civOpenCommand})));
    const Bytes frequencyRead{0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD};
    civ.send(civStream.track(civPacket(civStream, civMarker::data, 1, frequencyRead)));
    const auto answer = civ.waitFor(
        [](const Bytes &b) { return b.size() > civHeaderSize && b[16] == civMarker::data; });
    ASSERT_TRUE(answer);
    // The answer swaps the two address bytes, A4 E0 becoming E0 A4, and carries FB, the CI-V
    // acknowledgement.
    EXPECT_EQ(Bytes(answer->begin() + civHeaderSize, answer->end()),
              (Bytes{0xFE, 0xFE, 0xE0, 0xA4, 0xFB, 0xFD}));
    ASSERT_EQ(radio.civ.size(), 1u);
    EXPECT_EQ(radio.civ[0], frequencyRead);
    // Two tracked packets went to this port, but the count is one: the open command is not counted
    // as CI-V data.
    EXPECT_EQ(lan.counters().civPacketsReceived, 1);
}

TEST(LanSide, StartFailsWithAReasonWhenAPortIsTaken) {
    // This socket must outlive the call to start, because it is what keeps the port occupied.
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
    FakeRadio radio;
    QtClock clock;
    LanOptions options;
    options.controlPort = 0;
    options.civPort = taken.localPort();
    options.audioPort = 0;
    LanSide lan(radio, clock, options);
    QString error;
    EXPECT_FALSE(lan.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("CI-V"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::number(taken.localPort()))) << error.toStdString();
    EXPECT_EQ(lan.controlPort(), 0) << "nothing is left bound";
}

} // namespace
} // namespace orvane::sim
