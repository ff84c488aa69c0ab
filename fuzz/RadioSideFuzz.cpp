// Feeds the radio's side of the network protocol what a hostile network sends: datagrams of any
// bytes and size on its three ports from four sockets, time passing, and the radio talking,
// optionally after one client has logged in and opened its CI-V stream, so that the fuzzer
// starts deep in a session; two more may log in to listen. Checks what the station promises: every
// datagram it sends is a well-formed stream packet to a socket that spoke to it, it keeps at most
// its limit of control streams, and the radio is held only by a login the check accepted.

#include "FuzzCheck.h"
#include "NetworkFuzzInput.h"

#include "protocol/WireOrder.h"
#include "station/ControlPackets.h"
#include "station/Credential.h"
#include "station/LanServer.h"
#include "station/MediaPackets.h"
#include "station/StreamPacket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::station;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t sessionLimit = 8;
constexpr std::size_t listenerLimit = 2;
// The largest payload a UDP datagram can carry.
constexpr std::size_t largestUdpPayload = 65507;

class Radio final : public RadioEndpoint {
public:
    void attachNetwork(std::function<void(Bytes)> newSink) override { sink = std::move(newSink); }
    void detachNetwork() override { sink = nullptr; }
    void receiveCIV(ByteView) override {}
    void renderReceiveAudio(std::span<std::int16_t> out) override {
        std::fill(out.begin(), out.end(), std::int16_t{1});
    }
    void acceptTransmitAudio(std::span<const std::int16_t>) override {}

    std::function<void(Bytes)> sink;
};

const std::array<Peer, 4> peers = {Peer{"192.0.2.1", 40000}, Peer{"192.0.2.1", 40001},
                                   Peer{"192.0.2.1", 40002}, Peer{"198.51.100.9", 5000}};

Bytes packet(std::size_t length, std::uint16_t type, std::uint16_t sequence, std::uint8_t id) {
    Bytes bytes(length, 0);
    wire::writeLE32(bytes, 0, static_cast<std::uint32_t>(length));
    wire::writeLE16(bytes, 4, type);
    wire::writeLE16(bytes, 6, sequence);
    bytes[8] = id;
    return bytes;
}

Bytes control(std::size_t length, std::uint8_t request, std::uint16_t sequence,
              const Token &token) {
    auto bytes = packet(length, packetType::data, sequence, 1);
    wire::writeBE32(bytes, 16, static_cast<std::uint32_t>(length - 16));
    bytes[20] = 1;
    bytes[21] = request;
    std::copy(token.begin(), token.end(), bytes.begin() + 28);
    return bytes;
}

struct Harness {
    Harness()
        : server(radio, [] {
            LanServerOptions options;
            options.maxSessions = sessionLimit;
            options.listeners = listenerLimit;
            options.checkLogin = [](const LoginAttempt &attempt) {
                return attempt.user == "operator" && attempt.password == "secret";
            };
            return options;
        }()) {}

    void check(std::vector<Datagram> out) {
        FUZZ_CHECK(server.sessionCount() <= sessionLimit);
        FUZZ_CHECK(server.listenerCount() <= listenerLimit);
        FUZZ_CHECK(server.isHeld() == !server.holderName().empty());
        FUZZ_CHECK(!server.isHeld() || server.holderName() == "operator");
        for (const auto &datagram : out) {
            FUZZ_CHECK(datagram.bytes.size() >= streamHeaderSize);
            FUZZ_CHECK(datagram.bytes.size() <= largestUdpPayload);
            FUZZ_CHECK(wire::readLE32(datagram.bytes, 0) == datagram.bytes.size());
            FUZZ_CHECK(std::find(spoke.begin(), spoke.end(), datagram.peer) != spoke.end());
            if (datagram.port == LanPort::control && datagram.bytes.size() == loginReplySize &&
                wire::readBE32(datagram.bytes, 48) == 0)
                std::copy_n(datagram.bytes.begin() + 28, 4, token.begin());
        }
    }
    void receive(LanPort port, const Peer &peer, Bytes bytes) {
        if (std::find(spoke.begin(), spoke.end(), peer) == spoke.end())
            spoke.push_back(peer);
        server.receive(Datagram{port, peer, std::move(bytes)}, now);
        check(server.takeOutgoing());
    }
    void advance(Duration by) {
        now += by;
        server.advance(now);
        check(server.takeOutgoing());
    }
    /// One client logs in as the check accepts and opens its CI-V stream.
    void logIn() {
        receive(LanPort::control, peers[0], packet(16, packetType::areYouThere, 0, 1));
        receive(LanPort::control, peers[0], packet(16, packetType::ready, 1, 1));
        auto login = control(loginPacketSize, requestType::login, 1, Token{});
        const auto user = encodeCredential("operator");
        const auto password = encodeCredential("secret");
        std::copy(user.begin(), user.end(), login.begin() + 64);
        std::copy(password.begin(), password.end(), login.begin() + 80);
        receive(LanPort::control, peers[0], login);
        receive(LanPort::control, peers[0],
                control(tokenPacketSize, requestType::tokenAcknowledge, 2, token));
        receive(LanPort::control, peers[0],
                control(connectionInfoSize, requestType::connectionInfo, 3, token));
        receive(LanPort::civ, peers[1], packet(16, packetType::areYouThere, 0, 2));
        receive(LanPort::civ, peers[1], packet(16, packetType::ready, 1, 2));
        auto open = packet(22, packetType::data, 1, 2);
        open[16] = civMarker::openClose;
        wire::writeLE16(open, 17, 1);
        open[21] = civOpenCommand;
        receive(LanPort::civ, peers[1], open);
    }

    Radio radio;
    LanServer server;
    MonotonicTime now = MonotonicTime{} + 1h;
    std::vector<Peer> spoke;
    Token token{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzReader in(ByteView(data, size));
    Harness harness;
    if (in.byte() & 1)
        harness.logIn();
    while (!in.done()) {
        const std::uint8_t op = in.byte();
        switch (op % 3) {
        case 0: {
            const auto port = static_cast<LanPort>(op / 3 % 3);
            const Peer &peer = peers[op / 9 % peers.size()];
            // Up to the largest UDP payload, so that oversized datagrams are tried too.
            const std::size_t length = in.le16() % (largestUdpPayload + 1);
            const ByteView bytes = in.take(length);
            harness.receive(port, peer, Bytes(bytes.begin(), bytes.end()));
            break;
        }
        case 1:
            harness.advance(in.byte() * 5ms);
            break;
        case 2: {
            const ByteView bytes = in.take(in.byte());
            if (harness.radio.sink)
                harness.radio.sink(Bytes(bytes.begin(), bytes.end()));
            harness.advance(0ms);
            break;
        }
        }
    }
    return 0;
}
