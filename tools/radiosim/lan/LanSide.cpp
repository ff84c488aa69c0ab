#include "LanSide.h"

#include "station/LanServer.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvane::sim {

namespace {

// Takes fractions of a second, so 1.5 becomes 1500 ms; anything finer than Duration's tick is cut
// off toward zero.
Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

LinkFaults faults(const LanOptions &options, double loss) {
    // A jitter of ±j around the delay d: from d − j (no less than no delay) to d + j.
    const int shortest = std::max(options.delayMs - options.jitterMs, 0);
    const int longest = options.delayMs + options.jitterMs;
    return LinkFaults{loss, options.duplicate, options.reorder, std::chrono::milliseconds(shortest),
                      std::chrono::milliseconds(longest - shortest)};
}

// The two directions and the protocol draw from different sequences of the one seed.
constexpr std::uint64_t fromClientSalt = 0x66726F6D636C6965ull;
// The salts are non-zero and unequal, so XOR gives the two links and the server three different
// seeds for any options_.seed, and the same three again on the next run.
constexpr std::uint64_t toClientSalt = 0x746F636C69656E74ull;

const char *streamName(LanPort port) {
    switch (port) {
    case LanPort::control:
        return "control";
    case LanPort::civ:
        return "CI-V";
    case LanPort::audio:
        return "audio";
    }
    // Reached for a value outside the three enumerators; leaving out a default lets the compiler
    // warn when one is added.
    return "";
}

} // namespace

// The links read options_, not the parameter, which has been moved from by then. This relies on
// options_ being declared before them in the class.
LanSide::LanSide(RadioEndpoint &radio, Clock &clock, LanOptions options, QObject *parent)
    : QObject(parent)
    , radio_(radio)
    , clock_(clock)
    , options_(std::move(options))
    , fromClient_(faults(options_, options_.lossFromClient), options_.seed ^ fromClientSalt)
    , toClient_(faults(options_, options_.lossToClient), options_.seed ^ toClientSalt) {}

// Defined here because the header only declares LanServer, and unique_ptr needs the complete type
// to delete it.
LanSide::~LanSide() = default;

bool LanSide::start(QString *error) {
    const std::array<quint16, 3> wanted{options_.controlPort, options_.civPort, options_.audioPort};
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        auto *socket = new QUdpSocket(this);
        if (!socket->bind(options_.address, wanted[i])) {
            if (error != nullptr) {
                *error = QStringLiteral("Cannot listen on %1 port %2 for the %3 stream: %4")
                             .arg(options_.address.toString())
                             .arg(wanted[i])
                             .arg(QString::fromLatin1(streamName(static_cast<LanPort>(i))),
                                  socket->errorString());
            }
            delete socket;
            for (auto *&bound : sockets_) {
                delete bound;
                bound = nullptr;
            }
            return false;
        }
        sockets_[i] = socket;
    }

    station::LanServerOptions serverOptions;
    serverOptions.username = options_.username.toStdString();
    serverOptions.password = options_.password.toStdString();
    serverOptions.radioName = options_.radioName.toStdString();
    serverOptions.civPort = civPort();
    serverOptions.audioPort = audioPort();
    serverOptions.hold = seconds(options_.holdSeconds);
    serverOptions.cooldown = seconds(options_.cooldownSeconds);
    serverOptions.refuseControl = options_.refuseControl;
    serverOptions.repeatReplies = options_.repeatReplies;
    serverOptions.resendsGarbage = options_.resendsGarbage;
    serverOptions.asksForLost = options_.asksForLost;
    serverOptions.losesGoodbye = options_.losesGoodbye;
    if (options_.disconnectAfterSeconds > 0)
        serverOptions.disconnectAfter = seconds(options_.disconnectAfterSeconds);
    serverOptions.seed = options_.seed;
    server_ = std::make_unique<LanServer>(radio_, std::move(serverOptions));
    server_->setWake([this] { pump(); });
    timer_ = clock_.makeTimer([this] { pump(); });

    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        const auto port = static_cast<LanPort>(i);
        connect(sockets_[i], &QUdpSocket::readyRead, this, [this, port] { readDatagrams(port); });
    }
    pump();
    return true;
}

quint16 LanSide::controlPort() const {
    return sockets_[0] != nullptr ? sockets_[0]->localPort() : 0;
}
quint16 LanSide::civPort() const {
    return sockets_[1] != nullptr ? sockets_[1]->localPort() : 0;
}
quint16 LanSide::audioPort() const {
    return sockets_[2] != nullptr ? sockets_[2]->localPort() : 0;
}

