/*
 * Drives a client core and a scripted radio on one virtual clock. What the core asks for through
 * the shell methods is appended to calls_ with the time now_, and datagrams on connected streams
 * travel over one faulty link per direction. runUntil moves the clock from deadline to deadline
 * and hands each side what is due, while the query methods filter the log.
 */
#include "SimulatedNetwork.h"

#include "seeded/SeededRandom.h"

namespace orvane::testing {

// The generator sits behind a shared pointer, so copies of the returned function draw from one
// common sequence instead of each repeating it.
std::function<std::uint32_t()> seededRandom(std::uint64_t seed) {
    return [random = std::make_shared<sim::SeededRandom>(seed)] {
        return static_cast<std::uint32_t>(random->next());
    };
}

// The second link's seed is altered so that the two directions do not draw the same faults.
// client_ is created last because it gets *this as its shell; being the last member, it is also
// destroyed first, while the links and the log still exist.
SimulatedNetwork::SimulatedNetwork(IcomNetworkConfig config, RadioScript script, LinkConfig link)
    : toRadio_(link.faults, link.seed)
    , toClient_(link.faults, link.seed ^ 0x5DEECE66DULL)
    , radio_(std::move(script), [this](NetworkStream stream, Bytes datagram) {
        toClient_.push({stream, std::move(datagram)}, now_);
    }) {
    // A random source supplied by the caller is kept; only an empty one is replaced.
    if (!config.random)
        config.random = seededRandom(link.seed ^ 0x9E3779B9u);
    client_ = std::make_unique<IcomNetworkCore>(std::move(config), *this);
}

void SimulatedNetwork::runUntil(MonotonicTime until) {
    // Whatever is due first goes first; on a tie the datagrams, then the client, then the radio.
    while (true) {
        // Read afresh on every pass, because handling one source can put datagrams on a link or
        // move a timer.
        const auto toRadioAt = toRadio_.nextDeadline();
        const auto toClientAt = toClient_.nextDeadline();
        const auto clientAt = client_->nextDeadline();
        const auto radioAt = radio_.nextDeadline();
        const auto next = earliest(earliest(toRadioAt, toClientAt), earliest(clientAt, radioAt));
        if (!next || *next > until)
            break;
        // A deadline that already lies in the past is handled at the present time; the clock never
        // runs backwards.
        now_ = std::max(now_, *next);
        if (toRadioAt == next) {
            for (const auto &datagram : toRadio_.takeDue(now_))
                radio_.receive(datagram.stream, datagram.bytes, now_);
        } else if (toClientAt == next) {
            for (const auto &datagram : toClient_.takeDue(now_)) {
                // Checked for each datagram, since handling the one before it may have released
                // the socket.
                if (connected_.contains(datagram.stream))
                    client_->datagramReceived(datagram.stream, datagram.bytes, now_);
            }
        } else if (clientAt == next) {
            client_->onTimer(now_);
        } else {
            radio_.onTimer(now_);
        }
    }
    // The clock reaches `until` even when nothing was due, and stays put if `until` is already
    // past.
    now_ = std::max(now_, until);
}

std::optional<OpenResult> SimulatedNetwork::openClient(Duration limit) {
    client_->open(now_);
    const MonotonicTime deadline = now_ + limit;
    // The result is looked for after every step of at most 10 ms, so the clock can end slightly
    // later than the report. A limit of 25 ms gives steps of 10, 10 and 5.
    while (!openResult() && now_ < deadline)
        runFor(std::min<Duration>(std::chrono::milliseconds(10), deadline - now_));
    return openResult();
}

void SimulatedNetwork::record(ShellCall::Kind kind, NetworkStream stream, Bytes bytes) {
    calls_.push_back({kind, now_, stream, std::move(bytes), 0, std::nullopt});
}

void SimulatedNetwork::openSocket(NetworkStream stream, std::uint16_t port) {
    calls_.push_back({ShellCall::Kind::openSocket, now_, stream, {}, port, std::nullopt});
    // Called from inside the core: these reports run once the current entry point is done.
    if (failingSockets.contains(stream)) {
        // Failure is tested before stalling, so a stream listed in both sets fails.
        client_->socketFailed(stream, socketFailure, now_);
        return;
    }
    // A stalled socket counts as connected too: its datagrams travel both ways, and only
    // socketReady is withheld.
    connected_.insert(stream);
    if (!stalledSockets.contains(stream))
        client_->socketReady(stream, now_);
}

void SimulatedNetwork::transmit(NetworkStream stream, ByteView datagram) {
    Bytes bytes(datagram.begin(), datagram.end());
    // Logged before the connection check, so transmitted() also lists datagrams that never got
    // onto the link.
    record(ShellCall::Kind::transmit, stream, bytes);
    if (connected_.contains(stream))
        toRadio_.push({stream, std::move(bytes)}, now_);
}

void SimulatedNetwork::releaseSocket(NetworkStream stream) {
    record(ShellCall::Kind::releaseSocket, stream);
    connected_.erase(stream);
}

void SimulatedNetwork::civReceived(ByteView chunk) {
    record(ShellCall::Kind::civReceived, NetworkStream::civ, Bytes(chunk.begin(), chunk.end()));
    if (onCivReceived)
        onCivReceived(chunk);
}

void SimulatedNetwork::audioReceived(ByteView pcm16) {
    record(ShellCall::Kind::audioReceived, NetworkStream::audio, Bytes(pcm16.begin(), pcm16.end()));
}

void SimulatedNetwork::openFinished(const OpenResult &result) {
    calls_.push_back({ShellCall::Kind::openFinished, now_, NetworkStream::control, {}, 0, result});
}

void SimulatedNetwork::incomingFinished() {
    record(ShellCall::Kind::incomingFinished);
}

void SimulatedNetwork::teardownFinished() {
    record(ShellCall::Kind::teardownFinished);
}

std::vector<Bytes> SimulatedNetwork::transmitted(NetworkStream stream) const {
    std::vector<Bytes> out;
    for (const auto &call : calls_) {
        if (call.kind == ShellCall::Kind::transmit && call.stream == stream)
            out.push_back(call.bytes);
    }
    return out;
}

std::vector<Bytes> SimulatedNetwork::chunks() const {
    std::vector<Bytes> out;
    for (const auto &call : calls_) {
        if (call.kind == ShellCall::Kind::civReceived)
            out.push_back(call.bytes);
    }
    return out;
}

std::vector<Bytes> SimulatedNetwork::receivedAudio() const {
    std::vector<Bytes> out;
    for (const auto &call : calls_) {
        if (call.kind == ShellCall::Kind::audioReceived)
            out.push_back(call.bytes);
    }
    return out;
}

// Gives the earliest report in the log, which is never cleared, so a later openFinished does not
// change the answer.
std::optional<OpenResult> SimulatedNetwork::openResult() const {
    for (const auto &call : calls_) {
        if (call.kind == ShellCall::Kind::openFinished)
            return call.result;
    }
    return std::nullopt;
}

} // namespace orvane::testing
