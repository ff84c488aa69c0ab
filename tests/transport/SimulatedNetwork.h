#pragma once

#include "ScriptedRadio.h"
#include "protocol/Bytes.h"
#include "protocol/Clock.h"
#include "seeded/FaultyLink.h"
#include "transport/IcomNetworkCore.h"
#include "transport/NetworkCoreShell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace orvane::testing {

/// The trouble on the link, the same both ways (each direction draws its own from the seed):
/// the simulator's own faulty link, so that the client is tested against the faults the
/// simulator puts on a real one.
struct LinkConfig {
    sim::LinkFaults faults;
    std::uint64_t seed = 1;
};

/// What the core asked of its shell, in order, with the virtual time it happened at.
struct ShellCall {
    enum class Kind {
        openSocket,
        transmit,
        releaseSocket,
        civReceived,
        audioReceived,
        openFinished,
        incomingFinished,
        teardownFinished,
    };
    Kind kind;
    MonotonicTime at;
    NetworkStream stream = NetworkStream::control;
    Bytes bytes; ///< the datagram, the CI-V chunk or the samples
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
    /// The receive audio the client handed up, one entry per `audioReceived`.
    std::vector<Bytes> receivedAudio() const;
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
    void audioReceived(ByteView pcm16) override;
    void openFinished(const OpenResult &result) override;
    void incomingFinished() override;
    void teardownFinished() override;

private:
    struct InFlight {
        NetworkStream stream;
        Bytes bytes;
    };

    void record(ShellCall::Kind kind, NetworkStream stream = NetworkStream::control,
                Bytes bytes = {});

    MonotonicTime now_ = start();
    sim::FaultyLink<InFlight> toRadio_;
    sim::FaultyLink<InFlight> toClient_;
    std::set<NetworkStream> connected_;
    std::vector<ShellCall> calls_;
    ScriptedRadio radio_;
    std::unique_ptr<IcomNetworkCore> client_;
};

/// A random source for cores under test: a fixed seed, so every run draws the same ids.
std::function<std::uint32_t()> seededRandom(std::uint64_t seed);

} // namespace orvane::testing
