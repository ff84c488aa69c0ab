#include "LanTestSupport.h"

#include "lan/LanSide.h"
#include "station/MediaPackets.h"

#include "runtime/QtClock.h"
#include "support/EventLoop.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace orvane::sim {
namespace {

using namespace station;
using namespace station::testing;
using namespace std::chrono_literals;
using orvane::testing::spinUntil;

/// The LAN side on free loopback ports, with the credentials the tests log in with.
LanOptions loopbackOptions() {
    LanOptions options;
    options.controlPort = options.civPort = options.audioPort = 0;
    options.username = QStringLiteral("operator");
    options.password = QStringLiteral("secret");
    return options;
}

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
        std::optional<Bytes> found;
        orvane::testing::spinUntil(
            [&] {
                while (!found && socket_.hasPendingDatagrams()) {
                    const QByteArray data = socket_.receiveDatagram().data();
                    if (Bytes bytes(data.begin(), data.end()); wanted(bytes))
                        found = std::move(bytes);
                }
                return found.has_value();
            },
            std::chrono::seconds(5));
        return found;
    }
    std::optional<Bytes> waitForType(std::uint16_t type) {
        return waitFor(
            [type](const Bytes &b) { return b.size() == 16 && wire::readLE16(b, 4) == type; });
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
    const LanOptions options = loopbackOptions();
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
    ASSERT_EQ(wire::readBE32(*reply, 48), 0u);
    Token token;
    std::copy_n(reply->begin() + 28, 4, token.begin());
    control.send(
        controlStream.track(tokenPacket(controlStream, requestType::tokenAcknowledge, token)));
    const auto capabilities = control.waitForLength(168);
    ASSERT_TRUE(capabilities);
    control.send(controlStream.track(
        connectionInfoRequest(controlStream, token, ByteView(*capabilities).subspan(66, 16))));
    const auto status = control.waitForLength(statusPacketSize);
    ASSERT_TRUE(status);
    EXPECT_EQ(wire::readBE16(*status, 66), lan.civPort());
    EXPECT_EQ(wire::readBE16(*status, 70), lan.audioPort());

    LoopbackSocket civ(wire::readBE16(*status, 66));
    ClientStream civStream{{0xC1, 0xC2, 0xC3, 0xC4}};
    ASSERT_TRUE(civ.handshake(civStream));
    civ.send(civStream.track(civPacket(civStream, civMarker::openClose, 0, Bytes{civOpenCommand})));
    const Bytes frequencyRead{0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD};
    civ.send(civStream.track(civPacket(civStream, civMarker::data, 1, frequencyRead)));
    const auto answer = civ.waitFor(
        [](const Bytes &b) { return b.size() > civHeaderSize && b[16] == civMarker::data; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(Bytes(answer->begin() + civHeaderSize, answer->end()),
              (Bytes{0xFE, 0xFE, 0xE0, 0xA4, 0xFB, 0xFD}));
    ASSERT_EQ(radio.civ.size(), 1u);
    EXPECT_EQ(radio.civ[0], frequencyRead);
    EXPECT_EQ(lan.counters().civPacketsReceived, 1);
}

/// Logs in on `control` as operator/secret and asks for the streams: the status packet, none
/// when a step goes unanswered.
std::optional<Bytes> logIn(LoopbackSocket &control, ClientStream &stream, Token &token) {
    if (!control.handshake(stream))
        return std::nullopt;
    control.send(stream.track(loginPacket(stream, "operator", "secret")));
    const auto reply = control.waitForLength(loginReplySize);
    if (!reply)
        return std::nullopt;
    std::copy_n(reply->begin() + 28, 4, token.begin());
    control.send(stream.track(tokenPacket(stream, requestType::tokenAcknowledge, token)));
    const auto capabilities = control.waitForLength(168);
    if (!capabilities)
        return std::nullopt;
    control.send(stream.track(
        connectionInfoRequest(stream, token, ByteView(*capabilities).subspan(66, 16))));
    return control.waitForLength(statusPacketSize);
}

TEST(LanSide, EverySocketGoesOnHearingItsClientAfterAllThreeWokeAtOnce) {
    // The client's pings reach the three ports together. A socket whose wake-up finds its
    // datagrams already taken by another's is not woken again by Qt until it is read, so the
    // CI-V port went deaf until the next control traffic.
    FakeRadio radio;
    QtClock clock;
    const LanOptions options = loopbackOptions();
    LanSide lan(radio, clock, options);
    QString error;
    ASSERT_TRUE(lan.start(&error)) << error.toStdString();
    LoopbackSocket control(lan.controlPort());
    LoopbackSocket civ(lan.civPort());
    LoopbackSocket audio(lan.audioPort());
    const ClientStream stream;

    // Sent before the event loop runs, so that one poll finds all three sockets readable.
    for (auto *socket : {&control, &civ, &audio})
        socket->send(stream.areYouThere());
    ASSERT_TRUE(spinUntil([&] { return lan.counters().datagramsReceived == 3; }, 5s));

    // Then each port alone, with nothing arriving on the others to wake them.
    for (auto *socket : {&civ, &audio, &control}) {
        const auto before = lan.counters().datagramsReceived;
        socket->send(stream.areYouThere());
        EXPECT_TRUE(spinUntil([&] { return lan.counters().datagramsReceived > before; }, 5s))
            << "port "
            << (socket == &civ     ? "CI-V"
                : socket == &audio ? "audio"
                                   : "control");
    }
}

TEST(LanSide, CivSentJustBeforeTheGoodbyeReachesTheRadioBeforeItLetsGo) {
    FakeRadio radio;
    QtClock clock;
    const LanOptions options = loopbackOptions();
    LanSide lan(radio, clock, options);
    QString error;
    ASSERT_TRUE(lan.start(&error)) << error.toStdString();
    LoopbackSocket control(lan.controlPort());
    ClientStream controlStream;
    Token token;
    ASSERT_TRUE(logIn(control, controlStream, token));
    LoopbackSocket civ(lan.civPort());
    ClientStream civStream{{0xC1, 0xC2, 0xC3, 0xC4}};
    ASSERT_TRUE(civ.handshake(civStream));
    civ.send(civStream.track(civPacket(civStream, civMarker::openClose, 0, Bytes{civOpenCommand})));
    ASSERT_TRUE(spinUntil([&] { return radio.attaches == 1; }, 5s));

    // An unkey and the goodbye right after it: both wait on their sockets for the same poll,
    // whose wake-ups come in whatever order the event loop keeps the sockets in.
    const Bytes unkey{0xFE, 0xFE, 0xA4, 0xE0, 0x1C, 0x00, 0x00, 0xFD};
    civ.send(civStream.track(civPacket(civStream, civMarker::data, 1, unkey)));
    control.send(controlStream.track(tokenPacket(controlStream, requestType::tokenRemoval, token)));
    ASSERT_TRUE(spinUntil([&] { return radio.detaches == 1; }, 5s));
    ASSERT_EQ(radio.civ.size(), 1u);
    EXPECT_EQ(radio.civ[0], unkey);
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
