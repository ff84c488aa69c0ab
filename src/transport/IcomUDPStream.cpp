/*
 * Carries one UDP stream through a one-way run of stages, from idle through two handshake steps to
 * ready and then closed. Received datagrams and timer ticks both drive it. Tracked packets are
 * numbered and stored on the way out, and the same store answers the radio's requests for lost
 * ones. Failures go through fail, which closes the stream before it reports. Callbacks may call
 * back in, so the loops look at the stage again before each further step.
 */
#include "IcomUDPStream.h"

#include "WireOrder.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

constexpr std::uint16_t typeOf(StreamPacketType type) {
    return static_cast<std::uint16_t>(type);
}

} // namespace

IcomUDPStream::IcomUDPStream(std::uint32_t myId, MonotonicTime now, Callbacks callbacks)
    : myId_(myId)
    , startTime_(now)
    , callbacks_(std::move(callbacks))
    , lastTrackedSend_(now) {}

void IcomUDPStream::socketReady(MonotonicTime now) {
    if (stage_ != Stage::idle)
        return;
    // Stage and timer are set before the send, because the transmit callback may call back into
    // the stream.
    stage_ = Stage::areYouThere;
    handshakeTimer_.startRepeating(now + handshakeInterval, handshakeInterval);
    sendControl(StreamPacketType::areYouThere, 0);
}

void IcomUDPStream::socketWaiting(bool localNetworkDenied) {
    if (!localNetworkDenied || stage_ == Stage::closed)
        return;
    isLocalNetworkBlocked_ = true;
    if (callbacks_.onLocalNetworkBlocked)
        callbacks_.onLocalNetworkBlocked();
}

void IcomUDPStream::socketFailed(std::string_view description, MonotonicTime /*now*/) {
    fail(TransportError::connectionFailed(std::string(description)));
}

void IcomUDPStream::receive(ByteView datagram, MonotonicTime now) {
    if (stage_ == Stage::closed || datagram.size() < streamHeaderSize)
        return;
    if (datagram.size() == streamHeaderSize) {
        receiveHeaderOnly(datagram, now);
        return;
    }
    const std::uint16_t type = streamPacketType(datagram);
    if (type == typeOf(StreamPacketType::ping) && datagram.size() == pingPacketSize) {
        // Byte 16 set marks the radio's reply to one of our pings: nothing to do.
        if (datagram[16] == 0)
            sendUntracked(makePingReply(datagram, address()));
        return;
    }
    // The numbers follow the 16-byte header: a 21-byte datagram yields those at offsets 16 and 18.
    // The stage is checked on each pass because a resend runs a callback that may close the
    // stream.
    if (type == typeOf(StreamPacketType::retransmit)) {
        // Whole 2-byte numbers only: an odd trailing byte is not half a request.
        for (std::size_t offset = streamHeaderSize;
             offset + 1 < datagram.size() && stage_ != Stage::closed; offset += 2)
            retransmit(wire::readLE16(datagram, offset));
        return;
    }
    if (callbacks_.onPacket)
        callbacks_.onPacket(datagram);
}

void IcomUDPStream::receiveHeaderOnly(ByteView datagram, MonotonicTime now) {
    switch (streamPacketType(datagram)) {
    case typeOf(StreamPacketType::retransmit):
        retransmit(wire::readLE16(datagram, 6));
        break;
    case typeOf(StreamPacketType::iAmHere):
        // Must come before the reply below, which carries this id through address(). A repeated
        // answer stores the id again but does not restart the handshake.
        std::copy(datagram.begin() + 8, datagram.begin() + 12, remoteId_.begin());
        if (stage_ == Stage::areYouThere) {
            // The handshake timer keeps its phase; only the resend count starts over.
            stage_ = Stage::areYouReady;
            handshakeAttempts_ = 0;
            sendControl(StreamPacketType::areYouReady, 1);
        }
        break;
    case typeOf(StreamPacketType::disconnect):
        fail(TransportError::disconnectedByRadio());
        break;
    case typeOf(StreamPacketType::areYouReady):
        if (stage_ == Stage::areYouReady)
            enterReady(now);
        break;
    default:
        break;
    }
}

void IcomUDPStream::enterReady(MonotonicTime now) {
    stage_ = Stage::ready;
    handshakeTimer_.cancel();
    pingTimer_.startRepeating(now + pingInterval, pingInterval);
    idleTimer_.startRepeating(now + idleInterval, idleInterval);
    // Emptying the callback makes it run once and tells fail that the handshake is over. It is
    // called last, when the stage and timers are already set.
    auto handler = std::exchange(callbacks_.ready, nullptr);
    if (handler)
        handler(std::nullopt);
}

void IcomUDPStream::retransmit(std::uint16_t sequence) {
    // The copy goes out with its old number and does not count as a tracked send, so it does not
    // hold back the next idle packet.
    if (const auto kept = historyEntry(sequence)) {
        sendUntracked(*kept);
        return;
    }
    // An idle packet in the lost one's place, so that the radio stops asking for it.
    sendControl(StreamPacketType::data, sequence);
}

