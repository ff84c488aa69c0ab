#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace orvane {

class RadioController;
class SharingAudioFactory;

/// A rigctld-compatible TCP server: other programs on the computer (a digital-mode program, a
/// logger) tune, read and key the radio through it while this application holds the radio's
/// port. Every command goes through the controller's own operations, and its settings go through
/// the command queue's slots as a drag's changes do and within the programs' share of the line,
/// so a client that floods them cannot crowd out the poll loop. A client may key only where the
/// transmit button may (on the frequency and in the mode keying puts on the air), and in CW too,
/// where its key sends the carrier alone, as through rigctld; the transmit watchdog applies (a key
/// it ended must be released before the next), and a client that leaves while its key stands
/// unkeys the radio. A key is answered once
/// the radio has reported transmitting or the key has ended; that client's later lines wait behind
/// the answer. A key is released by the client that keyed it, by the operator, or when that client
/// goes: another client's "T 0" leaves it standing.
///
/// Only programs of the user running this application are served unless every local user is
/// allowed: on a shared computer another user's program could otherwise key the transmitter. A
/// peer on another host is served only when listening on every interface, which says so.
///
/// Lives on the GUI thread; the controller must outlive it.
class RigctlServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int clientCount READ clientCount NOTIFY clientCountChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY listeningChanged)

public:
    /// At most this many clients at once, so that a flood of connections cannot use up the
    /// application's file descriptors. At the limit the longest-idle client makes room for the
    /// new one: programs that connect and never leave would otherwise lock every other out.
    static constexpr int maxClients = 64;
    /// A client that leaves this much of its answers unread is disconnected.
    static constexpr std::int64_t maxUnsent = 1 << 20;

    /// `audio`, when given, is the controller's audio factory: a program's key then takes its
    /// audio from the program instead of the operator's microphone. Both must outlive the server.
    explicit RigctlServer(RadioController &controller, SharingAudioFactory *audio = nullptr,
                          QObject *parent = nullptr);
    ~RigctlServer() override;

    /// Listens on `port` (0: any free port) of the loopback address, or of every interface.
    /// Ends any earlier listening and its clients first. Returns the reason on failure.
    std::optional<QString> listen(std::uint16_t port, bool onAllInterfaces);
    /// Stops listening and disconnects every client, unkeying what a client keyed.
    void close();

    /// Serve programs of every user of this computer, not only the user running this one.
    /// Takes effect for connections made from now on.
    void setAllowsEveryLocalUser(bool allows) { allowsEveryLocalUser_ = allows; }
    bool allowsEveryLocalUser() const { return allowsEveryLocalUser_; }

    bool isListening() const;
    std::uint16_t port() const;
    int clientCount() const { return static_cast<int>(clients_.size()); }

signals:
    void clientCountChanged();
    void listeningChanged();

private:
    class Client;

    void accept();
    /// Whether the peer of a new connection may be served.
    bool admits(const QTcpSocket &socket) const;
    /// Makes room for one more client by closing the longest-idle one that holds no key.
    void dropLongestIdle();
    /// How a client is let go: at once, or once what it was answered has been sent.
    enum class Parting { abort, afterAnswers };
    void drop(Client *client, Parting parting = Parting::abort);
    /// Answers what the client sent, reading on while no answer waits for the radio.
    void serve(Client *client);
    /// Answers the lines already read up to one that waits; false once the client is gone.
    bool answerLines(Client *client);
    void transmitRequestChanged();
    /// A key confirmed or ended: every answer that waited for it is given.
    void settleKeys();

    RadioController &controller_;
    SharingAudioFactory *audio_ = nullptr;
    std::unique_ptr<QTcpServer> server_;
    std::map<Client *, std::unique_ptr<Client>> clients_;
    /// The client whose key holds the transmitter; none when nobody or the operator keyed.
    Client *keyedBy_ = nullptr;
    bool allowsEveryLocalUser_ = false;
    /// Counts what clients send: a client's last count says how long it has been idle.
    std::uint64_t activity_ = 0;

    friend class ClientRadio;
};

} // namespace orvane
