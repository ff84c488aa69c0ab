#pragma once

#include "seeded/FaultyLink.h"
#include "station/Datagram.h"
#include "station/RadioEndpoint.h"

#include "protocol/Bytes.h"
#include "protocol/Clock.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QUdpSocket;

namespace orvane::station {
class LanServer;
}

namespace orvane::sim {

using station::Datagram;
using station::LanPort;
using station::LanServer;
using station::Peer;
using station::RadioEndpoint;

struct LanOptions {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 controlPort = 50001, civPort = 50002, audioPort = 50003; /* 0 = any free port */
    QString username, password;
    double holdSeconds = 60;
    double cooldownSeconds = 0;
    bool refuseControl = false;
    /// Off: control replies are sent once, and again only when the client asks for them.
    bool repeatReplies = true;
    double disconnectAfterSeconds = 0; ///< 0 = never; counted from each client's login
    bool resendsGarbage = false;       ///< see LanServerOptions
    bool asksForLost = true;           ///< see LanServerOptions
    bool losesGoodbye = false;         ///< see LanServerOptions
    double lossToClient = 0, lossFromClient = 0, duplicate = 0, reorder = 0;
    int delayMs = 0; ///< added to every datagram, both ways
    /// Each datagram's delay drawn uniformly within ± this around `delayMs` (none below 0), so
    /// datagrams closer together than the spread overtake one another.
    int jitterMs = 0;
    quint64 seed = 1;
    /// The name the radio gives in its capabilities and connection-info packets.
    QString radioName = QStringLiteral("IC-705");
};

struct LanCounters {
    qint64 datagramsReceived = 0, retransmitRequestsSent = 0, gapsHealed = 0,
           civPacketsReceived = 0, clientsRefused = 0, loginsRefused = 0;
};

/// The radio's LAN side: three UDP ports (control, CI-V, audio) on one address, the radio's
/// half of the remote-control protocol behind them, and the faults of the link in between.
/// Lives on one thread with its radio and its clock; every wait goes through the clock.
class LanSide : public QObject {
    Q_OBJECT
public:
    LanSide(RadioEndpoint &radio, Clock &clock, LanOptions options, QObject *parent = nullptr);
    ~LanSide() override;

    /// Binds the three ports and starts serving. On failure `error` (if given) says which port
    /// could not be bound and why, and nothing is left bound.
    bool start(QString *error);
    /// The bound ports once started (the chosen ones when 0 was asked for).
    quint16 controlPort() const;
    quint16 civPort() const;
    quint16 audioPort() const;
    LanCounters counters() const;

private:
    /// Takes in what has arrived on one socket, to be handed on together with what the other
    /// sockets' wake-ups of the same round take in.
    void readDatagrams(LanPort port);
    /// Hands this round's datagrams to the link, CI-V and audio before control, and pumps.
    void handArrivedOn();
    /// Feeds what has arrived and what is due to the protocol and sends what it answers.
    void pump();
    void rearm();

    RadioEndpoint &radio_;
    Clock &clock_;
    LanOptions options_;
    std::array<QUdpSocket *, 3> sockets_{};
    std::array<std::vector<Datagram>, 3> arrived_; // by port, until the round's hand-over
    bool isHandOverPosted_ = false;
    FaultyLink<Datagram> fromClient_;
    FaultyLink<Datagram> toClient_;
    std::unique_ptr<LanServer> server_;
    std::unique_ptr<Timer> timer_;
    bool pumping_ = false;
    bool pumpAgain_ = false;
};

} // namespace orvane::sim
