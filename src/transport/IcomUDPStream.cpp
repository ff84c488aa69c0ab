#include "IcomUDPStream.h"

#include "protocol/WireOrder.h"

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

bool IcomUDPStream::isFromRadio(ByteView datagram) const {
    if (wire::readLE32(datagram, 12) != myId_)
        return false;
    // Until the radio has named its id, its answer to our are-you-there is all we wait for.
    if (stage_ == Stage::idle || stage_ == Stage::areYouThere)
        return true;
    return std::equal(remoteId_.begin(), remoteId_.end(), datagram.begin() + 8);
}

void IcomUDPStream::receive(ByteView datagram, MonotonicTime now) {
    if (stage_ == Stage::closed || datagram.empty())
        return;
    // A packet that is not the radio's on this stream (another session's, a forged one, junk)
    // must not end the stream, move its order or stand for the radio being there.
    if (datagram.size() < streamHeaderSize || !isFromRadio(datagram)) {
        ++rejected_;
        return;
    }
    lastHeard_ = now;
    if (datagram.size() == streamHeaderSize) {
        receiveHeaderOnly(datagram, now);
        return;
    }
    const std::uint16_t type = streamPacketType(datagram);
    if (type == typeOf(StreamPacketType::ping) && datagram.size() == pingPacketSize) {
        // Byte 16 set marks the radio's reply to one of our pings.
        if (datagram[16] == 0)
            sendUntracked(makePingReply(datagram, address()));
        else
            pingAnswered(datagram, now);
        return;
    }
    if (type == typeOf(StreamPacketType::retransmit)) {
        // Whole 2-byte numbers only: an odd trailing byte is not half a request.
        const std::size_t whole = (datagram.size() - streamHeaderSize) / 2 * 2;
        answerRequest(datagram.subspan(streamHeaderSize, whole));
        return;
    }
    if (type == typeOf(StreamPacketType::data)) {
        receiveTracked(datagram, now);
        return;
    }
    if (callbacks_.onPacket)
        callbacks_.onPacket(datagram);
}

void IcomUDPStream::receiveTracked(ByteView datagram, MonotonicTime now) {
    const bool idle = datagram.size() == streamHeaderSize;
    if (ordering_ == Ordering::asArrived) {
        if (!idle)
            deliver(datagram);
        return;
    }
    const auto outcome = order_.accept(
        wire::readLE16(datagram, 6), datagram, idle, [this](ByteView packet) { deliver(packet); },
        now);
    if (stage_ == Stage::closed)
        return;
    if (!order_.hasGaps()) {
        requestTimer_.cancel();
        return;
    }
    // A new gap is asked for at once unless a request is already due soon.
    if (outcome.opensGap && !requestTimer_.isActive())
        requestMissing(now);
}

void IcomUDPStream::deliver(ByteView packet) {
    if (stage_ != Stage::closed && callbacks_.onPacket)
        callbacks_.onPacket(packet);
}

void IcomUDPStream::requestMissing(MonotonicTime now) {
    const auto missing = order_.takeRequest([this](ByteView packet) { deliver(packet); });
    if (stage_ == Stage::closed)
        return;
    if (missing.empty()) {
        if (order_.hasGaps())
            requestTimer_.startOnce(now + requestInterval());
        else
            requestTimer_.cancel();
        return;
    }
    if (missing.size() == 1) {
        sendControl(StreamPacketType::retransmit, missing.front());
    } else {
        const std::size_t count = std::min(missing.size(), requestCapacity);
        Bytes request = makeStreamPacket(streamHeaderSize + 2 * count, StreamPacketType::retransmit,
                                         0, address());
        for (std::size_t i = 0; i < count; ++i)
            wire::writeLE16(request, streamHeaderSize + 2 * i, missing[i]);
        transmit(request);
    }
    ++retransmitRequestsSent_;
    requestTimer_.startOnce(now + requestInterval());
}

