/*
 * Plays a scripted radio behind three loopback UDP sockets, so that a client can reach it with
 * real datagrams. What a socket receives is logged with its arrival time, its sender becomes that
 * stream's client, and the script then handles it. What the script sends comes back through a
 * callback and goes to the last sender on that stream. One timer follows the script's next
 * deadline and is set again after each read and each expiry.
 */
#include "LoopbackRadio.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>

namespace orvane::testing {

LoopbackRadio::LoopbackRadio(RadioScript script, Clock &clock)
    : clock_(clock) {
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        sockets_[i] = std::make_unique<QUdpSocket>();
        sockets_[i]->bind(QHostAddress::LocalHost, 0);
        const auto stream = static_cast<NetworkStream>(i);
        QObject::connect(sockets_[i].get(), &QUdpSocket::readyRead,
                         [this, stream] { read(stream); });
    }
    // Binding to port 0 let the system choose, so the ports are known only now. They must be in
    // the script before it is moved into the radio below.
    script.civPortField = sockets_[1]->localPort();
    script.audioPortField = sockets_[2]->localPort();
    radio_ = std::make_unique<ScriptedRadio>(
        std::move(script), [this](NetworkStream stream, Bytes datagram) {
            const auto &client = clients_[static_cast<std::size_t>(stream)];
            // Until a stream has received something there is no address to answer, and the
            // datagram is dropped.
            if (client)
                sockets_[static_cast<std::size_t>(stream)]->writeDatagram(
                    reinterpret_cast<const char *>(datagram.data()),
                    static_cast<qint64>(datagram.size()), client->first, client->second);
        });
    timer_ = clock_.makeTimer([this] {
        radio_->onTimer(clock_.now());
        rearm();
    });
}

LoopbackRadio::~LoopbackRadio() = default;

std::vector<LoopbackRadio::Arrival> LoopbackRadio::arrivalsInOrder() const {
    auto sorted = arrivals_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Arrival &a, const Arrival &b) {
        return a.kernelNanoseconds < b.kernelNanoseconds;
    });
    return sorted;
}

std::optional<std::pair<QHostAddress, quint16>> LoopbackRadio::client(NetworkStream stream) const {
    return clients_[static_cast<std::size_t>(stream)];
}

void LoopbackRadio::read(NetworkStream stream) {
    auto &socket = *sockets_[static_cast<std::size_t>(stream)];
    while (socket.hasPendingDatagrams()) {
        // A pending size of -1 would turn into a huge unsigned length, hence the floor of 0.
        Bytes datagram(static_cast<std::size_t>(std::max<qint64>(socket.pendingDatagramSize(), 0)));
        QHostAddress sender;
        quint16 port = 0;
        const qint64 n = socket.readDatagram(reinterpret_cast<char *>(datagram.data()),
                                             static_cast<qint64>(datagram.size()), &sender, &port);
        if (n < 0)
            break;
        datagram.resize(static_cast<std::size_t>(n));
        // The kernel's receive time of this datagram orders arrivals across the three sockets,
        // which the event loop may serve in any order.
        timespec stamp{};
        ioctl(static_cast<int>(socket.socketDescriptor()), SIOCGSTAMPNS, &stamp);
        arrivals_.push_back({stream, datagram, stamp.tv_sec * 1'000'000'000LL + stamp.tv_nsec});
        // Set before receive(), whose answers may need this address at once.
        clients_[static_cast<std::size_t>(stream)] = {sender, port};
        radio_->receive(stream, datagram, clock_.now());
        // echoed_ advances only while echoing, so turning the echo on late also returns the
        // earlier messages.
        while (echoesCIV_ && echoed_ < radio_->civMessages().size())
            radio_->sendCIV(radio_->civMessages()[echoed_++]);
    }
    rearm();
}

void LoopbackRadio::rearm() {
    if (const auto deadline = radio_->nextDeadline())
        timer_->start(*deadline);
    else
        timer_->cancel();
}

} // namespace orvane::testing
