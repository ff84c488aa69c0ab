// The station server end to end on loopback: Orvane's network transport against orvane-server's
// core in front of the simulator's pseudo-terminal, as a laptop reaches a radio on USB at the
// station.

#include "PasswordHash.h"
#include "StationServer.h"

#include "RadioSimulator.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::server {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;

constexpr std::uint8_t radioAddress = 0x94; // the IC-7300's default

/// A laptop's Orvane: its network transport and the CI-V frames it has received.
struct Laptop {
    Laptop(quint16 port, const QString &user, const QString &password) {
        IcomNetworkTransport::Config config;
        config.host = QStringLiteral("127.0.0.1");
        config.port = port;
        config.username = user;
        config.password = password;
        config.audioSink = std::make_shared<AudioRingBuffer>(audioSampleRate);
        transport = std::make_unique<IcomNetworkTransport>(std::move(config));
        QObject::connect(
            transport.get(), &RadioTransport::incomingChunk, [this](const Bytes &chunk) {
                parser.parse(chunk, [this](const CIVFrame &f) { frames.push_back(f); });
            });
    }

    std::optional<OpenResult> open() {
        std::optional<OpenResult> result;
        transport->open([&](OpenResult r) { result = r; });
        spinUntil([&] { return result.has_value(); }, 15s);
        return result;
    }
    bool opens() {
        const auto result = open();
        return result && result->isOpened();
    }
    /// Sends a command and waits for the radio's first frame of that command after it.
    std::optional<CIVFrame> ask(std::uint8_t command, Bytes payload = {}) {
        const std::size_t before = frames.size();
        transport->send(encodeFrame(radioAddress, command, payload));
        std::optional<CIVFrame> answer;
        spinUntil(
            [&] {
                for (std::size_t i = before; i < frames.size(); ++i) {
                    if (frames[i].from == radioAddress &&
                        (frames[i].command == command || frames[i].command == 0xFA ||
                         frames[i].command == 0xFB)) {
                        answer = frames[i];
                        return true;
                    }
                }
                return false;
            },
            5s);
        return answer;
    }

    std::unique_ptr<IcomNetworkTransport> transport;
    CIVParser parser;
    std::vector<CIVFrame> frames;
};

class ServerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimulatorOptions options;
        options.lan = false;
        options.radio.model = RadioModel::ic7300;
        simulator = std::make_unique<sim::RadioSimulator>(options);
        ASSERT_FALSE(simulator->start());

        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.controlPort = config.civPort = config.audioPort = 0;
        config.serialPort = simulator->serialPath().toStdString();
        config.holdSeconds = 1; // a vanished client is let go soon
        // Few iterations: the hash's strength is not what these cases are about.
        config.users = {{"alice", PasswordHash::make("alice's pass", 1000), true},
                        {"bob", PasswordHash::make("bob's pass", 1000), false}};
        server = std::make_unique<StationServer>(
            config, std::make_unique<SerialTransport>(config.serialPort, 115200), clock,
            [this](LogLevel, const std::string &line) { logged.push_back(line); },
            station::LoginThrottle::Rules{
                .failuresToBlock = 3, .firstWait = 200ms, .block = 1s, .addressLimit = 16});
        std::optional<std::string> error;
        server->start([&](const std::string &text) { error = text; });
        ASSERT_TRUE(spinUntil([&] { return error.has_value(); }));
        ASSERT_EQ(*error, "");
    }

    quint16 port() const { return server->port(station::LanPort::control); }
    bool transmitting() const { return simulator->snapshot().state.isTransmitting; }
    bool loggedLine(const std::string &part) const {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string &line) {
            return line.find(part) != std::string::npos;
        });
    }

    std::unique_ptr<sim::RadioSimulator> simulator;
    QtClock clock;
    std::vector<std::string> logged;
    std::unique_ptr<StationServer> server;
};