std::optional<MonotonicTime> IcomUDPStream::holdDeadline() const {
    if (stage_ == Stage::closed)
        return std::nullopt;
    const auto since = order_.oldestHeldSince();
    if (!since)
        return std::nullopt;
    return *since + holdLimit();
}

void IcomUDPStream::releaseHeld(MonotonicTime now) {
    order_.giveUpHeld(now - holdLimit(), [this](ByteView packet) { deliver(packet); });
    if (stage_ != Stage::closed && order_.hasGaps() && !requestTimer_.isActive())
        requestTimer_.startOnce(now + requestInterval());
}

std::optional<Duration> IcomUDPStream::linkRoundTrip() const {
    const std::size_t kept = std::min(roundTripCount_, roundTripCapacity);
    if (kept == 0)
        return handshakeRoundTrip_;
    Duration longest = Duration::zero();
    for (std::size_t i = 0; i < std::min(kept, roundTripsConsidered); ++i)
        longest =
            std::max(longest, roundTrips_[(roundTripCount_ - 1 - i) % roundTripCapacity].time);
    return longest;
}

Duration IcomUDPStream::requestInterval() const {
    const auto trip = linkRoundTrip();
    if (!trip)
        return retransmitRequestInterval;
    return std::min<Duration>(retransmitRequestInterval, *trip + requestMargin);
}

Duration IcomUDPStream::holdLimit() const {
    const auto trip = linkRoundTrip();
    if (!trip)
        return longestHold;
    return std::min<Duration>(longestHold, 2 * *trip + holdMargin);
}

