#include "RigctlServer.h"

#include "LocalPeerOwner.h"
#include "RigctlCommands.h"
#include "RigctlLineBuffer.h"
#include "SharingAudioFactory.h"
#include "protocol/MorseText.h"
#include "protocol/TransmitCoverage.h"
#include "session/RadioController.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cctype>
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
    // the radio gets the latest value at most once per flush delay, and all of them together
    // within the programs' share of the line, so the poll loop still gets through.
    void setFrequency(std::int64_t hertz) override { controller().setFrequency(hertz, paced); }
    void setMode(OperatingMode mode) override { controller().setMode(mode, paced); }
    void setDataMode(std::int64_t value) override { controller().setDataMode(value, paced); }
    void setFilter(std::int64_t filter) override { controller().setFilter(filter, paced); }
    void setFilterWidth(std::int64_t index) override { controller().setFilterWidth(index, paced); }
    void setLevel(RadioLevel level, std::int64_t value) override {
        controller().setLevel(level, value, paced);
    }
    void setPreamp(std::int64_t value) override { controller().setPreamp(value, paced); }
    void setAGC(std::int64_t value) override { controller().setAGC(value, paced); }
    void setAttenuator(std::int64_t decibels) override {
        controller().setAttenuator(decibels, paced);
    }

    KeyAnswer key() override;
    void unkey() override {
        // Another program's key, or the operator's, is theirs to release. With nothing keyed
        // the release still counts: it is what a key the watchdog ended waits for.
        const bool isOthers = server_.keyedBy_ != nullptr ? server_.keyedBy_ != &client_
                                                          : controller().isTransmitRequested();
        if (!isOthers)
            controller().stopTransmit();
    }

    bool hasSubReceiver() const override { return RadioController::hasSubReceiver(model()); }
    std::optional<rigctl::Vfo> selectedVfo() const override {
        const auto &vfo = state().selectedVfo;
        if (!vfo)
            return std::nullopt;
        return *vfo == 0 ? rigctl::Vfo::a : rigctl::Vfo::b;
    }
    std::optional<rigctl::Receiver> selectedReceiver() const override {
        const auto &receiver = state().selectedReceiver;
        if (!receiver)
            return std::nullopt;
        return *receiver == 0 ? rigctl::Receiver::main : rigctl::Receiver::sub;
    }
    rigctl::OtherVfo otherVfo() const override {
        const auto &s = state();
        std::optional<std::uint8_t> mode;
        if (s.otherModeCode && *s.otherModeCode >= 0 && *s.otherModeCode <= 0xFF)
            mode = static_cast<std::uint8_t>(*s.otherModeCode);
        return {s.otherFrequency, mode, s.otherDataMode, s.otherFilter};
    }
    rigctl::Offsets offsets() const override {
        const auto &s = state();
        const auto on = [](const std::optional<std::int64_t> &value) -> std::optional<bool> {
            if (!value)
                return std::nullopt;
            return *value != 0;
        };
        return {s.ritOffset, on(s.ritOn), on(s.xitOn)};
    }
    // A VFO or receiver change moves what every later answer reads, so it goes at once.
    void selectVfo(rigctl::Vfo vfo) override {
        controller().selectVfo(vfo == rigctl::Vfo::a ? Vfo::a : Vfo::b);
    }
    void selectReceiver(rigctl::Receiver receiver) override {
        controller().selectReceiver(receiver == rigctl::Receiver::main ? Receiver::main
                                                                       : Receiver::sub);
    }
    void equalizeVfos() override { controller().equalizeVfos(); }
    void swapVfos() override { controller().swapVfos(); }
    void setSplit(bool on) override { controller().setSplit(on, paced); }
    void setOtherFrequency(std::int64_t hertz) override {
        controller().setOtherFrequency(hertz, paced);
    }
    void setOtherMode(OperatingMode mode, std::int64_t dataMode) override {
        controller().setOtherMode(mode, dataMode, paced);
    }
    void setRit(bool on) override { controller().setRit(on, paced); }
    void setXit(bool on) override { controller().setXit(on, paced); }
    void setOffset(std::int64_t hertz) override { controller().setRitOffset(hertz, paced); }

    bool hasTuner() const override { return hasInternalTuner(model()); }
    std::optional<std::int64_t> panel(rigctl::Panel control) const override;
    void setPanel(rigctl::Panel control, std::int64_t value) override;
    bool startTuning() override;
    bool sendMorse(std::string_view text) override;
    void stopMorse() override { controller().stopMorse(); }
    bool transmitsHere() const;

    /// The outcome the next `key` gives, once the radio has settled a pending key.
    void settle(KeyAnswer answer) { settled_ = answer; }

private:
    static constexpr auto paced = CommandPace::program;

    RadioController &controller() const { return server_.controller_; }
    KeyAnswer standing() const {
        return controller().isTransmitConfirmed() ? KeyAnswer::accepted : KeyAnswer::pending;
    }

    RigctlServer &server_;
    RigctlServer::Client &client_;
    std::optional<KeyAnswer> settled_;
};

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

