#pragma once

#include "protocol/Bytes.h"
#include "protocol/Clock.h"
#include "seeded/FaultyLink.h"
#include "station/LanServer.h"
#include "station/RadioEndpoint.h"
#include "transport/IcomNetworkCore.h"
#include "transport/NetworkCoreShell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace orvane::testing {

/// A radio behind the simulator's LAN side that answers every CI-V message with one numbered
/// frame of its own, so that both directions can be counted.
class AnsweringRadio final : public station::RadioEndpoint {
public:
    void attachNetwork(std::function<void(Bytes)> sink) override { sink_ = std::move(sink); }
    void detachNetwork() override { sink_ = nullptr; }
    void receiveCIV(ByteView bytes) override;
    void renderReceiveAudio(std::span<std::int16_t> out) override;
    void acceptTransmitAudio(std::span<const std::int16_t>) override {}

    /// The CI-V messages that reached the radio, in order.
    std::vector<Bytes> received;
    /// The answers it sent, in order.
    std::vector<Bytes> answers;

private:
    std::function<void(Bytes)> sink_;
};

/// The client core against the simulator's own radio side (`station::LanServer`) in one process,
/// over the simulator's faulty link, in virtual time. A client can be replaced by a new one on
/// new sockets while the radio side lives on, as when an operator connects again.
class SimulatorLink final : public NetworkCoreShell {
public:
    struct Options {
        sim::LinkFaults faults; ///< both ways, each direction with its own draws
        std::uint64_t seed = 1;
        bool repeatReplies = false;
        Duration hold = std::chrono::seconds(60);
        bool receivesAudio = false;
        bool resendsGarbage = false; ///< the radio side's faults of the same names
        bool losesGoodbye = false;
        bool asksForLost = true;
    };

    explicit SimulatorLink(Options options);

    static MonotonicTime start() { return MonotonicTime{} + std::chrono::hours(1); }
    MonotonicTime now() const { return now_; }

    /// A new client with the simulator's login on new sockets; the old one, if any, is dropped
    /// as it stands (close it first for a goodbye).
    IcomNetworkCore &newClient(std::optional<MonotonicTime> lastGoodbye = std::nullopt);
    IcomNetworkCore &client() { return *client_; }
    station::LanServer &server() { return *server_; }
    AnsweringRadio &radio() { return radio_; }

    void runUntil(MonotonicTime until);
    void runFor(Duration span) { runUntil(now_ + span); }
    /// Opens the current client and runs until it reports or `limit` has passed.
    std::optional<OpenResult> openClient(Duration limit = std::chrono::seconds(20));

    /// A datagram to the client on `stream` as if from the radio's port: what a hostile sender
    /// that knows the radio's address and port can do.
    void sendToClient(NetworkStream stream, Bytes datagram);
    /// The radio is gone from now on, as if switched off: it neither takes in nor sends
    /// anything more. What is already on the link still arrives.
    void killRadio() { isRadioDead_ = true; }

    /// Datagrams the current client transmitted, all streams.
    std::size_t clientDatagrams() const { return clientDatagrams_; }
    /// The CI-V chunks the current client handed up, in order.
    const std::vector<Bytes> &chunks() const { return chunks_; }
    /// When each of those chunks was handed up.
    const std::vector<MonotonicTime> &chunkTimes() const { return chunkTimes_; }
    /// When the current client ended its incoming CI-V, if it has.
    std::optional<MonotonicTime> incomingFinishedAt() const { return incomingFinishedAt_; }
    std::optional<OpenResult> openResult() const { return openResult_; }

    // NetworkCoreShell
    void openSocket(NetworkStream stream, std::uint16_t port) override;
    void transmit(NetworkStream stream, ByteView datagram) override;
    void releaseSocket(NetworkStream stream) override;
    void civReceived(ByteView chunk) override;
    void audioReceived(ByteView) override {}
    void openFinished(const OpenResult &result) override { openResult_ = result; }
    void incomingFinished() override { incomingFinishedAt_ = now_; }
    void teardownFinished() override {}

private:
    struct ToClient {
        int generation;
        station::Datagram datagram;
    };

    station::Peer peerFor(NetworkStream stream) const;

    Options options_;
    MonotonicTime now_ = start();
    AnsweringRadio radio_;
    std::unique_ptr<station::LanServer> server_;
    sim::FaultyLink<station::Datagram> toRadio_;
    sim::FaultyLink<ToClient> toClient_;
    std::unique_ptr<IcomNetworkCore> client_;
    int generation_ = 0;
    std::set<NetworkStream> connected_;
    std::size_t clientDatagrams_ = 0;
    std::vector<Bytes> chunks_;
    std::vector<MonotonicTime> chunkTimes_;
    std::optional<MonotonicTime> incomingFinishedAt_;
    bool isRadioDead_ = false;
    std::optional<OpenResult> openResult_;
};

} // namespace orvane::testing
