// Our transports against the radio simulator on real pseudo-terminals and loopback UDP. These
// take real time, so rules measured in seconds run on clocks going faster than the wall clock.

#include "RadioSimulator.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "protocol/BCD.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "support/EventLoop.h"

namespace orvane::sim {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;

// Client::answers also relies on it to tell the radio's frames from the echo of our own.
constexpr std::uint8_t radioAddress = 0xA4; // the IC-705's default

// Port 0 lets the system pick free ports, so tests do not collide with each other or with a
// running simulator; networkClient asks the started simulator for the control port it got. The
// user name and password have to match the ones networkClient sends by default.
SimulatorOptions lanOnly() {
    SimulatorOptions options;
    options.serial = false;
    options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
    options.network.username = "operator";
    options.network.password = "correct horse";
    return options;
}

/// A transport under test with everything it delivers: CI-V frames parsed as they come.
struct Client {
    // The handlers capture this, so a Client has to stay where it was built. networkClient can
    // still return one by value, because the returned temporary is constructed directly in the
    // caller's variable. Connecting here, before open(), means nothing delivered early is missed.
    explicit Client(std::unique_ptr<RadioTransport> link)
        : transport(std::move(link)) {
        // A chunk need not line up with frames: it may hold half of one or several at once. The
        // one parser therefore lives as long as the client and is given each chunk in turn.
        QObject::connect(
            transport.get(), &RadioTransport::incomingChunk, [this](const Bytes &chunk) {
                parser.parse(chunk, [this](const CIVFrame &frame) { frames.push_back(frame); });
            });
        QObject::connect(transport.get(), &RadioTransport::incomingFinished,
                         [this] { ++finished; });
    }

    // Turns the callback into a return value by running the event loop until it fires. An empty
    // optional means no answer within 15 s of wall time, which differs from an answer that carries
    // an error; callers check for both.
    std::optional<OpenResult> open() {
        std::optional<OpenResult> result;
        transport->open([&](OpenResult r) { result = r; });
        spinUntil([&] { return result.has_value(); }, 15s);
        return result;
    }

    // Counts over the whole run, not since the last call. On the serial link our own reads come
    // back with the controller's address as sender, so comparing the command alone would count
    // each read twice.
    std::size_t answers(std::uint8_t command) const {
        return static_cast<std::size_t>(
            std::count_if(frames.begin(), frames.end(), [&](const CIVFrame &f) {
                return f.from == radioAddress && f.command == command;
            }));
    }

