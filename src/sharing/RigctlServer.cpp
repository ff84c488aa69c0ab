#include "RigctlServer.h"

#include "LocalPeerOwner.h"
#include "RigctlClientRadio.h"
#include "RigctlCommands.h"
#include "RigctlLineBuffer.h"
#include "SharingAudioFactory.h"
#include "session/RadioController.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace orvane {

namespace {

/// How long a client that is let go after its answers may take to read them.
constexpr std::chrono::seconds partingLimit{5};

TcpEndpoint endpointOf(const QHostAddress &address, quint16 port) {
    bool isIPv4 = false;
    const auto ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return TcpEndpoint::ipv4(ipv4, port);
    const Q_IPV6ADDR ipv6 = address.toIPv6Address();
    std::array<std::uint8_t, 16> bytes{};
    std::copy(std::begin(ipv6.c), std::end(ipv6.c), bytes.begin());
    return TcpEndpoint::ipv6(bytes, port);
}

} // namespace

class RigctlServer::Client {
public:
    Client(RigctlServer &server, QTcpSocket *socket)
        : socket(socket)
        , radio(server, *this) {}

    std::unique_ptr<QTcpSocket> socket;
    RigctlLineBuffer lines;
    ClientRadio radio;
    /// Lines read and not yet answered, in the order they came.
    std::deque<std::string> unanswered;
    /// The first of them waits for the radio: nothing more is answered or read meanwhile.
    bool isWaiting = false;
    /// The server's activity count when the client last sent something.
    std::uint64_t lastActive = 0;
};

RigctlServer::RigctlServer(RadioController &controller, SharingAudioFactory *audio, QObject *parent)
    : QObject(parent)
    , controller_(controller)
    , audio_(audio) {
    QObject::connect(&controller_, &RadioController::transmitRequestedChanged, this,
                     &RigctlServer::transmitRequestChanged);
    QObject::connect(&controller_, &RadioController::transmitRequestedChanged, this,
                     &RigctlServer::settleKeys);
    QObject::connect(&controller_, &RadioController::transmitConfirmedChanged, this,
                     &RigctlServer::settleKeys);
}

RigctlServer::~RigctlServer() {
    close();
}

std::optional<QString> RigctlServer::listen(std::uint16_t port, bool onAllInterfaces) {
    close();
    auto server = std::make_unique<QTcpServer>();
    server->setMaxPendingConnections(maxClients);
    const QHostAddress address = onAllInterfaces ? QHostAddress::Any : QHostAddress::LocalHost;
    if (!server->listen(address, port))
        return server->errorString();
    QObject::connect(server.get(), &QTcpServer::newConnection, this, &RigctlServer::accept);
    server_ = std::move(server);
    emit listeningChanged();
    return std::nullopt;
}

void RigctlServer::close() {
    const bool wasListening = server_ != nullptr;
    server_.reset();
    while (!clients_.empty())
        drop(clients_.begin()->first);
    if (wasListening)
        emit listeningChanged();
}

bool RigctlServer::isListening() const {
    return server_ != nullptr;
}

std::uint16_t RigctlServer::port() const {
    return server_ ? server_->serverPort() : 0;
}

void RigctlServer::accept() {
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket *socket = server_->nextPendingConnection();
        if (!admits(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (clientCount() >= maxClients)
            dropLongestIdle();
        if (clientCount() >= maxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(nullptr);
        // What the socket holds unread stays small; the rest waits in the kernel.
        socket->setReadBufferSize(64 * 1024);
        auto client = std::make_unique<Client>(*this, socket);
        Client *raw = client.get();
        raw->lastActive = ++activity_;
        clients_.emplace(raw, std::move(client));

        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, raw] {
            if (clients_.contains(raw))
                serve(raw);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            if (clients_.contains(raw))
                drop(raw);
        });
        emit clientCountChanged();
    }
}

bool RigctlServer::admits(const QTcpSocket &socket) const {
    if (allowsEveryLocalUser_)
        return true;
    const auto peer = endpointOf(socket.peerAddress(), socket.peerPort());
    if (const auto owner =
            localPeerOwner(peer, endpointOf(socket.localAddress(), socket.localPort())))
        return *owner == ::geteuid();
    // No socket of this computer's: another host, reached only when listening on every
    // interface. A loopback peer is this computer's, and one already gone is not served.
    return !peer.isLoopback();
}