// All zero until start has succeeded; afterwards a snapshot, with the server's nested stream
// counters flattened.
LanCounters LanSide::counters() const {
    if (!server_)
        return {};
    const auto &counted = server_->counters();
    LanCounters counters;
    counters.datagramsReceived = counted.datagramsReceived;
    counters.retransmitRequestsSent = counted.streams.retransmitRequestsSent;
    counters.gapsHealed = counted.streams.gapsHealed;
    counters.civPacketsReceived = counted.civPacketsReceived;
    counters.clientsRefused = counted.clientsRefused;
    counters.loginsRefused = counted.loginsRefused;
    return counters;
}

void LanSide::readDatagrams(LanPort port) {
    // Only the socket that woke us is read. A QUdpSocket whose readyRead finds nothing of its
    // own to read reports no further datagrams until it is read again, so draining a socket
    // whose wake-up is already due (the client's pings reach all three ports at once) would
    // leave it deaf until traffic on another socket happened to drain it.
    auto *socket = sockets_[static_cast<std::size_t>(port)];
    if (socket == nullptr)
        return;
    auto &arrived = arrived_[static_cast<std::size_t>(port)];
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram received = socket->receiveDatagram();
        if (!received.isValid())
            break;
        const QByteArray data = received.data();
        arrived.push_back(Datagram{port,
                                   Peer{received.senderAddress().toString().toStdString(),
                                        static_cast<std::uint16_t>(received.senderPort())},
                                   Bytes(data.begin(), data.end())});
    }
    // The wake-ups of every socket that one poll found readable are delivered before anything
    // posted now runs, in whatever order the event loop keeps its sockets in.
    if (!std::exchange(isHandOverPosted_, true))
        QMetaObject::invokeMethod(
            this, [this] { handArrivedOn(); }, Qt::QueuedConnection);
}

void LanSide::handArrivedOn() {
    isHandOverPosted_ = false;
    // Control last: datagrams arrive on loopback as they are sent, so a client's goodbye on the
    // control stream is handled after the CI-V and audio it sent before it (an unkey just before
    // disconnecting, say), not before, as the order of the sockets' wake-ups would have it.
    const auto now = clock_.now();
    for (const auto port : {LanPort::civ, LanPort::audio, LanPort::control}) {
        for (auto &datagram : std::exchange(arrived_[static_cast<std::size_t>(port)], {}))
            fromClient_.push(std::move(datagram), now);
    }
    pump();
}

void LanSide::pump() {
    if (pumping_) { // asked again from inside: run once more when this round ends
        pumpAgain_ = true;
        return;
    }
    pumping_ = true;
    // The flag is cleared before the work, so a request made during a round survives to the loop
    // condition and starts another round with a fresh time. Within a round, advance follows
    // receive so that it acts on the new arrivals, and takeOutgoing comes last to collect the
    // answers of both.
    do {
        pumpAgain_ = false;
        const auto now = clock_.now();
        for (const auto &datagram : fromClient_.takeDue(now))
            server_->receive(datagram, now);
        server_->advance(now);
        for (auto &datagram : server_->takeOutgoing())
            toClient_.push(std::move(datagram), now);
        for (const auto &datagram : toClient_.takeDue(now)) {
            auto *socket = sockets_[static_cast<std::size_t>(datagram.port)];
            socket->writeDatagram(reinterpret_cast<const char *>(datagram.bytes.data()),
                                  static_cast<qint64>(datagram.bytes.size()),
                                  QHostAddress(QString::fromStdString(datagram.peer.address)),
                                  datagram.peer.port);
        }
    } while (pumpAgain_);
    pumping_ = false;
    rearm();
}

// Picks the earliest of up to three deadlines: with the server due in 500 ms, nothing waiting from
// the client and an answer due in 120 ms, the timer is set for 120 ms. With none, an earlier
// setting is cancelled.
void LanSide::rearm() {
    std::optional<MonotonicTime> next = server_->nextDeadline();
    for (const auto at : {fromClient_.nextDeadline(), toClient_.nextDeadline()}) {
        if (at && (!next || *at < *next))
            next = at;
    }
    if (next)
        timer_->start(*next);
    else
        timer_->cancel();
}

} // namespace orvane::sim