void IcomUDPStream::sendTracked(Bytes packet, MonotonicTime now) {
    if (packet.size() < streamHeaderSize)
        return;
    const std::uint16_t sequence = sendSeq_;
    setStreamSequence(packet, sequence);
    // The number wraps from 65535 to 0, and as 65536 is a multiple of 256 the slots stay in step:
    // 65535 uses slot 255 and 0 uses slot 0.
    HistorySlot &slot = history_[sequence % historyCapacity];
    slot.used = true;
    slot.sequence = sequence;
    slot.packet = std::move(packet);
    ++sendSeq_;
    lastTrackedSend_ = now;
    transmit(slot.packet);
}

void IcomUDPStream::sendUntracked(ByteView packet) {
    transmit(packet);
}

void IcomUDPStream::transmit(ByteView datagram) {
    if (stage_ != Stage::closed && callbacks_.transmit)
        callbacks_.transmit(datagram);
}

void IcomUDPStream::sendControl(StreamPacketType type, std::uint16_t sequence) {
    transmit(makeStreamPacket(streamHeaderSize, type, sequence, address()));
}

void IcomUDPStream::close(const std::function<void()> &completion) {
    if (stage_ != Stage::closed) {
        const Stage oldStage = stage_;
        handshakeTimer_.cancel();
        pingTimer_.cancel();
        idleTimer_.cancel();
        if (oldStage == Stage::ready) {
            // The goodbye goes out before the stage closes, since a closed stream sends nothing.
            // Its sequence is the next number, neither advanced nor kept.
            const Bytes goodbye = makeStreamPacket(streamHeaderSize, StreamPacketType::disconnect,
                                                   sendSeq_, address());
            // From here transmit() would drop the goodbye, so the callback is called directly.
            // With the stage already closed, a nested close runs only its own completion and the
            // socket is released once.
            stage_ = Stage::closed;
            if (callbacks_.transmit)
                callbacks_.transmit(goodbye);
        } else {
            stage_ = Stage::closed;
        }
        if (callbacks_.releaseSocket)
            callbacks_.releaseSocket();
    }
    if (completion)
        completion();
}

void IcomUDPStream::fail(const TransportError &error) {
    if (stage_ == Stage::closed)
        return;
    // Taken before close, whose callbacks may run other code. A handler still present means the
    // handshake never finished, so the error goes there instead of to onDisconnect.
    auto handler = std::exchange(callbacks_.ready, nullptr);
    close();
    if (handler)
        handler(error);
    else if (callbacks_.onDisconnect)
        callbacks_.onDisconnect(error);
}

void IcomUDPStream::handshakeTick() {
    ++handshakeAttempts_;
    // With ten resends, ticks 1 to 10 send again and tick 11 gives up, 5.5 seconds after the start
    // if the radio stays silent.
    if (handshakeAttempts_ > handshakeResends) {
        fail(TransportError::timeout("waiting for the radio to answer"));
        return;
    }
    if (stage_ == Stage::areYouReady)
        sendControl(StreamPacketType::areYouReady, 1);
    else if (stage_ == Stage::areYouThere)
        sendControl(StreamPacketType::areYouThere, 0);
}

void IcomUDPStream::pingTick(MonotonicTime now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - startTime_);
    // The stamp wraps after 49 days, as a 32-bit count of milliseconds does.
    const auto stamp = static_cast<std::uint32_t>(elapsed.count());
    transmit(makePingRequest(pingSeq_, stamp, address()));
    // Pings have their own count, so they leave no gaps in the tracked numbers.
    ++pingSeq_;
}

void IcomUDPStream::idleTick(MonotonicTime now) {
    // A tracked packet sent 40 ms after one tick makes the next tick see 60 ms and stay quiet; the
    // tick after that sees 160 ms and sends.
    if (now - lastTrackedSend_ >= idleInterval)
        sendTracked(makeStreamPacket(streamHeaderSize, StreamPacketType::data, 0, address()), now);
}

void IcomUDPStream::onTimer(MonotonicTime now) {
    // Each pass fires the earliest due timer; a fired timer moves past `now`, so every timer
    // fires at most once. Ties go handshake, ping, idle.
    while (stage_ != Stage::closed) {
        Deadline *due = nullptr;
        for (Deadline *timer : {&handshakeTimer_, &pingTimer_, &idleTimer_}) {
            if (timer->isDue(now) && (due == nullptr || *timer->at() < *due->at()))
                due = timer;
        }
        if (due == nullptr)
            return;
        // Moved on before its tick runs, so that a tick that closes the stream can cancel the
        // timer for good.
        due->fire(now);
        if (due == &handshakeTimer_)
            handshakeTick();
        else if (due == &pingTimer_)
            pingTick(now);
        else
            idleTick(now);
    }
}

std::optional<MonotonicTime> IcomUDPStream::nextDeadline() const {
    return earliest(handshakeTimer_.at(), earliest(pingTimer_.at(), idleTimer_.at()));
}

std::size_t IcomUDPStream::historySize() const {
    return static_cast<std::size_t>(
        std::count_if(history_.begin(), history_.end(), [](const auto &s) { return s.used; }));
}

std::optional<ByteView> IcomUDPStream::historyEntry(std::uint16_t sequence) const {
    const HistorySlot &slot = history_[sequence % historyCapacity];
    // Numbers 300 and 44 share slot 44, so once 300 is stored a request for 44 must find nothing
    // rather than the wrong packet.
    if (!slot.used || slot.sequence != sequence)
        return std::nullopt;
    return ByteView(slot.packet);
}

} // namespace orvane