TEST_F(ServerEndToEnd, ALaptopTunesTheRadioOnUsbAndReadsItBack) {
    Laptop laptop(port(), "alice", "alice's pass");
    ASSERT_TRUE(laptop.opens());
    EXPECT_EQ(server->holder(), "alice");
    EXPECT_TRUE(loggedLine("login accepted: alice from 127.0.0.1 (may transmit)"));
    const Bytes at7074{0x00, 0x40, 0x07, 0x07, 0x00}; // 7.074 MHz, BCD from the lowest digit
    const auto set = laptop.ask(0x05, at7074);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->command, 0xFB);
    const auto read = laptop.ask(0x03);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->payload, at7074);
    EXPECT_EQ(simulator->snapshot().state.frequency, 7'074'000);
    EXPECT_TRUE(std::none_of(laptop.frames.begin(), laptop.frames.end(), [](const CIVFrame &f) {
        return f.to == radioAddress;
    })) << "the USB line's echoes stay at the station";
}

TEST_F(ServerEndToEnd, RefusalsAreThrottledThenBlockedAndASecondClientIsRefused) {
    // Each try from this one address in turn: who logs in, how long after the one before,
    // whether it gets in, and what the log says of it.
    struct Try {
        const char *user;
        const char *password;
        Duration after;
        bool opens;
        const char *logged;
    };
    const Try tries[] = {
        {"alice", "alice's Pass", 0ms, false, "wrong password for alice from 127.0.0.1"},
        {"mallory", "alice's pass", 250ms, false, "unknown user mallory from 127.0.0.1"},
        {"alice", "alice's pass", 0ms, false, "tries again too soon"}, // waits 400 ms
        {"alice", "wrong", 450ms, false, "wrong password for alice"},  // the third: blocked
        {"alice", "alice's pass", 0ms, false, "is blocked after repeated failures"},
        {"alice", "alice's pass", 1100ms, true, "login accepted: alice"},
    };
    for (const auto &attempt : tries) {
        spinFor(std::chrono::duration_cast<std::chrono::milliseconds>(attempt.after));
        logged.clear();
        Laptop laptop(port(), attempt.user, attempt.password);
        EXPECT_EQ(laptop.opens(), attempt.opens) << attempt.logged;
        EXPECT_TRUE(loggedLine(attempt.logged)) << attempt.logged;
        if (attempt.opens) {
            EXPECT_EQ(server->holder(), "alice");
            Laptop second(port(), "bob", "bob's pass");
            EXPECT_FALSE(second.opens()) << "one client in control";
            EXPECT_TRUE(loggedLine("the radio is in use"));
            EXPECT_EQ(server->holder(), "alice");
        }
    }
}

TEST_F(ServerEndToEnd, AListenerCannotKeyTheRadio) {
    Laptop laptop(port(), "bob", "bob's pass");
    ASSERT_TRUE(laptop.opens());
    const auto answer = laptop.ask(0x1C, {0x00, 0x01});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, 0xFA) << "the radio's own NG";
    spinFor(100ms);
    EXPECT_FALSE(transmitting());
    EXPECT_TRUE(loggedLine("refused to key the radio"));
    EXPECT_TRUE(laptop.ask(0x03)) << "the rest still works";
}

TEST_F(ServerEndToEnd, AClientKilledWhileKeyedIsUnkeyedAndTheNextOneGetsTheRadio) {
    auto laptop = std::make_unique<Laptop>(port(), "alice", "alice's pass");
    ASSERT_TRUE(laptop->opens());
    const auto keyed = laptop->ask(0x1C, {0x00, 0x01});
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->command, 0xFB);
    ASSERT_TRUE(spinUntil([&] { return transmitting(); }, 2s));
    laptop.reset(); // gone without a goodbye, as a killed program or a lost link
    Laptop meanwhile(port(), "alice", "alice's pass");
    EXPECT_FALSE(meanwhile.opens()) << "held for the vanished client";
    ASSERT_TRUE(spinUntil([&] { return !transmitting(); }, 3s)) << "unkeyed after the hold";
    EXPECT_TRUE(loggedLine("unkeyed the radio"));
    EXPECT_TRUE(loggedLine("fell silent"));
    EXPECT_EQ(server->holder(), "");
    Laptop next(port(), "alice", "alice's pass");
    ASSERT_TRUE(next.opens());
    EXPECT_TRUE(next.ask(0x03));
}

} // namespace
} // namespace orvane::server
