#include "RigctlServer.h"

#include "RigctlCommands.h"
#include "RigctlLineBuffer.h"
#include "SharingAudioFactory.h"
#include "session/RadioController.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace orvane {

/// One client's view of the radio: the controller, and who keyed.
class ClientRadio : public RigctlRadio {
public:
    ClientRadio(RigctlServer &server, RigctlServer::Client &client)
        : server_(server)
        , client_(client) {}

    bool isConnected() const override { return controller().status().isConnected(); }
    RadioModel model() const override { return controller().model(); }
    const RadioState &state() const override { return controller().state(); }
    bool isKeyed() const override {
        return controller().isTransmitRequested() || controller().state().isTransmitting;
    }
    // A program may send a switch thousands of times a second: each goes through its slot, so
    // the radio gets the latest value at most once per flush delay and the poll loop still
    // gets through.
    void setFrequency(std::int64_t hertz) override { controller().setFrequency(hertz); }
    void setMode(OperatingMode mode) override { controller().setMode(mode, paced); }
    void setDataMode(std::int64_t value) override { controller().setDataMode(value, paced); }
    void setFilter(std::int64_t filter) override { controller().setFilter(filter, paced); }
    void setFilterWidth(std::int64_t index) override { controller().setFilterWidth(index); }
    void setLevel(RadioLevel level, std::int64_t value) override {
        controller().setLevel(level, value);
    }
    void setPreamp(std::int64_t value) override { controller().setPreamp(value, paced); }
    void setAGC(std::int64_t value) override { controller().setAGC(value, paced); }
    void setAttenuator(std::int64_t decibels) override {
        controller().setAttenuator(decibels, paced);
    }

    bool key() override;
    void unkey() override { controller().stopTransmit(); }

private:
    static constexpr auto paced = CommandPace::coalesced;

    RadioController &controller() const { return server_.controller_; }

    RigctlServer &server_;
    RigctlServer::Client &client_;
};

class RigctlServer::Client {
public:
    Client(RigctlServer &server, QTcpSocket *socket)
        : socket(socket)
        , radio(server, *this) {}

    std::unique_ptr<QTcpSocket> socket;
    RigctlLineBuffer lines;
    ClientRadio radio;
};

bool ClientRadio::key() {
    auto &radio = controller();
    if (radio.isTransmitRequested())
        return true;
    // A program that keys again and again would otherwise transmit past the limit with a short
    // gap each time; it has to unkey first, as the operator has to let go of the button.
    if (radio.awaitsTransmitRelease())
        return false;
    // The transmit button's own checks would refuse later and say why in the window; a client
    // is told at once, and the operator's window is left alone.
    const auto &mode = radio.state().modeCode;
    const auto operating = mode ? operatingMode(*mode) : std::nullopt;
    if (!operating || !canTransmitComputerAudio(*operating))
        return false;
    if (server_.audio_ != nullptr)
        server_.audio_->setProgramKeying(true);
    radio.startTransmit();
    if (!radio.isTransmitRequested()) {
        if (server_.audio_ != nullptr)
            server_.audio_->setProgramKeying(false);
        return false;
    }
    server_.keyedBy_ = &client_;
    return true;
}

RigctlServer::RigctlServer(RadioController &controller, SharingAudioFactory *audio, QObject *parent)
    : QObject(parent)
    , controller_(controller)
    , audio_(audio) {
    QObject::connect(&controller_, &RadioController::transmitRequestedChanged, this,
                     &RigctlServer::transmitRequestChanged);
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
        clients_.emplace(raw, std::move(client));

        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, raw] {
            if (!clients_.contains(raw))
                return;
            std::vector<std::string> lines;
            while (raw->socket->bytesAvailable() > 0 && !raw->lines.hasOverflowed()) {
                const QByteArray bytes = raw->socket->read(64 * 1024);
                raw->lines.append(std::span<const char>(bytes.constData(), bytes.size()), lines);
            }
            for (const auto &line : lines) {
                const auto reply = answerRigctl(line, raw->radio);
                if (!reply.text.empty())
                    raw->socket->write(reply.text.data(), static_cast<qint64>(reply.text.size()));
                if (reply.closes) {
                    raw->socket->flush();
                    drop(raw);
                    return;
                }
                // A client that sends without reading would make its answers pile up here.
                if (raw->socket->bytesToWrite() > maxUnsent) {
                    drop(raw);
                    return;
                }
            }
            if (raw->lines.hasOverflowed())
                drop(raw);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            if (clients_.contains(raw))
                drop(raw);
        });
        emit clientCountChanged();
    }
}

void RigctlServer::drop(Client *client) {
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
    owned->socket->abort();
    // The socket may be inside one of its own signals; it goes once they have returned.
    owned->socket.release()->deleteLater();
    emit clientCountChanged();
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
