#pragma once

#include "ScriptedRadio.h"

#include <QUdpSocket>

#include <array>
#include <memory>

namespace orvane::testing {

/// The scripted radio on real loopback sockets: one UDP socket per stream, bound to free ports
/// on 127.0.0.1, with the status packet announcing the CI-V and audio ports it really has.
/// Runs on the thread that makes it (its event loop must run), on the clock it is given.
class LoopbackRadio {
public:
    /// One datagram as the radio received it, with the kernel's arrival time.
    struct Arrival {
        NetworkStream stream;
        Bytes datagram;
        std::int64_t kernelNanoseconds;
    };

    LoopbackRadio(RadioScript script, Clock &clock);
    ~LoopbackRadio();

    quint16 controlPort() const { return sockets_[0]->localPort(); }
    /// Sends every CI-V message it takes straight back, for round-trip measurements.
    void setEchoesCIV(bool echoes) { echoesCIV_ = echoes; }
    ScriptedRadio &radio() { return *radio_; }
    /// Every datagram received, in the order the kernel received them across the three streams.
    std::vector<Arrival> arrivalsInOrder() const;
    /// The client's address and port on `stream`, once it has sent something there.
    std::optional<std::pair<QHostAddress, quint16>> client(NetworkStream stream) const;

private:
    void read(NetworkStream stream);
    void rearm();

    Clock &clock_;
    std::array<std::unique_ptr<QUdpSocket>, 3> sockets_;
    std::array<std::optional<std::pair<QHostAddress, quint16>>, 3> clients_;
    std::unique_ptr<ScriptedRadio> radio_;
    std::unique_ptr<Timer> timer_;
    std::vector<Arrival> arrivals_;
    bool echoesCIV_ = false;
    std::size_t echoed_ = 0;
};

} // namespace orvane::testing
