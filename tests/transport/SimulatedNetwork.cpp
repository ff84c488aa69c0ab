/*
 * Plays a client core and a scripted radio against each other on a virtual clock. What either side
 * sends goes through carry, which may lose or double it and queues it with an arrival time;
 * runUntil then moves the clock from one due event to the next and hands each to its receiver. The
 * core's calls to its shell are logged in calls_, and the query methods answer by scanning that
 * log. Time moves only inside runUntil, so a datagram sent by a test stays queued until the clock
 * is run.
 */
#include "SimulatedNetwork.h"

namespace orvane::testing {

// The engine sits behind a shared_ptr so that copies of the returned function draw from one
// continuing sequence instead of each replaying it from the start.
std::function<std::uint32_t()> seededRandom(std::uint32_t seed) {
    return [engine = std::make_shared<std::mt19937>(seed)] { return (*engine)(); };
}

SimulatedNetwork::SimulatedNetwork(IcomNetworkConfig config, RadioScript script, LinkConfig link)
    : link_(link)
    , random_(link.seed)
    , radio_(std::move(script),
             [this](NetworkStream stream, Bytes datagram) { carry(false, stream, datagram); }) {
    // A source supplied by the caller is kept. Otherwise the seed is altered first, so that the
    // core does not draw the same sequence as the link, which is seeded with link.seed itself.
    if (!config.random)
        config.random = seededRandom(link.seed ^ 0x9E3779B9u);
    client_ = std::make_unique<IcomNetworkCore>(std::move(config), *this);
}

void SimulatedNetwork::carry(bool toRadio, NetworkStream stream, const Bytes &datagram) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // Needs minDelay <= maxDelay; equal bounds give a fixed delay.
    std::uniform_int_distribution<Duration::rep> delay(link_.minDelay.count(),
                                                       link_.maxDelay.count());
    if (chance(random_) < link_.loss)
        return;
    const int copies = chance(random_) < link_.duplication ? 2 : 1;
    // Each copy draws its own delay: sent at 100 ms with a delay of 20 it arrives at 120, behind
    // one sent at 105 with a delay of 5. order_ keeps sending order when arrival times are equal.
    for (int i = 0; i < copies; ++i)
        inFlight_.push({now_ + Duration(delay(random_)), order_++, toRadio, stream, datagram});
}

void SimulatedNetwork::runUntil(MonotonicTime until) {
    // Whatever is due first goes first; on a tie a datagram, then the client, then the radio.
    while (true) {
        // Read afresh on each pass, because the handler just run may have queued datagrams or
        // moved a deadline.
        const auto datagramAt =
            inFlight_.empty() ? std::nullopt : std::optional(inFlight_.top().at);
        const auto clientAt = client_->nextDeadline();
        const auto radioAt = radio_.nextDeadline();
        const auto next = earliest(datagramAt, earliest(clientAt, radioAt));
        if (!next || *next > until)
            break;
        now_ = std::max(now_, *next);
        if (datagramAt == next) {
            // Copied and popped before delivery, since the receiver may send at once and so push
            // onto this queue.
            InFlight datagram = inFlight_.top();
            inFlight_.pop();
            if (datagram.toRadio)
                radio_.receive(datagram.stream, datagram.bytes, now_);
            else if (connected_.contains(datagram.stream))
                client_->datagramReceived(datagram.stream, datagram.bytes, now_);
        } else if (clientAt == next) {
            client_->onTimer(now_);
        } else {
            radio_.onTimer(now_);
        }
    }
    now_ = std::max(now_, until);
}

std::optional<OpenResult> SimulatedNetwork::openClient(Duration limit) {
    client_->open(now_);
    const MonotonicTime deadline = now_ + limit;
    // The last step is cut to fit: a limit of 25 ms runs 10, 10 and 5.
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
        client_->socketFailed(stream, socketFailure, now_);
        return;
    }
    // A stalled socket still counts as connected, so datagrams pass; only the ready report is
    // withheld.
    connected_.insert(stream);
    if (!stalledSockets.contains(stream))
        client_->socketReady(stream, now_);
}

void SimulatedNetwork::transmit(NetworkStream stream, ByteView datagram) {
    Bytes bytes(datagram.begin(), datagram.end());
    // Logged before the connection check, so transmitted() also shows datagrams that never reached
    // the link.
    record(ShellCall::Kind::transmit, stream, bytes);
    if (connected_.contains(stream))
        carry(true, stream, bytes);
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

std::optional<OpenResult> SimulatedNetwork::openResult() const {
    for (const auto &call : calls_) {
        if (call.kind == ShellCall::Kind::openFinished)
            return call.result;
    }
    return std::nullopt;
}

} // namespace orvane::testing
