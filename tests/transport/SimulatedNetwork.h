#pragma once

#include "ScriptedRadio.h"
#include "protocol/Bytes.h"
#include "protocol/Clock.h"
#include "transport/IcomNetworkCore.h"
#include "transport/NetworkCoreShell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <vector>

namespace orvane::testing {

/// One direction's share of trouble, the same both ways. Each datagram is lost with
/// probability `loss`, else delivered after a delay drawn uniformly from [minDelay, maxDelay]
/// (so datagrams overtake one another), and delivered a second time, with a delay of its own,
/// with probability `duplication`.
struct LinkConfig {
    Duration minDelay{};
    Duration maxDelay{};
    double loss = 0.0;
    double duplication = 0.0;
    std::uint32_t seed = 1;
};

/// What the core asked of its shell, in order, with the virtual time it happened at.
struct ShellCall {
    enum class Kind {
        openSocket,
        transmit,
        releaseSocket,
        civReceived,
        openFinished,
        incomingFinished,
        teardownFinished,
    };
    Kind kind;
    MonotonicTime at;
    NetworkStream stream = NetworkStream::control;
    Bytes bytes; ///< the datagram or the chunk
    std::uint16_t port = 0;
    std::optional<OpenResult> result;
};

/// A client core and a scripted radio in one process, joined by a seeded link, in virtual
/// time. The simulation is the client's shell: it connects a socket at once when asked (or
/// fails or stalls it, for a stream listed in `failingSockets` or `stalledSockets`), carries
/// datagrams over the link, drops those that arrive for a released socket, and runs everything in
/// time order.
class SimulatedNetwork final : public NetworkCoreShell {
public:
    SimulatedNetwork(IcomNetworkConfig config, RadioScript script = {}, LinkConfig link = {});

    IcomNetworkCore &client() { return *client_; }
    ScriptedRadio &radio() { return radio_; }
    MonotonicTime now() const { return now_; }
    static MonotonicTime start() { return MonotonicTime{} + std::chrono::hours(1); }

    /// Delivers datagrams and fires timers, in time order, up to and including `until`.
    void runUntil(MonotonicTime until);
    void runFor(Duration span) { runUntil(now_ + span); }
    /// `client().open(now)`, then runs until `openFinished` or `limit` has passed.
    std::optional<OpenResult> openClient(Duration limit = std::chrono::seconds(20));

    const std::vector<ShellCall> &calls() const { return calls_; }
    /// The datagrams the client transmitted on `stream`, in order.
    std::vector<Bytes> transmitted(NetworkStream stream) const;
    std::vector<Bytes> chunks() const;
    std::optional<OpenResult> openResult() const;

    /// Sockets the simulation fails instead of connecting, with this description.
    std::set<NetworkStream> failingSockets;
    static constexpr const char *socketFailure = "Connection refused";
    /// Sockets that never report back, as if their connection hung.
    std::set<NetworkStream> stalledSockets;
    /// Runs inside `civReceived`, after the chunk is recorded: lets a test call back into the core.
    std::function<void(ByteView chunk)> onCivReceived;

    // NetworkCoreShell
    void openSocket(NetworkStream stream, std::uint16_t port) override;
    void transmit(NetworkStream stream, ByteView datagram) override;
    void releaseSocket(NetworkStream stream) override;
    void civReceived(ByteView chunk) override;
    void openFinished(const OpenResult &result) override;
    void incomingFinished() override;
    void teardownFinished() override;

private:
    struct InFlight {
        MonotonicTime at;
        std::uint64_t order;
        bool toRadio;
        NetworkStream stream;
        Bytes bytes;
        bool operator>(const InFlight &other) const {
            return at != other.at ? at > other.at : order > other.order;
        }
    };

    void carry(bool toRadio, NetworkStream stream, const Bytes &datagram);
    void record(ShellCall::Kind kind, NetworkStream stream = NetworkStream::control,
                Bytes bytes = {});

    LinkConfig link_;
    std::mt19937 random_;
    MonotonicTime now_ = start();
    std::uint64_t order_ = 0;
    std::priority_queue<InFlight, std::vector<InFlight>, std::greater<>> inFlight_;
    std::set<NetworkStream> connected_;
    std::vector<ShellCall> calls_;
    ScriptedRadio radio_;
    std::unique_ptr<IcomNetworkCore> client_;
};

/// A random source for cores under test: a fixed seed, so every run draws the same ids.
std::function<std::uint32_t()> seededRandom(std::uint32_t seed);

} // namespace orvane::testing