void RigctlServer::dropLongestIdle() {
    Client *idlest = nullptr;
    for (const auto &[client, owned] : clients_) {
        // Closing the key's holder would unkey it; one waiting on its key is busy.
        if (client == keyedBy_ || client->isWaiting)
            continue;
        if (idlest == nullptr || client->lastActive < idlest->lastActive)
            idlest = client;
    }
    if (idlest != nullptr)
        drop(idlest);
}

void RigctlServer::drop(Client *client, Parting parting) {
    const auto found = clients_.find(client);
    if (found == clients_.end())
        return;
    auto owned = std::move(found->second);
    clients_.erase(found);
    if (keyedBy_ == client) {
        keyedBy_ = nullptr;
        controller_.stopTransmit();
    }
    owned->socket->disconnect(this);
    // The socket may be inside one of its own signals; it goes once they have returned.
    QTcpSocket *socket = owned->socket.release();
    if (parting == Parting::afterAnswers && socket->state() == QAbstractSocket::ConnectedState) {
        socket->setParent(this);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(partingLimit, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Closes once everything written has gone out.
        socket->disconnectFromHost();
    } else {
        socket->abort();
        socket->deleteLater();
    }
    emit clientCountChanged();
}

void RigctlServer::serve(Client *client) {
    while (true) {
        if (!answerLines(client))
            return;
        // What the client sends while an answer waits stays in the kernel until it is given.
        if (client->isWaiting || client->socket->bytesAvailable() <= 0 ||
            client->lines.hasOverflowed())
            break;
        std::vector<std::string> lines;
        const QByteArray bytes = client->socket->read(64 * 1024);
        client->lastActive = ++activity_;
        client->lines.append(std::span<const char>(bytes.constData(), bytes.size()), lines);
        client->unanswered.insert(client->unanswered.end(), std::make_move_iterator(lines.begin()),
                                  std::make_move_iterator(lines.end()));
    }
    // The lines before the overlong one have their answers.
    if (!client->isWaiting && client->lines.hasOverflowed())
        drop(client, Parting::afterAnswers);
}

bool RigctlServer::answerLines(Client *client) {
    while (!client->unanswered.empty()) {
        const auto reply = answerRigctl(client->unanswered.front(), client->radio);
        // The key may have ended this client's connection (a refusal that dropped it).
        if (!clients_.contains(client))
            return false;
        if (reply.waits) {
            client->isWaiting = true;
            return true;
        }
        client->isWaiting = false;
        client->unanswered.pop_front();
        if (!reply.text.empty())
            client->socket->write(reply.text.data(), static_cast<qint64>(reply.text.size()));
        if (reply.closes) {
            drop(client, Parting::afterAnswers);
            return false;
        }
        // A client that sends without reading would make its answers pile up here.
        if (client->socket->bytesToWrite() > maxUnsent) {
            drop(client);
            return false;
        }
    }
    return true;
}

void RigctlServer::settleKeys() {
    std::optional<RigctlRadio::KeyAnswer> answer;
    if (controller_.isTransmitConfirmed())
        answer = RigctlRadio::KeyAnswer::accepted;
    else if (!controller_.isTransmitRequested())
        answer = RigctlRadio::KeyAnswer::refused;
    if (!answer)
        return;
    std::vector<Client *> waiting;
    for (const auto &[client, owned] : clients_)
        if (client->isWaiting)
            waiting.push_back(client);
    for (Client *client : waiting) {
        // Serving one client can end another's key, or drop it.
        if (!clients_.contains(client) || !client->isWaiting)
            continue;
        client->radio.settle(*answer);
        client->isWaiting = false;
        // Answered later from the loop, not inside the controller's signal.
        QMetaObject::invokeMethod(
            this,
            [this, client] {
                if (clients_.contains(client))
                    serve(client);
            },
            Qt::QueuedConnection);
    }
}

void RigctlServer::transmitRequestChanged() {
    if (controller_.isTransmitRequested())
        return;
    keyedBy_ = nullptr;
    // The operator's next key is the operator's own again.
    if (audio_ != nullptr)
        audio_->setProgramKeying(false);
}

} // namespace orvane
