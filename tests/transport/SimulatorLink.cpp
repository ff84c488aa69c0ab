/*
 * Runs client cores against the simulator's LAN server on one virtual clock. The core's datagrams
 * enter toRadio_ through transmit; the server's output is collected with takeOutgoing after each
 * step and put on toClient_. newClient raises generation_, which gives the next core its own ports
 * and random ids and lets runUntil discard what was meant for an earlier one. The server, the
 * links and the clock carry on across clients.
 */
#include "SimulatorLink.h"

#include "seeded/SeededRandom.h"

#include <algorithm>

namespace orvane::testing {

namespace {

constexpr const char *simulatorUser = "operator";
constexpr const char *simulatorPassword = "correct horse";

station::LanPort portOf(NetworkStream stream) {
    switch (stream) {
    case NetworkStream::control:
        return station::LanPort::control;
    case NetworkStream::civ:
        return station::LanPort::civ;
    case NetworkStream::audio:
        return station::LanPort::audio;
    }
    // Reached only by a value outside the three enumerators; the switch has no default.
    return station::LanPort::control;
}

NetworkStream streamOf(station::LanPort port) {
    switch (port) {
    case station::LanPort::control:
        return NetworkStream::control;
    case station::LanPort::civ:
        return NetworkStream::civ;
    case station::LanPort::audio:
        return NetworkStream::audio;
    }
    return NetworkStream::control;
}

} // namespace

// Every message is recorded, but without an attached sink no answer is made, so the two lists can
// differ in length.
void AnsweringRadio::receiveCIV(ByteView bytes) {
    received.emplace_back(bytes.begin(), bytes.end());
    if (!sink_)
        return;
    // The answer carries its own index, high byte first: the first holds 00 00, and number 300
    // holds 01 2C. The count wraps after 65535.
    const auto n = answers.size();
    Bytes answer{0xFE,
                 0xFE,
                 0xE0,
                 0x94,
                 0x1A,
                 0x05,
                 static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(n),
                 0xFD};
    // Stored before sending, because the frame is moved into the sink, and so that a message
    // arriving during that call gets the next number.
    answers.push_back(answer);
    sink_(std::move(answer));
}

void AnsweringRadio::renderReceiveAudio(std::span<std::int16_t> out) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
}

// radio_ is declared before server_, so it exists when the server is built and outlives it. The
// constructor ends with newClient because runUntil and openClient use client_ without checking for
// null.
SimulatorLink::SimulatorLink(Options options)
    : options_(options)
    , toRadio_(options.faults, options.seed)
    , toClient_(options.faults, options.seed ^ 0x5DEECE66DULL) {
    station::LanServerOptions server;
    server.username = simulatorUser;
    server.password = simulatorPassword;
    server.radioName = "IC-7300";
    server.repeatReplies = options.repeatReplies;
    server.hold = options.hold;
    server.seed = options.seed;
    server.resendsGarbage = options.resendsGarbage;
    server.losesGoodbye = options.losesGoodbye;
    server.asksForLost = options.asksForLost;
    server_ = std::make_unique<station::LanServer>(radio_, server);
    newClient();
}

// Clears what was gathered for the previous client, while datagrams already on the links stay
// there. The earlier core is destroyed when client_ is assigned, so references to it must not be
// used afterwards. A radio that was killed stays dead.
IcomNetworkCore &SimulatorLink::newClient(std::optional<MonotonicTime> lastGoodbye) {
    ++generation_;
    connected_.clear();
    clientDatagrams_ = 0;
    chunks_.clear();
    chunkTimes_.clear();
    incomingFinishedAt_.reset();
    openResult_.reset();
    IcomNetworkConfig config;
    config.username = simulatorUser;
    config.password = simulatorPassword;
    config.lastGoodbye = lastGoodbye;
    config.receivesAudio = options_.receivesAudio;
    // Seed and generation together make runs repeatable and still give each client other ids: with
    // seed 1 the first client draws from 7920 and the second from 7921.
    config.random = [random = std::make_shared<sim::SeededRandom>(
                         options_.seed * 7919 + static_cast<std::uint64_t>(generation_))] {
        return static_cast<std::uint32_t>(random->next());
    };
    client_ = std::make_unique<IcomNetworkCore>(std::move(config), *this);
    return *client_;
}