RigctlRadio::KeyAnswer ClientRadio::key() {
    if (const auto answer = std::exchange(settled_, std::nullopt))
        return *answer;
    auto &radio = controller();
    if (radio.isTransmitRequested())
        return standing();
    // A program that keys again and again would otherwise transmit past the limit with a short
    // gap each time; it has to unkey first, as the operator has to let go of the button.
    if (radio.awaitsTransmitRelease())
        return KeyAnswer::refused;
    // The transmit button's own checks would refuse later and say why in the window; a client
    // is told at once, and the operator's window is left alone.
    // The mode and frequency are those keying puts on the air: the other VFO's with split on.
    // CW keys too, as through rigctld: the program sends the carrier itself.
    const auto mode = transmitModeCode(radio.state());
    const auto operating = mode && *mode >= 0 && *mode <= 0xFF
                               ? operatingMode(static_cast<std::uint8_t>(*mode))
                               : std::nullopt;
    const bool isCW = operating == OperatingMode::cw || operating == OperatingMode::cwR;
    if (!operating || (!canTransmitComputerAudio(*operating) && !isCW))
        return KeyAnswer::refused;
    const auto hertz = transmitFrequency(radio.state());
    if (hertz && !isTransmittable(radio.model(), *hertz))
        return KeyAnswer::refused;
    if (server_.audio_ != nullptr)
        server_.audio_->setProgramKeying(true);
    radio.startProgramTransmit();
    if (!radio.isTransmitRequested()) {
        if (server_.audio_ != nullptr)
            server_.audio_->setProgramKeying(false);
        return KeyAnswer::refused;
    }
    server_.keyedBy_ = &client_;
    return standing();
}

namespace {

struct PanelPlace {
    rigctl::Panel control;
    std::optional<RadioLevel> level;
    std::optional<RadioFunction> function;
    std::optional<std::int64_t> RadioState::*field;
};

constexpr std::array<PanelPlace, 19> panelPlaces{{
    {rigctl::Panel::squelch, RadioLevel::squelch, std::nullopt, &RadioState::squelch},
    {rigctl::Panel::noiseBlankerLevel, RadioLevel::noiseBlankerLevel, std::nullopt,
     &RadioState::noiseBlankerLevel},
    {rigctl::Panel::noiseReductionLevel, RadioLevel::noiseReductionLevel, std::nullopt,
     &RadioState::noiseReductionLevel},
    {rigctl::Panel::notchPosition, RadioLevel::notchPosition, std::nullopt,
     &RadioState::notchPosition},
    {rigctl::Panel::pbtInner, RadioLevel::pbtInner, std::nullopt, &RadioState::pbtInner},
    {rigctl::Panel::pbtOuter, RadioLevel::pbtOuter, std::nullopt, &RadioState::pbtOuter},
    {rigctl::Panel::micGain, RadioLevel::micGain, std::nullopt, &RadioState::micGain},
    {rigctl::Panel::compressorLevel, RadioLevel::compressorLevel, std::nullopt,
     &RadioState::compressorLevel},
    {rigctl::Panel::keySpeed, RadioLevel::keySpeed, std::nullopt, &RadioState::keySpeed},
    {rigctl::Panel::cwPitch, RadioLevel::cwPitch, std::nullopt, &RadioState::cwPitch},
    {rigctl::Panel::breakInDelay, RadioLevel::breakInDelay, std::nullopt,
     &RadioState::breakInDelay},
    {rigctl::Panel::noiseBlanker, std::nullopt, RadioFunction::noiseBlanker,
     &RadioState::noiseBlanker},
    {rigctl::Panel::noiseReduction, std::nullopt, RadioFunction::noiseReduction,
     &RadioState::noiseReduction},
    {rigctl::Panel::autoNotch, std::nullopt, RadioFunction::autoNotch, &RadioState::autoNotch},
    {rigctl::Panel::manualNotch, std::nullopt, RadioFunction::manualNotch,
     &RadioState::manualNotch},
    {rigctl::Panel::compressor, std::nullopt, RadioFunction::compressor, &RadioState::compressor},
    {rigctl::Panel::vox, std::nullopt, RadioFunction::vox, &RadioState::vox},
    {rigctl::Panel::breakIn, std::nullopt, RadioFunction::breakIn, &RadioState::breakIn},
    {rigctl::Panel::tuner, std::nullopt, RadioFunction::tuner, &RadioState::tuner},
}};

const PanelPlace &placeOf(rigctl::Panel control) {
    return *std::find_if(panelPlaces.begin(), panelPlaces.end(),
                         [control](const PanelPlace &place) { return place.control == control; });
}

} // namespace

std::optional<std::int64_t> ClientRadio::panel(rigctl::Panel control) const {
    return state().*(placeOf(control).field);
}

void ClientRadio::setPanel(rigctl::Panel control, std::int64_t value) {
    const auto &place = placeOf(control);
    if (place.level)
        controller().setLevel(*place.level, value, paced);
    else
        controller().setFunction(*place.function, value, paced);
}

/// Whether the radio would put its carrier on the air legally now: the frequency keying uses
/// within the model's transmit bands.
bool ClientRadio::transmitsHere() const {
    const auto hertz = transmitFrequency(state());
    return hertz && isTransmittable(model(), *hertz);
}

bool ClientRadio::startTuning() {
    // The tuner's cycle sends a carrier: the band check of a key holds for it too.
    if (!hasTuner() || !transmitsHere())
        return false;
    controller().startTuning();
    return true;
}

bool ClientRadio::sendMorse(std::string_view text) {
    // Refused here, the program is told; the controller's refusal would speak in the window.
    const auto mode = transmitModeCode(state());
    if ((mode != code(OperatingMode::cw) && mode != code(OperatingMode::cwR)) || !transmitsHere())
        return false;
    QString message;
    for (const char character : text) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
        if (!isMorseCharacter(upper))
            return false;
        message.append(QLatin1Char(upper));
    }
    controller().sendMorse(message);
    return true;
}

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