void IcomUDPStream::receiveHeaderOnly(ByteView datagram, MonotonicTime now) {
    switch (streamPacketType(datagram)) {
    case typeOf(StreamPacketType::retransmit):
        answerRequest(datagram.subspan(6, 2));
        break;
    case typeOf(StreamPacketType::data):
        if (stage_ == Stage::ready)
            receiveTracked(datagram, now);
        break;
    case typeOf(StreamPacketType::iAmHere):
        // The radio names its id once: a later I-am-here (the answer to a resent are-you-there)
        // can only repeat it, and no other sender may change it.
        if (stage_ == Stage::areYouThere) {
            std::copy(datagram.begin() + 8, datagram.begin() + 12, remoteId_.begin());
            // The handshake timer keeps its phase; only the resend count starts over.
            stage_ = Stage::areYouReady;
            handshakeAttempts_ = 0;
            areYouReadySentAt_ = now;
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
    // A first round trip before any ping's, unless a resend makes the answer's request unclear.
    if (areYouReadySentAt_ && handshakeAttempts_ == 0)
        handshakeRoundTrip_ = now - *areYouReadySentAt_;
    areYouReadySentAt_.reset();
    stage_ = Stage::ready;
    handshakeTimer_.cancel();
    pingTimer_.startRepeating(now + pingInterval, pingInterval);
    idleTimer_.startRepeating(now + idleInterval, idleInterval);
    auto handler = std::exchange(callbacks_.ready, nullptr);
    if (handler)
        handler(std::nullopt);
}

void IcomUDPStream::answerRequest(ByteView numbers) {
    std::size_t answers = 0;
    for (std::size_t at = 0; at + 1 < numbers.size(); at += 2) {
        if (stage_ == Stage::closed || answers >= historyCapacity)
            break;
        const std::uint16_t sequence = wire::readLE16(numbers, at);
        std::uint64_t &word = answered_[sequence / 64];
        const std::uint64_t bit = std::uint64_t{1} << (sequence % 64);
        if ((word & bit) != 0)
            continue;
        if (retransmit(sequence)) {
            word |= bit;
            answeredList_.push_back(sequence);
            ++answers;
        }
    }
    for (const auto sequence : answeredList_)
        answered_[sequence / 64] = 0;
    answeredList_.clear();
}

bool IcomUDPStream::retransmit(std::uint16_t sequence) {
    if (const auto kept = historyEntry(sequence)) {
        sendUntracked(*kept);
        return true;
    }
    // A number we never sent is not ours to fill: an idle packet for it would move the radio's
    // order past the packets we really send.
    if (!wasSent(sequence))
        return false;
    // An idle packet in the lost one's place, so that the radio stops asking for it.
    sendControl(StreamPacketType::data, sequence);
    return true;
}

bool IcomUDPStream::wasSent(std::uint16_t sequence) const {
    // Counted back from the last number sent; half the number space is as far back as a
    // 16-bit number can tell.
    const auto back = static_cast<std::uint16_t>(sendSeq_ - 1 - sequence);
    return back < std::min<std::uint64_t>(trackedSent_, 0x8000);
}

void IcomUDPStream::sendTracked(Bytes packet, MonotonicTime now) {
    if (packet.size() < streamHeaderSize)
        return;
    const std::uint16_t sequence = sendSeq_;
    setStreamSequence(packet, sequence);
    HistorySlot &slot = history_[sequence % historyCapacity];
    slot.used = true;
    slot.sequence = sequence;
    slot.packet = std::move(packet);
    ++sendSeq_;
    ++trackedSent_;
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
        requestTimer_.cancel();
        if (oldStage == Stage::ready) {
            // The goodbye goes out before the stage closes, since a closed stream sends nothing.
            // Its sequence is the next number, neither advanced nor kept.
            const Bytes goodbye = makeStreamPacket(streamHeaderSize, StreamPacketType::disconnect,
                                                   sendSeq_, address());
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
    pings_[pingSeq_ % pingSlots] = {true, pingSeq_, now};
    ++pingSeq_;
}

void IcomUDPStream::pingAnswered(ByteView reply, MonotonicTime now) {
    const std::uint16_t sequence = wire::readLE16(reply, 6);
    PendingPing &ping = pings_[sequence % pingSlots];
    if (!ping.waiting || ping.sequence != sequence)
        return;
    ping.waiting = false;
    roundTrips_[roundTripCount_ % roundTripCapacity] = {now, now - ping.sentAt};
    ++roundTripCount_;
}

std::vector<IcomUDPStream::RoundTrip> IcomUDPStream::roundTrips() const {
    const std::size_t kept = std::min(roundTripCount_, roundTripCapacity);
    std::vector<RoundTrip> result;
    result.reserve(kept);
    for (std::size_t i = roundTripCount_ - kept; i < roundTripCount_; ++i)
        result.push_back(roundTrips_[i % roundTripCapacity]);
    return result;
}

void IcomUDPStream::idleTick(MonotonicTime now) {
    // A tracked packet sent 40 ms after one tick makes the next tick see 60 ms and stay quiet; the
    // tick after that sees 160 ms and sends.
    if (now - lastTrackedSend_ >= idleInterval)
        sendTracked(makeStreamPacket(streamHeaderSize, StreamPacketType::data, 0, address()), now);
}

void IcomUDPStream::onTimer(MonotonicTime now) {
    // Each pass fires the earliest due timer; a fired timer moves past `now`, so every timer
    // fires at most once. Ties go handshake, ping, idle, retransmit request.
    while (stage_ != Stage::closed) {
        Deadline *due = nullptr;
        for (Deadline *timer : {&handshakeTimer_, &pingTimer_, &idleTimer_, &requestTimer_}) {
            if (timer->isDue(now) && (due == nullptr || *timer->at() < *due->at()))
                due = timer;
        }
        if (due == nullptr) {
            // Held data is let go last, after a request that may still fill its gap.
            if (const auto hold = holdDeadline(); hold && *hold <= now) {
                releaseHeld(now);
                continue;
            }
            return;
        }
        due->fire(now);
        if (due == &handshakeTimer_)
            handshakeTick();
        else if (due == &pingTimer_)
            pingTick(now);
        else if (due == &idleTimer_)
            idleTick(now);
        else
            requestMissing(now);
    }
}

std::optional<MonotonicTime> IcomUDPStream::nextDeadline() const {
    return earliest(earliest(earliest(handshakeTimer_.at(), requestTimer_.at()),
                             earliest(pingTimer_.at(), idleTimer_.at())),
                    holdDeadline());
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