    std::unique_ptr<RadioTransport> transport;
    CIVParser parser;
    std::vector<CIVFrame> frames;
    // A count rather than a flag, so that an end reported twice does not look like one.
    int finished = 0;
};

// Call it after start(), since the control port is read from the running simulator. A test that
// speeds up protocol time passes its own clock here; one that checks the login passes another
// password.
Client networkClient(const RadioSimulator &simulator, std::shared_ptr<QtClock> clock = {},
                     QString password = "correct horse") {
    IcomNetworkTransport::Config config;
    config.host = "127.0.0.1";
    config.port = simulator.controlPort();
    config.username = "operator";
    config.password = std::move(password);
    config.clock = std::move(clock);
    config.audioSink = std::make_shared<AudioRingBuffer>(audioSampleRate);
    config.enablesTransmitAudio = true;
    return Client(std::make_unique<IcomNetworkTransport>(std::move(config)));
}

// A thousand reads answered one by one, as the poll loop sends them, on either link.
void expectThousandReadsAnswered(Client &client) {
    // Command 0x03 without data asks for the operating frequency.
    const Bytes read = encodeFrame(radioAddress, 0x03);
    for (std::size_t i = 0; i < 1000; ++i) {
        client.transport->send(read);
        // Waits for answer i + 1 before the next read goes out, so at most one read is
        // outstanding: with i = 0 the count has to reach 1. A lost answer stops the loop at the
        // read that missed it.
        ASSERT_TRUE(spinUntil([&] { return client.answers(0x03) > i; }, 5s)) << "read " << i;
    }
    // The loop only proves at least 1000; this catches an answer delivered twice.
    EXPECT_EQ(client.answers(0x03), 1000u);
}

TEST(EndToEnd, SerialTransportGetsAnAnswerToEveryRead) {
    SimulatorOptions options;
    options.lan = false;
    RadioSimulator simulator(options);
    // start() yields something that tests true on failure, so false means the simulator is up. Its
    // serial path and control port are asked for only after this.
    ASSERT_FALSE(simulator.start());
    Client client(std::make_unique<SerialTransport>(simulator.serialPath().toStdString(), 115'200));
    const auto opened = client.open();
    ASSERT_TRUE(opened && opened->isOpened());
    expectThousandReadsAnswered(client);
    // The radio echoes what it receives, as on USB.
    EXPECT_GE(std::count_if(client.frames.begin(), client.frames.end(),
                            [](const CIVFrame &f) { return f.from == controllerAddress; }),
              1000);
}

TEST(EndToEnd, NetworkTransportGetsAnAnswerToEveryRead) {
    RadioSimulator simulator(lanOnly());
    ASSERT_FALSE(simulator.start());
    Client client = networkClient(simulator);
    const auto opened = client.open();
    ASSERT_TRUE(opened && opened->isOpened())
        << (opened && opened->error() ? opened->error()->description() : "");
    expectThousandReadsAnswered(client);
}

// Each set carries its own frequency, so comparing the two lists shows a set that was lost,
// repeated or swapped.
TEST(EndToEnd, EverySetCrossesALossyLinkOnceAndInOrder) {
    // 10 % of the datagrams lost each way for 30 s of protocol time, run twice as fast.
    constexpr double rate = 2.0;
    auto options = lanOnly();
    options.network.lossToClient = 0.1;
    options.network.lossFromClient = 0.1;
    options.network.seed = 7;
    // Radio and client run at the same rate, so the timeouts of one side keep their proportion to
    // those of the other.
    options.clockRate = rate;
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    auto clock = std::make_shared<QtClock>(rate);
    Client client = networkClient(simulator, clock);
    const auto opened = client.open();
    ASSERT_TRUE(opened && opened->isOpened())
        << (opened && opened->error() ? opened->error()->description() : "");

    // One frequency set every 50 ms of protocol time, as fast as the session's flush sends them.
    std::vector<std::int64_t> sent;
    // Measured on the client's clock: 30 s of protocol time at rate 2 take about 15 s on the wall.
    const MonotonicTime end = clock->now() + 30s;
    while (clock->now() < end) {
        const std::int64_t frequency = 14'000'000 + 100 * static_cast<std::int64_t>(sent.size());
        // Five BCD bytes, lowest digits first: 14,000,100 Hz goes out as 00 01 00 14 00.
        client.transport->send(encodeFrame(radioAddress, 0x05, bcdLittleEndian(frequency, 5)));
        sent.push_back(frequency);
        // spinFor waits in wall time, so 50 ms of protocol time become 25 ms. A slow machine only
        // sends fewer sets, which does no harm, as the check compares with what was sent and not
        // with a fixed number.
        spinFor(std::chrono::milliseconds(static_cast<int>(50 / rate)));
    }

    // Takes a fresh snapshot on each call and keeps the frequency sets only, in the order the
    // radio logged them.
    const auto arrived = [&] {
        std::vector<std::int64_t> sets;
        for (const auto &frame : simulator.snapshot().commandLog) {
            if (frame.command == 0x05)
                sets.push_back(decodeBCDLittleEndian(frame.payload));
        }
        return sets;
    };
    // The last gaps heal once the radio's next requests for them get through.
    spinUntil([&] { return arrived().size() >= sent.size(); });
    // The wait above may run out; its result is not needed, because this comparison fails if a set
    // is still missing and also if one came too many.
    EXPECT_EQ(arrived(), sent);
    const auto lan = simulator.snapshot().lan;
    EXPECT_GT(lan.retransmitRequestsSent, 0) << "the loss must have been repaired, not avoided";
    // Losses have to be healed within the one connection, not by ending it.
    EXPECT_EQ(client.finished, 0);
}

TEST(EndToEnd, SerialHangUpEndsIncoming) {
    SimulatorOptions options;
    options.lan = false;
    options.serialLine.hangUpAfterSeconds = 0.5;
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    Client client(std::make_unique<SerialTransport>(simulator.serialPath().toStdString(), 115'200));
    const auto opened = client.open();
    ASSERT_TRUE(opened && opened->isOpened());
    EXPECT_TRUE(spinUntil([&] { return client.finished == 1; }, 5s));
}

TEST(EndToEnd, NetworkOpenFailuresAreTheRightOnes) {
    struct Case {
        const char *name;
        // Changes the radio's options before it starts; the wrong password is the client's side
        // and leaves the radio as it is.
        std::function<void(SimulatorOptions &)> configure;
        QString password;
        TransportError error;
    };
    const Case cases[] = {
        {"busy radio", [](SimulatorOptions &o) { o.network.refuseControl = true; }, "correct horse",
         TransportError::radioBusy()},
        {"wrong password", [](SimulatorOptions &) {}, "wrong", TransportError::loginFailed()},
    };
    for (const auto &c : cases) {
        auto options = lanOnly();
        c.configure(options);
        RadioSimulator simulator(options);
        ASSERT_FALSE(simulator.start()) << c.name;
        Client client = networkClient(simulator, {}, c.password);
        const auto result = client.open();
        // A failed open has to be reported; an empty result would mean the callback never came.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->error(), c.error) << c.name;
    }
}

TEST(EndToEnd, SilentRadioTimesOutAfterTheHandshakeResends) {
    // Everything the client sends is lost: the radio never answers the handshake. When the
    // client gives up is tested at its edges in virtual time (NetworkCoreOpenTest); five times
    // faster than the wall clock, it comes here after about a second.
    auto options = lanOnly();
    options.network.lossFromClient = 1.0;
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    // Only the client's clock is sped up. The radio hears nothing, so it has no exchange to keep
    // in step with.
    auto clock = std::make_shared<QtClock>(5.0);
    Client client = networkClient(simulator, clock);
    const auto result = client.open();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error(), TransportError::timeout("waiting for the radio to answer"));
}

// One simulator serves 200 clients in a row, and each round opens right after the last one closed.
// A goodbye that got lost would show as a refused open in the following round.
TEST(EndToEnd, ClosingSaysGoodbyeSoTheNextConnectionIsAccepted) {
    RadioSimulator simulator(lanOnly());
    ASSERT_FALSE(simulator.start());
    for (int round = 0; round < 200; ++round) {
        Client client = networkClient(simulator);
        const auto opened = client.open();
        ASSERT_TRUE(opened && opened->isOpened())
            << "round " << round << ": "
            << (opened && opened->error() ? opened->error()->description() : "no answer");
        // Turns the scope output on, so data can be flowing towards the client while it closes.
        client.transport->send(encodeFrame(radioAddress, 0x27, Bytes{0x11, 0x01}));
        client.transport->send(encodeFrame(radioAddress, 0x03));
        // Waits of 0 to 6 ms shift the close against the traffic, so that it does not meet the
        // same moment in each round.
        spinFor(std::chrono::milliseconds(round % 7));
        client.transport->send(encodeFrame(radioAddress, 0x27, Bytes{0x11, 0x00}));
        client.transport->close();
        // Even rounds let the close run its course and see the stream end; odd rounds destroy the
        // transport right after close().
        if (round % 2 == 0) {
            ASSERT_TRUE(spinUntil([&] { return client.finished == 1; }, 2s)) << "round " << round;
        } else {
            client.transport.reset(); // at once: the goodbye must still leave first
        }
    }
}

// The order matters: the second client shows that the radio was freed, and by vanishing it creates
// the state the third one runs into.
TEST(EndToEnd, AGoodbyeFreesTheRadioAtOnceAndAVanishedClientHoldsIt) {
    RadioSimulator simulator(lanOnly());
    ASSERT_FALSE(simulator.start());
    {
        Client first = networkClient(simulator);
        ASSERT_TRUE(first.open()->isOpened());
        bool closed = false;
        first.transport->closeGracefully([&] { closed = true; });
        ASSERT_TRUE(spinUntil([&] { return closed; }, 2s));
        spinFor(100ms); // the goodbye reaches the radio
    }
    {
        Client second = networkClient(simulator);
        const auto opened = second.open();
        ASSERT_TRUE(opened && opened->isOpened()) << "a client that said goodbye frees the radio";
        // No close() comes first, unlike the odd rounds of the test above, so the radio is not
        // told that the client has left.
        second.transport.reset(); // gone without a word, as a killed program
    }
    Client third = networkClient(simulator);
    const auto refused = third.open();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error(), TransportError::radioBusy())
        << "the vanished client still holds it";
}

} // namespace
} // namespace orvane::sim
