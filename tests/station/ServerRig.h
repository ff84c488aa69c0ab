#pragma once

// Orvane on a laptop against the station server in front of the simulator's pseudo-terminal,
// all on loopback in one process.

#include "PasswordHash.h"
#include "StationServer.h"

#include "RadioSimulator.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "protocol/CIVParser.h"
#include "runtime/QtClock.h"
#include "session/CivMultiplexerReads.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include "support/EventLoop.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::server::testing {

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
        config.audioSink = heard;
        config.enablesTransmitAudio = true;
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
    /// Sends a command and waits for the radio's first frame of that command after it, or for a
    /// set its FB or FA: a listener also hears the answers to the holder's sets, which may come
    /// after its own read went out.
    std::optional<CIVFrame> ask(std::uint8_t command, Bytes payload = {}) {
        const std::size_t before = frames.size();
        const bool isRead = isCivRead(
            CIVFrame{.to = radioAddress, .from = 0xE0, .command = command, .payload = payload});
        transport->send(encodeFrame(radioAddress, command, payload));
        std::optional<CIVFrame> answer;
        spinUntil(
            [&] {
                for (std::size_t i = before; i < frames.size(); ++i) {
                    if (frames[i].from == radioAddress &&
                        (frames[i].command == command ||
                         (!isRead && (frames[i].command == 0xFA || frames[i].command == 0xFB)))) {
                        answer = frames[i];
                        return true;
                    }
                }
                return false;
            },
            5s);
        return answer;
    }

    std::shared_ptr<AudioRingBuffer> heard = std::make_shared<AudioRingBuffer>(audioSampleRate);
    std::unique_ptr<IcomNetworkTransport> transport;
    CIVParser parser;
    std::vector<CIVFrame> frames;
};

class ServerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimulatorOptions options;
        options.lan = false;
        options.radio.model = model();
        simulator = std::make_unique<sim::RadioSimulator>(options);
        ASSERT_FALSE(simulator->start());

        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.controlPort = config.civPort = config.audioPort = 0;
        config.serialPort = simulator->serialPath().toStdString();
        config.radioName = std::string(rawValue(model()));
        config.holdSeconds = 1; // a vanished client is let go soon
        // Few iterations: the hash's strength is not what these cases are about.
        config.users = {{"alice", PasswordHash::make("alice's pass", 1000), true},
                        {"bob", PasswordHash::make("bob's pass", 1000), false}};
        configure(config);
        server = std::make_unique<StationServer>(
            config, std::make_unique<SerialTransport>(config.serialPort, 115200), clock,
            [this](LogLevel, const std::string &line) { logged.push_back(line); },
            station::LoginThrottle::Rules{
                .failuresToBlock = 3, .firstWait = 200ms, .block = 1s, .addressLimit = 16});
        server->setThrottleClock(throttleClock);
        std::optional<std::string> error;
        server->start([&](const std::string &text) { error = text; });
        ASSERT_TRUE(spinUntil([&] { return error.has_value(); }));
        ASSERT_EQ(*error, "");
    }

    /// A test's own settings on top of the common ones.
    virtual void configure(ServerConfig &) {}
    /// The radio on the station's USB line: the IC-7300 unless a test says otherwise, the model
    /// without a LAN port that needs the server. `Laptop` asks at the IC-7300's address.
    virtual RadioModel model() const { return RadioModel::ic7300; }

    quint16 port() const { return server->port(station::LanPort::control); }
    bool transmitting() const { return simulator->snapshot().state.isTransmitting; }
    bool loggedLine(const std::string &part) const {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string &line) {
            return line.find(part) != std::string::npos;
        });
    }

    std::unique_ptr<sim::RadioSimulator> simulator;
    QtClock clock;
    /// The login throttle's time, moved by the tests that try its waits.
    orvane::testing::ManualClock throttleClock;
    std::vector<std::string> logged;
    std::unique_ptr<StationServer> server;
};

} // namespace orvane::server::testing
