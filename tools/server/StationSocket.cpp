#include "StationSocket.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <utility>

namespace orvane::server {

namespace {

/// Datagrams taken from one socket per wake-up: the protocol's own streams never come near it,
/// and a flood cannot keep the loop in one socket's reads.
constexpr int readsPerWake = 256;
/// Datagrams waiting for the protocol at once.
constexpr std::size_t arrivedLimit = 4 * readsPerWake;

const char *streamName(station::LanPort port) {
    switch (port) {
    case station::LanPort::control:
        return "control";
    case station::LanPort::civ:
        return "CI-V";
    case station::LanPort::audio:
        return "audio";
    }
    return "";
}

} // namespace

StationSocket::StationSocket(station::RadioEndpoint &radio, Clock &clock, QHostAddress address,
                             std::array<quint16, 3> ports, station::LanServerOptions options,
                             QObject *parent)
    : QObject(parent)
    , radio_(radio)
    , clock_(clock)
    , address_(std::move(address))
    , wanted_(ports)
    , options_(std::move(options)) {}

StationSocket::~StationSocket() = default;

bool StationSocket::start(QString *error) {
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        auto *socket = new QUdpSocket(this);
        if (!socket->bind(address_, wanted_[i])) {
            if (error != nullptr) {
                *error = QStringLiteral("cannot listen on %1 port %2 for the %3 stream: %4")
                             .arg(address_.toString())
                             .arg(wanted_[i])
                             .arg(QString::fromLatin1(streamName(static_cast<station::LanPort>(i))),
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
    options_.civPort = port(station::LanPort::civ);
    options_.audioPort = port(station::LanPort::audio);
    server_ = std::make_unique<station::LanServer>(radio_, options_);
    server_->setWake([this] { pump(); });
    timer_ = clock_.makeTimer([this] { pump(); });
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        const auto which = static_cast<station::LanPort>(i);
        connect(sockets_[i], &QUdpSocket::readyRead, this, [this, which] { readDatagrams(which); });
    }
    pump();
    return true;
}

quint16 StationSocket::port(station::LanPort which) const {
    const auto *socket = sockets_[static_cast<std::size_t>(which)];
    return socket != nullptr ? socket->localPort() : 0;
}

void StationSocket::readDatagrams(station::LanPort which) {
    auto *socket = sockets_[static_cast<std::size_t>(which)];
    for (int read = 0; read < readsPerWake && socket->hasPendingDatagrams(); ++read) {
        const QNetworkDatagram received = socket->receiveDatagram();
        if (!received.isValid())
            break;
        if (arrived_.size() >= arrivedLimit)
            continue; // a flood outruns the protocol: dropped as a congested link drops

        const QByteArray data = received.data();
        arrived_.push_back(
            station::Datagram{which,
                              station::Peer{received.senderAddress().toString().toStdString(),
                                            static_cast<std::uint16_t>(received.senderPort())},
                              Bytes(data.begin(), data.end())});
    }
    // Handed on together with what the other sockets' wake-ups of this round bring. Past the
    // reads of one wake the socket stays readable, so its notifier wakes us again for the rest.
    if (!std::exchange(isPumpPosted_, true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                isPumpPosted_ = false;
                pump();
            },
            Qt::QueuedConnection);
}

void StationSocket::pump() {
    if (pumping_) {
        pumpAgain_ = true;
        return;
    }
    pumping_ = true;
    do {
        pumpAgain_ = false;
        const auto now = clock_.now();
        // CI-V and audio before control, so that an unkey sent just before a goodbye lands
        // first, as the client sent them.
        std::stable_partition(arrived_.begin(), arrived_.end(), [](const auto &datagram) {
            return datagram.port != station::LanPort::control;
        });
        for (const auto &datagram : std::exchange(arrived_, {}))
            server_->receive(datagram, now);
        server_->advance(now);
        for (const auto &datagram : server_->takeOutgoing()) {
            sockets_[static_cast<std::size_t>(datagram.port)]->writeDatagram(
                reinterpret_cast<const char *>(datagram.bytes.data()),
                static_cast<qint64>(datagram.bytes.size()),
                QHostAddress(QString::fromStdString(datagram.peer.address)), datagram.peer.port);
        }
    } while (pumpAgain_);
    pumping_ = false;
    if (const auto next = server_->nextDeadline())
        timer_->start(*next);
    else
        timer_->cancel();
}

} // namespace orvane::server
