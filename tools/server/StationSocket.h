#pragma once

#include "station/Datagram.h"
#include "station/LanServer.h"

#include "protocol/Clock.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QUdpSocket;

namespace orvane::server {

/// The radio side's three UDP ports on one address: datagrams in, the protocol core's answers
/// out, its deadlines on the clock. Lives on one thread with the core and the clock.
class StationSocket : public QObject {
    Q_OBJECT
public:
    /// `options`' ports are those to bind (0: any free one); the core is told the bound ones.
    StationSocket(station::RadioEndpoint &radio, Clock &clock, QHostAddress address,
                  std::array<quint16, 3> ports, station::LanServerOptions options,
                  QObject *parent = nullptr);
    ~StationSocket() override;

    /// Binds the three ports; on failure says which and why, and leaves nothing bound.
    bool start(QString *error);
    quint16 port(station::LanPort which) const;
    const station::LanServer &core() const { return *server_; }

private:
    void readDatagrams(station::LanPort port);
    void pump();

    station::RadioEndpoint &radio_;
    Clock &clock_;
    QHostAddress address_;
    std::array<quint16, 3> wanted_;
    station::LanServerOptions options_;
    std::array<QUdpSocket *, 3> sockets_{};
    std::vector<station::Datagram> arrived_;
    bool isPumpPosted_ = false;
    std::unique_ptr<station::LanServer> server_;
    std::unique_ptr<Timer> timer_;
    bool pumping_ = false;
    bool pumpAgain_ = false;
};

} // namespace orvane::server
