// The network transport's Qt shell over real loopback UDP, against the scripted radio on
// sockets of its own. Rules that take seconds run on a clock that goes faster than real time.

#include "LoopbackRadio.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "runtime/QtClock.h"
#include "transport/CIVAudioPackets.h"
#include "transport/ControlPackets.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/StreamPackets.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/EventLoop.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;
using testing::LoopbackRadio;
using testing::RadioScript;

/// A transport to a loopback radio, with everything it delivers recorded.
class NetworkShellTest : public ::testing::Test {
protected:
    // The radio is built first because its port goes into the config, and both ends share one
    // clock so that a faster `clockRate` speeds up the whole exchange, not just one side. The
    // outcome of open() arrives in `result` through the callback, so a test has to spin the event
    // loop before reading it.
    void start(RadioScript script = {}, double clockRate = 1.0, bool withAudio = false) {
        clock = std::make_shared<QtClock>(clockRate);
        radio = std::make_unique<LoopbackRadio>(std::move(script), *clock);
        IcomNetworkTransport::Config config;
        config.host = QStringLiteral("127.0.0.1");
        config.port = radio->controlPort();
        config.username = QStringLiteral("operator");
        config.password = QStringLiteral("secret-pw");
        config.clock = clock;
        if (withAudio) {
            sink = std::make_shared<AudioRingBuffer>(audioSampleRate);
            config.audioSink = sink;
            config.enablesTransmitAudio = true;
        }
        transport = std::make_unique<IcomNetworkTransport>(std::move(config));
        // Both signals are connected before open() is called, so nothing delivered during the
        // handshake can be missed.
        QObject::connect(transport.get(), &RadioTransport::incomingChunk,
                         [this](const Bytes &chunk) { chunks.push_back(chunk); });
        QObject::connect(transport.get(), &RadioTransport::incomingFinished,
                         [this] { ++finished; });
        transport->open([this](OpenResult r) { result = r; });
    }

    // On a timeout spinUntil() returns false and the && stops there, so an empty `result` is not
    // dereferenced.
    bool openSucceeds() {
        return spinUntil([&] { return result.has_value(); }) && result->isOpened();
    }

    std::shared_ptr<QtClock> clock;
    std::unique_ptr<LoopbackRadio> radio;
    std::shared_ptr<AudioRingBuffer> sink;
    // Declared after the clock, the radio and the sink, so the fixture destroys the transport
    // before them.
    std::unique_ptr<IcomNetworkTransport> transport;
    // Empty until open() reports, which tells a pending open from a failed one.
    std::optional<OpenResult> result;
    std::vector<Bytes> chunks;
    // A count rather than a flag, so that a second finish makes a comparison with 1 fail.
    int finished = 0;
};

TEST_F(NetworkShellTest, OpensAndCarriesCIVBothWays) {
    start();
    ASSERT_TRUE(openSucceeds());

    const Bytes read = {0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD};
    transport->send(read);
    // Comparing whole frames in both directions shows that the packet header is added and stripped
    // without touching the CI-V bytes.
    ASSERT_TRUE(spinUntil([&] { return !radio->radio().civMessages().empty(); }));
    EXPECT_EQ(radio->radio().civMessages().front(), read);

    const Bytes reply = {0xFE, 0xFE, 0xE0, 0xA4, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};
    radio->radio().sendCIV(reply);
    ASSERT_TRUE(spinUntil([&] { return !chunks.empty(); }));
    EXPECT_EQ(chunks.front(), reply);
    EXPECT_EQ(finished, 0);
}

TEST_F(NetworkShellTest, OpenFailuresCarryTheirReason) {
    struct Case {
        const char *name;
        RadioScript script;
        TransportError error;
    };
    RadioScript refused;
    refused.acceptsLogin = false;
    RadioScript busy;
    busy.isBusy = true;
    RadioScript silent;
    // With its control stream silent the radio leaves the opening call unanswered, so only the
    // transport's own timeout can end the open.
    silent.silentStreams = {NetworkStream::control};
    const Case cases[] = {
        {"login refused", refused, TransportError::loginFailed()},
        {"radio busy", busy, TransportError::radioBusy()},
        {"no answer to the handshake", silent,
         TransportError::timeout("waiting for the radio to answer")},
    };
    // At 20 times the speed, 5.5 s of protocol time pass in about 0.28 s of real time for each
    // silent attempt.
    for (const auto &c : cases) {
        // The handshake gives up after 5.5 s of protocol time; run the clock 20 times faster.
        start(c.script, 20.0);
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); })) << c.name;
        EXPECT_EQ(result->error(), c.error) << c.name;
        EXPECT_TRUE(spinUntil([&] { return finished == 1; })) << c.name;
        // The transport goes before the next start() replaces the radio it talks to. Without
        // clearing `result`, the next wait would end at once on the previous case's outcome, and
        // without zeroing `finished` the count would reach 2.
        transport.reset();
        result.reset();
        finished = 0;
    }
}