// Generation 1 counts from port 20003, generation 2 from 20006. The remainder keeps the base at
// 49997 or below, within 16 bits, so ports repeat after 10000 clients.
station::Peer SimulatorLink::peerFor(NetworkStream stream) const {
    // New sockets for every client, as the operating system hands out new ports.
    return {"192.0.2.7", static_cast<std::uint16_t>(20000 + (generation_ % 10000) * 3 +
                                                    static_cast<int>(stream))};
}

void SimulatorLink::runUntil(MonotonicTime until) {
    // Whatever is due first goes first; on a tie the datagrams, then the client, then the radio.
    while (true) {
        const auto toRadioAt = toRadio_.nextDeadline();
        const auto toClientAt = toClient_.nextDeadline();
        const auto clientAt = client_->nextDeadline();
        // With no deadline for a dead radio, the last branch below cannot be reached and the
        // server is not advanced.
        const auto serverAt = isRadioDead_ ? std::nullopt : server_->nextDeadline();
        const auto next = earliest(earliest(toRadioAt, toClientAt), earliest(clientAt, serverAt));
        if (!next || *next > until)
            break;
        now_ = std::max(now_, *next);
        if (toRadioAt == next) {
            // Taken off the link even when the radio is dead, so that their deadline does not come
            // up again on the next pass.
            for (const auto &datagram : toRadio_.takeDue(now_)) {
                if (!isRadioDead_)
                    server_->receive(datagram, now_);
            }
        } else if (toClientAt == next) {
            for (const auto &sent : toClient_.takeDue(now_)) {
                const auto stream = streamOf(sent.datagram.port);
                // The generation is stamped when the server's output is collected, so a late reply
                // to an earlier client can carry the current number; the peer comparison catches
                // that one by its old port.
                if (sent.generation == generation_ && connected_.contains(stream) &&
                    sent.datagram.peer == peerFor(stream))
                    client_->datagramReceived(stream, sent.datagram.bytes, now_);
            }
        } else if (clientAt == next) {
            client_->onTimer(now_);
        } else {
            server_->advance(now_);
        }
        // The server queues its output instead of calling back, so it is fetched after every step,
        // whichever side acted.
        for (auto &datagram : server_->takeOutgoing())
            toClient_.push({generation_, std::move(datagram)}, now_);
    }
    now_ = std::max(now_, until);
}

std::optional<OpenResult> SimulatorLink::openClient(Duration limit) {
    client_->open(now_);
    const MonotonicTime deadline = now_ + limit;
    // openResult_ is cleared only by newClient, so opening the same client again returns at once
    // if it has already reported.
    while (!openResult_ && now_ < deadline)
        runFor(std::min<Duration>(std::chrono::milliseconds(10), deadline - now_));
    return openResult_;
}

// Handed over directly, without the link's faults or delay, and dropped if the stream has no
// connected socket.
void SimulatorLink::sendToClient(NetworkStream stream, Bytes datagram) {
    if (connected_.contains(stream))
        client_->datagramReceived(stream, datagram, now_);
    for (auto &out : server_->takeOutgoing())
        toClient_.push({generation_, std::move(out)}, now_);
}

void SimulatorLink::openSocket(NetworkStream stream, std::uint16_t) {
    // Inserted before the report, so that a transmit made from within socketReady is not dropped.
    connected_.insert(stream);
    client_->socketReady(stream, now_);
}

void SimulatorLink::transmit(NetworkStream stream, ByteView datagram) {
    if (!connected_.contains(stream))
        return;
    // Counts what was put on the link, whether or not it arrives; datagrams on unconnected streams
    // are left out.
    ++clientDatagrams_;
    toRadio_.push(
        station::Datagram{portOf(stream), peerFor(stream), Bytes(datagram.begin(), datagram.end())},
        now_);
}

void SimulatorLink::releaseSocket(NetworkStream stream) {
    connected_.erase(stream);
}

void SimulatorLink::civReceived(ByteView chunk) {
    chunks_.emplace_back(chunk.begin(), chunk.end());
    chunkTimes_.push_back(now_);
}

} // namespace orvane::testing
