/*
 * Runs the radio's side of one client stream as a state machine that takes datagrams and the time
 * and queues its answers in outgoing_. Tracked packets pass through window_, which orders them and
 * reveals gaps, while the client's requests for lost packets are served from history_. advance()
 * does the timed work due at nextDeadline(), and takeOutgoing() empties the queue. Pings and idle
 * packets start once the client's ready packet ends the handshake; after closing, nothing more is
 * queued.
 */
#include "RadioStream.h"

#include "protocol/WireOrder.h"

#include <algorithm>
#include <utility>

namespace orvane::station {

RadioStream::RadioStream(std::uint32_t radioId, StreamId clientId, MonotonicTime now,
                         StreamCounters &counters)
    : radioId_(radioId)
    , clientId_(clientId)
    , counters_(counters)
    , startTime_(now)
    , lastTrackedSend_(now)
    , nextPing_(now) {}

RadioStream::Received RadioStream::receive(ByteView datagram, MonotonicTime now) {
    Received received;
    const auto header = readStreamHeader(datagram);
    if (!header || stage_ == Stage::closed)
        return received;
    // Size is tested before type because a bare header changes the meaning: type data is then an
    // idle packet, and type retransmit carries its one number in the sequence field instead of a
    // list.
    if (datagram.size() == streamHeaderSize) {
        handleHeaderOnly(*header, now, received);
        return received;
    }
    switch (header->type) {
    case packetType::ping:
        // Byte 16 is 0 in a ping and 1 in a reply; answering replies as well would let the two
        // sides echo each other endlessly.
        if (datagram.size() == pingPacketSize && datagram[16] == 0)
            answerPing(datagram);
        break; // a reply to our own ping needs nothing
    case packetType::retransmit:
        // Two-byte numbers from offset 16; a trailing odd byte is not a number.
        for (std::size_t at = streamHeaderSize; at + 1 < datagram.size(); at += 2)
            retransmit(wire::readLE16(datagram, at));
        break;
    case packetType::data:
        acceptTracked(header->sequence, Bytes(datagram.begin(), datagram.end()), now, received);
        break;
    default:
        break;
    }
    return received;
}

void RadioStream::handleHeaderOnly(const StreamHeader &header, MonotonicTime now,
                                   Received &received) {
    switch (header.type) {
    case packetType::data: // idle packet: keeps its place in the order, delivers nothing
        acceptTracked(header.sequence, {}, now, received);
        break;
    case packetType::retransmit:
        retransmit(header.sequence);
        break;
    case packetType::areYouThere:
        // Answered in every stage: the client asks again until an answer gets through.
        send(makeStreamPacket(streamHeaderSize, packetType::iAmHere, 0, radioId_, clientId_));
        break;
    case packetType::ready:
        send(makeStreamPacket(streamHeaderSize, packetType::ready, 1, radioId_, clientId_));
        // A repeated ready packet is answered again but must not restart the timers. Both count
        // from here, so time spent in the handshake does not make an idle packet due at once.
        if (stage_ == Stage::handshake) {
            stage_ = Stage::ready;
            lastTrackedSend_ = now;
            nextPing_ = now + pingInterval;
        }
        break;
    case packetType::disconnect:
        stage_ = Stage::closed;
        nextRequest_.reset();
        received.goodbye = true;
        break;
    default:
        break;
    }
}

void RadioStream::acceptTracked(std::uint16_t sequence, Bytes packet, MonotonicTime now,
                                Received &received) {
    // Numbers are only ticked off in this mode, so packets pass on in arrival order and no gap is
    // noticed. An idle packet uses up its number too.
    if (!asksForLost_) {
        taken_.resize(65536);
        if (!taken_[sequence] && !packet.empty())
            received.packets.push_back(std::move(packet));
        taken_[sequence] = true;
        return;
    }
    const auto outcome = window_.accept(sequence, std::move(packet), received.packets);
    if (outcome.heals)
        ++counters_.gapsHealed;
    // A new gap asks at once for all missing numbers; a packet that opens none leaves the timer
    // alone, so arrivals behind a gap do not trigger extra requests.
    if (!window_.hasGaps())
        nextRequest_.reset();
    else if (outcome.opensGap)
        requestMissing(now);
}

void RadioStream::requestMissing(MonotonicTime now) {
    const auto missing = window_.missing();
    if (missing.empty()) {
        nextRequest_.reset();
        return;
    }
    // One missing number travels in the header's sequence field, several as a list behind the
    // header: 5 and 7 missing make a 20-byte packet with sequence 0.
    if (missing.size() == 1) {
        send(makeStreamPacket(streamHeaderSize, packetType::retransmit, missing.front(), radioId_,
                              clientId_));
    } else {
        auto request = makeStreamPacket(streamHeaderSize + 2 * missing.size(),
                                        packetType::retransmit, 0, radioId_, clientId_);
        for (std::size_t i = 0; i < missing.size(); ++i)
            wire::writeLE16(request, streamHeaderSize + 2 * i, missing[i]);
        send(std::move(request));
    }
    ++counters_.retransmitRequestsSent;
    nextRequest_ = now + retransmitRequestInterval;
}

void RadioStream::retransmit(std::uint16_t sequence) {
    // Slots are reused every 256 numbers, so the stored number must match too: once 300 is sent it
    // occupies slot 44, and a request for 44 gets an idle packet.
    const auto &kept = history_[sequence % historySize];
    if (kept && kept->first == sequence && resendsGarbage_ &&
        kept->second.size() == streamHeaderSize) {
        // Sixteen bytes that no header reads as ours: neither the length nor the ids fit.
        Bytes junk(streamHeaderSize);
        for (std::size_t i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 37) ^ sequence);
        send(std::move(junk));
    } else if (kept && kept->first == sequence)
        send(kept->second);
    else // an idle packet in its place, so that the client stops asking
        send(makeStreamPacket(streamHeaderSize, packetType::data, sequence, radioId_, clientId_));
}