TEST_F(NetworkShellTest, UnknownHostFailsWithTheResolversText) {
    // Set up without start(), because the name lookup has to fail before any radio matters.
    clock = std::make_shared<QtClock>();
    IcomNetworkTransport::Config config;
    // The .invalid top-level domain is reserved, so this name cannot belong to a real host.
    config.host = QStringLiteral("no-such-radio.invalid");
    config.clock = clock;
    IcomNetworkTransport unreachable(std::move(config));
    std::optional<OpenResult> outcome;
    unreachable.open([&](OpenResult r) { outcome = r; });
    // Looking up a name can take the system's resolver far longer than loopback traffic takes,
    // hence the long limit.
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }, 20s));
    ASSERT_TRUE(outcome->error());
    EXPECT_EQ(outcome->error()->kind(), TransportError::Kind::connectionFailed);
    // The wording comes from the resolver and differs between systems, so only its presence is
    // checked.
    EXPECT_FALSE(outcome->error()->text().empty());
}

TEST_F(NetworkShellTest, CarriesAudioBothWays) {
    start({}, 1.0, true);
    ASSERT_TRUE(openSucceeds());
    // The audio stream opens after the CI-V stream; wait for its handshake.
    ASSERT_TRUE(spinUntil([&] { return radio->client(NetworkStream::audio).has_value(); }));

    // 3,000 bytes of transmit audio leave as payloads of 1,364, 1,364 and 272 bytes.
    Bytes transmit(3'000);
    // The cast wraps at 256, so the three payloads start with 0, 84 and 168. Swapped or repeated
    // payloads would therefore fail the comparison with the original block.
    for (std::size_t i = 0; i < transmit.size(); ++i)
        transmit[i] = static_cast<std::uint8_t>(i);
    // Until the audio stream is ready, transmit audio is dropped; keep offering one block.
    ASSERT_TRUE(spinUntil([&] {
        // Offering stops once a payload has arrived, but several blocks may already be on their
        // way by then. That is why the size is checked with "at least 3" and only the first three
        // payloads are joined.
        if (radio->radio().audioPayloads().empty())
            transport->sendAudio(transmit);
        // Lets the sockets send and receive within this round, before the payloads are counted.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return radio->radio().audioPayloads().size() >= 3;
    }));
    const auto &payloads = radio->radio().audioPayloads();
    ASSERT_GE(payloads.size(), 3u);
    EXPECT_EQ(payloads[0].size(), 1'364u);
    EXPECT_EQ(payloads[1].size(), 1'364u);
    EXPECT_EQ(payloads[2].size(), 272u);
    Bytes joined;
    for (int i = 0; i < 3; ++i)
        joined.insert(joined.end(), payloads[static_cast<std::size_t>(i)].begin(),
                      payloads[static_cast<std::size_t>(i)].end());
    EXPECT_EQ(joined, transmit);

    // Receive audio: a packet of samples from the radio reaches the sink.
    const Bytes samples(networkAudioBytesPerPacket, 0x10);
    // The header values given here do not matter: sendPacket() writes the ids of both ends and the
    // radio's next number over them.
    radio->radio().sendPacket(NetworkStream::audio, makeAudioPacket(samples, 0, {}));
    EXPECT_TRUE(
        spinUntil([&] { return sink->count() == std::int64_t{networkAudioSamplesPerPacket}; }));
}

TEST_F(NetworkShellTest, IgnoresDatagramsFromAnyoneButTheRadio) {
    start();
    ASSERT_TRUE(openSucceeds());
    // The address and port the transport's CI-V socket sends from, which is where the stranger has
    // to aim.
    const auto client = radio->client(NetworkStream::civ);
    ASSERT_TRUE(client);

    // A well-formed CI-V packet, but from another port than the radio's.
    QUdpSocket stranger;
    // Port 0 lets the system pick a free port, which cannot be the one the radio already holds.
    stranger.bind(QHostAddress::LocalHost, 0);
    // This frame differs from the radio's reply below in its fifth byte alone, 0xFB against 0xFA,
    // so the comparison tells which of them arrived.
    const Bytes civ = {0xFE, 0xFE, 0xE0, 0xA4, 0xFB, 0xFD};
    const Bytes packet = makeCIVDataPacket(civ, 7, {});
    stranger.writeDatagram(reinterpret_cast<const char *>(packet.data()),
                           static_cast<qint64>(packet.size()), client->first, client->second);
    // The radio's own packet, sent afterwards, is the only one to arrive.
    const Bytes reply = {0xFE, 0xFE, 0xE0, 0xA4, 0xFA, 0xFD};
    radio->radio().sendCIV(reply);
    ASSERT_TRUE(spinUntil([&] { return !chunks.empty(); }));
    // Gives a wrongly accepted packet time to show up, since the wait above ends at the first
    // chunk.
    spinFor(100ms);
    EXPECT_EQ(chunks, std::vector<Bytes>{reply});
}

// Which goodbye a datagram is, if any.
std::string goodbyeKind(const LoopbackRadio::Arrival &arrival) {
    const auto &d = arrival.datagram;
    const char *stream = arrival.stream == NetworkStream::control ? "control"
                         : arrival.stream == NetworkStream::civ   ? "civ"
                                                                  : "audio";
    // A disconnect is a bare 16-byte header and can come on each of the three streams, so the
    // stream's name goes into the result.
    if (d.size() == 16 && streamPacketType(d) == 5)
        return std::string(stream) + " disconnect";
    // The last byte decides: a 0xC0 packet that ends in another value is not a close.
    if (arrival.stream == NetworkStream::civ && d.size() == 22 && d[16] == 0xC0 && d[21] == 0x00)
        return "civ close";
    if (arrival.stream == NetworkStream::control && d.size() == 64 && d[21] == 0x01)
        return "token removal";
    // An empty string marks ordinary traffic, which the caller leaves out of its list.
    return {};
}

// Whether the client's audio stream has finished its handshake: only a ready stream sends its
// idle packets and pings.
bool audioStreamIsReady(const LoopbackRadio &radio) {
    const auto arrivals = radio.arrivalsInOrder();
    // Searches the raw arrivals because the scripted radio does not record idle packets or pings
    // among its audio payloads.
    return std::any_of(arrivals.begin(), arrivals.end(), [](const LoopbackRadio::Arrival &a) {
        const auto type = streamPacketType(a.datagram);
        return a.stream == NetworkStream::audio &&
               (type == static_cast<std::uint16_t>(StreamPacketType::data) ||
                type == static_cast<std::uint16_t>(StreamPacketType::ping));
    });
}

TEST_F(NetworkShellTest, GracefulCloseSaysGoodbyeInOrderWithinASecond) {
    start({}, 1.0, true);
    ASSERT_TRUE(openSucceeds());
    // The expected list holds an audio disconnect, so the audio stream has to be up before the
    // close starts.
    ASSERT_TRUE(spinUntil([&] { return audioStreamIsReady(*radio); }));

    bool closed = false;
    QElapsedTimer elapsed;
    elapsed.start();
    transport->closeGracefully([&] { closed = true; });
    // The wait allows more than the limit of one second, so a close that takes 1.5 s fails below
    // with its measured time.
    ASSERT_TRUE(spinUntil([&] { return closed; }, 2s));
    EXPECT_LT(elapsed.elapsed(), 1'000);
    EXPECT_TRUE(spinUntil([&] { return finished == 1; }));

    const std::vector<std::string> expected = {"civ close", "audio disconnect", "civ disconnect",
                                               "token removal", "control disconnect"};
    // Rebuilt from the arrivals on each call, since more of them come in while the test spins.
    const auto goodbyes = [&] {
        std::vector<std::string> kinds;
        for (const auto &arrival : radio->arrivalsInOrder()) {
            if (auto kind = goodbyeKind(arrival); !kind.empty())
                kinds.push_back(kind);
        }
        return kinds;
    };
    // They were all sent before the close completed; the radio's sockets read them as they come.
    spinUntil([&] { return goodbyes().size() >= expected.size(); });
    // If a goodbye is missing, the wait above runs out and this comparison shows which one. An
    // extra, repeated or misplaced goodbye fails here too.
    EXPECT_EQ(goodbyes(), expected);
}

TEST_F(NetworkShellTest, DestroyingAnOpenTransportIsSafe) {
    start();
    ASSERT_TRUE(openSucceeds());
    // Sent right before the destruction, with no spinning between, so that the transport is
    // destroyed just after it was given work.
    transport->send({0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD});
    transport.reset();
    // Runs the event loop so that a callback still queued for the destroyed transport would get
    // its chance to fire.
    spinFor(50ms);
    EXPECT_EQ(finished, 0) << "nothing is delivered after destruction";
}

} // namespace
} // namespace orvane