void RadioStream::answerPing(ByteView ping) {
    // Starting from a copy returns the ping's sequence and its bytes 17 to 20 unchanged.
    Bytes reply(ping.begin(), ping.end());
    wire::writeLE32(reply, 8, radioId_);
    std::copy(clientId_.begin(), clientId_.end(), reply.begin() + 12);
    reply[16] = 1;
    send(std::move(reply));
}

void RadioStream::sendPing(MonotonicTime now) {
    auto ping = makeStreamPacket(pingPacketSize, packetType::ping, pingSeq_++, radioId_, clientId_);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - startTime_);
    wire::writeLE32(ping, 17, static_cast<std::uint32_t>(elapsed.count()));
    send(std::move(ping));
}

Bytes RadioStream::sendTracked(Bytes packet, MonotonicTime now) {
    if (stage_ == Stage::closed)
        return packet;
    if (packet.size() < streamHeaderSize)
        packet.resize(streamHeaderSize, 0);
    // The type at offset 4 is left as the caller set it; the other header fields are overwritten.
    wire::writeLE32(packet, 0, static_cast<std::uint32_t>(packet.size()));
    wire::writeLE16(packet, 6, sendSeq_);
    wire::writeLE32(packet, 8, radioId_);
    std::copy(clientId_.begin(), clientId_.end(), packet.begin() + 12);
    // Stored after the header is complete, so a resend repeats the same bytes under the same
    // number.
    history_[sendSeq_ % historySize] = std::make_pair(sendSeq_, packet);
    ++sendSeq_;
    lastTrackedSend_ = now;
    send(packet);
    return packet;
}

void RadioStream::sendUntracked(Bytes packet) {
    send(std::move(packet));
}

void RadioStream::close() {
    if (stage_ == Stage::closed)
        return;
    // Queued before the stage changes, because send() drops everything once the stream is closed.
    send(makeStreamPacket(streamHeaderSize, packetType::disconnect, sendSeq_, radioId_, clientId_));
    stage_ = Stage::closed;
    nextRequest_.reset();
}

void RadioStream::advance(MonotonicTime now) {
    if (stage_ == Stage::closed)
        return;
    if (nextRequest_ && *nextRequest_ <= now)
        requestMissing(now);
    if (stage_ != Stage::ready)
        return;
    if (nextPing_ <= now) {
        sendPing(now);
        // A late tick does not send a burst; the rhythm restarts from now.
        nextPing_ += pingInterval;
        // With a ping due at 1000 ms, a tick at 1030 sets the next to 1500, while a tick at 1700
        // finds 1500 already past and sets 2200.
        if (nextPing_ <= now)
            nextPing_ = now + pingInterval;
    }
    // Any tracked packet postpones this one. The sequence 0 given here is replaced by
    // sendTracked().
    if (lastTrackedSend_ + idleAfter <= now)
        sendTracked(makeStreamPacket(streamHeaderSize, packetType::data, 0, radioId_, clientId_),
                    now);
}

std::optional<MonotonicTime> RadioStream::nextDeadline() const {
    if (stage_ == Stage::closed)
        return std::nullopt;
    std::optional<MonotonicTime> next = nextRequest_;
    if (stage_ == Stage::ready) {
        for (const auto at : {nextPing_, lastTrackedSend_ + idleAfter})
            next = next ? std::min(*next, at) : at;
    }
    return next;
}

std::vector<Bytes> RadioStream::takeOutgoing() {
    return std::exchange(outgoing_, {});
}

void RadioStream::send(Bytes packet) {
    if (stage_ != Stage::closed)
        outgoing_.push_back(std::move(packet));
}

} // namespace orvane::station
