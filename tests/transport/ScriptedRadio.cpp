/*
 * Plays the radio's end of the control, CI-V and audio streams without sockets or a clock of its
 * own: datagrams and the time come in through receive() and onTimer(), and packets leave through
 * the transmit callback. receive() answers handshakes and pings directly and hands numbered
 * packets to track(), which restores their order before take() records them. Control packets go on
 * to takeControl(), where `step_` admits login, token acknowledgement and connection info in that
 * order. The owner has to call onTimer() when nextDeadline() comes, or answers and gap requests
 * are not repeated.
 */
#include "ScriptedRadio.h"

#include <algorithm>

namespace orvane::testing {

namespace {

// Wire numbers written by hand here, so that the radio does not lean on the code under test.
void putLE(Bytes &packet, std::size_t offset, std::uint32_t value, int width) {
    // Lowest byte first: 0x1234 with width 2 is stored as 34 12.
    for (int i = 0; i < width; ++i)
        packet[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putBE(Bytes &packet, std::size_t offset, std::uint32_t value, int width) {
    // Highest byte first: 0x1234 with width 2 is shifted by 8 and then by 0, and stored as 12 34.
    for (int i = 0; i < width; ++i)
        packet[offset + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

std::uint16_t getLE16(ByteView packet, std::size_t offset) {
    // Does not check the length; receive() drops datagrams shorter than 16 bytes before the header
    // is read.
    return static_cast<std::uint16_t>(packet[offset] | (packet[offset + 1] << 8));
}

Bytes radioPacket(std::size_t size) {
    Bytes packet(size, 0);
    // The packet's length opens the header. The type stays 0 unless the caller sets it, and
    // sendPacket() numbers packets of that type.
    putLE(packet, 0, static_cast<std::uint32_t>(size), 4);
    return packet;
}

// The signed distance of `sequence` ahead of `from`, in 16-bit serial arithmetic.
int ahead(std::uint16_t sequence, std::uint16_t from) {
    // The cast to a signed value keeps the order across the wrap: 2 is 3 ahead of 65535, and 65535
    // is -3 ahead of 2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - from));
}

// Limits a request to 16 + 2 * 200 = 416 bytes; numbers beyond that wait for a later request.
constexpr std::size_t maxRequestedPerPacket = 200;

} // namespace

// Like the other builders here, it leaves the ids and the sequence number zero, because
// sendPacket() fills them in.
Bytes radioLoginReply(const SessionToken &token, bool accepted) {
    Bytes packet = radioPacket(96);
    std::copy(token.begin(), token.end(), packet.begin() + 28);
    putBE(packet, 48, accepted ? 0 : 0xFEFFFFFF, 4);
    return packet;
}

Bytes radioCapabilities(const RadioIdentity &identity, int records) {
    // Two records make 66 + 204 = 270 bytes, with the second starting at offset 168.
    Bytes packet = radioPacket(66 + 102 * static_cast<std::size_t>(records));
    for (int record = 0; record < records; ++record) {
        const auto at = 66 + 102 * static_cast<std::size_t>(record);
        std::copy(identity.guid.begin(), identity.guid.end(), packet.begin() + at);
        std::copy(identity.name.begin(), identity.name.end(), packet.begin() + at + 16);
        // Later records describe other radios: make them differ from the first.
        if (record > 0) {
            packet[at] ^= 0xFF;
            packet[at + 16] ^= 0xFF;
        }
    }
    return packet;
}

Bytes radioConnectionInfo(const RadioIdentity &identity) {
    Bytes packet = radioPacket(144);
    std::copy(identity.guid.begin(), identity.guid.end(), packet.begin() + 32);
    std::copy(identity.name.begin(), identity.name.end(), packet.begin() + 64);
    return packet;
}

Bytes radioStatus(bool busy, bool closed, std::uint16_t civPort, std::uint16_t audioPort) {
    Bytes packet = radioPacket(80);
    if (busy)
        putBE(packet, 48, 0xFFFFFFFF, 4);
    packet[64] = closed ? 1 : 0;
    // The ports go high byte first, unlike the length and sequence fields: 50002, or 0xC352, is
    // stored as C3 52.
    putBE(packet, 66, civPort, 2);
    putBE(packet, 70, audioPort, 2);
    return packet;
}

ScriptedRadio::ScriptedRadio(RadioScript script, Transmit transmit)
    : script_(std::move(script))
    , transmit_(std::move(transmit)) {
    // Each stream gets an id of its own, 0x52AD1000, 0x52AD1001 and so on, so packets of different
    // streams can be told apart.
    for (std::size_t i = 0; i < sides_.size(); ++i)
        sides_[i].radioId = 0x52AD1000 + static_cast<std::uint32_t>(i);
}

void ScriptedRadio::sendPacket(NetworkStream stream, Bytes packet) {
    Side &s = side(stream);
    putLE(packet, 8, s.radioId, 4);
    std::copy(s.clientId.begin(), s.clientId.end(), packet.begin() + 12);
    // Only type 0 draws a number from the stream's count. Other types keep the number they came
    // with, which a ping reply needs to match its ping and a single retransmit request needs to
    // name the missing packet.
    if (getLE16(packet, 4) == 0)
        putLE(packet, 6, s.sendSeq++, 2);
    transmit_(stream, std::move(packet));
}

void ScriptedRadio::sendHeaderOnly(NetworkStream stream, StreamPacketType type,
                                   std::uint16_t sequence) {
    Bytes packet = radioPacket(16);
    putLE(packet, 4, static_cast<std::uint16_t>(type), 2);
    putLE(packet, 6, sequence, 2);
    sendPacket(stream, std::move(packet));
}

void ScriptedRadio::sendCIV(ByteView civ) {
    Bytes packet = radioPacket(21 + civ.size());
    packet[16] = 0xC1;
    // The CI-V length without the 21 bytes before it: a frame of 6 bytes makes a packet of 27, and
    // this field holds 6.
    putLE(packet, 17, static_cast<std::uint32_t>(civ.size()), 2);
    std::copy(civ.begin(), civ.end(), packet.begin() + 21);
    sendPacket(NetworkStream::civ, std::move(packet));
}

void ScriptedRadio::receive(NetworkStream stream, ByteView datagram, MonotonicTime now) {
    // Kept for track() and answer(), which set their timers from it.
    now_ = now;
    if (datagram.size() < 16)
        return;
    Side &s = side(stream);
    // Learned again from each datagram, so that replies carry the id of the client that spoke
    // last.
    std::copy(datagram.begin() + 8, datagram.begin() + 12, s.clientId.begin());
    const std::uint16_t type = getLE16(datagram, 4);
    // Silence covers the handshake alone: pings and data on a silent stream are still handled.
    const bool isSilent = script_.silentStreams.contains(stream);
    if (datagram.size() == 16) {
        switch (static_cast<StreamPacketType>(type)) {
        case StreamPacketType::areYouThere:
            if (isSilent)
                return;
            // The client's first call on the CI-V stream shows that it got the status, so the
            // status need not be sent again. A silent CI-V stream returns above and leaves the
            // repeats running.
            if (stream == NetworkStream::civ && step_ == Step::civStream) {
                step_ = Step::done;
                isResending_ = false;
            }
            sendHeaderOnly(stream, StreamPacketType::iAmHere, 0);
            return;
        case StreamPacketType::areYouReady:
            if (!isSilent)
                sendHeaderOnly(stream, StreamPacketType::areYouReady, 1);
            // Only the first ready packet starts this timer; repeats do not push it back.
            if (!isSilent && stream == NetworkStream::control && script_.controlIdleGaps &&
                !idleGapAt_)
                idleGapAt_ = now + std::chrono::milliseconds(100);
            return;
        case StreamPacketType::disconnect:
            ++s.disconnects;
            if (stream == NetworkStream::control)
                isResending_ = false;
            return;
        case StreamPacketType::data:
            track(stream, datagram);
            return;
        default:
            return;
        }
    }
    if (type == static_cast<std::uint16_t>(StreamPacketType::ping) && datagram.size() == 21) {
        // Byte 16 is 0 in a ping and 1 in its reply, so replies are not answered in turn.
        if (datagram[16] == 0) {
            Bytes reply(datagram.begin(), datagram.end());
            reply[16] = 1;
            sendPacket(stream, std::move(reply));
        }
        return;
    }
    if (type == 0)
        track(stream, datagram);
}

void ScriptedRadio::track(NetworkStream stream, ByteView packet) {
    Side &s = side(stream);
    const std::uint16_t sequence = getLE16(packet, 6);
    const int distance = ahead(sequence, s.next);
    if (distance < 0)
        return; // taken already: a duplicate or a late retransmission
    if (distance > 0) {
        // try_emplace keeps the first copy if an early packet comes twice.
        s.early.try_emplace(sequence, packet.begin(), packet.end());
        // The first gap is requested at once. While the timer runs, further gaps wait for it, so a
        // burst of early packets does not cause a burst of requests.
        if (!gapRequestAt_) {
            requestGaps(stream);
            gapRequestAt_ = now_ + gapRequestInterval;
        }
        return;
    }
    take(stream, Bytes(packet.begin(), packet.end()));
    ++s.next;
    // Takes the held packets that now follow on: with 5 expected and 6 and 7 held, the arrival of
    // 5 takes all three and leaves 8 expected.
    for (auto it = s.early.find(s.next); it != s.early.end(); it = s.early.find(s.next)) {
        // Moved out first, because erasing the entry destroys the packet it holds.
        Bytes held = std::move(it->second);
        s.early.erase(it);
        take(stream, std::move(held));
        ++s.next;
    }
}

void ScriptedRadio::take(NetworkStream stream, Bytes packet) {
    if (packet.size() <= 16)
        return; // an idle packet only fills its number
    switch (stream) {
    case NetworkStream::control:
        takeControl(packet);
        break;
    case NetworkStream::civ:
        if (packet.size() > 21 && packet[16] == 0xC1)
            civMessages_.emplace_back(packet.begin() + 21, packet.end());
        else if (packet.size() == 22 && packet[16] == 0xC0)
            civCommands_.push_back(packet[21]);
        break;
    case NetworkStream::audio:
        if (packet.size() > 24)
            audioPayloads_.emplace_back(packet.begin() + 24, packet.end());
        break;
    }
    side(stream).taken.push_back(std::move(packet));
}

void ScriptedRadio::takeControl(ByteView packet) {
    if (packet.size() < 32)
        return;
    const auto request = static_cast<ControlRequest>(packet[21]);
    // The first `ignoredLogins` logins go unanswered and leave `step_` alone, so the client has to
    // send its login again. A request that does not fit the current step is dropped, and the
    // repeats come from onTimer().
    if (request == ControlRequest::login && step_ == Step::login &&
        loginsIgnored_ < script_.ignoredLogins) {
        ++loginsIgnored_;
    } else if (request == ControlRequest::login && step_ == Step::login) {
        answer(radioLoginReply(script_.token, script_.acceptsLogin),
               script_.acceptsLogin ? Step::tokenAcknowledge : Step::done);
    } else if (request == ControlRequest::tokenAcknowledge && step_ == Step::tokenAcknowledge) {
        // With no capability records to send, the radio describes itself in a connection info
        // packet instead.
        answer(script_.radioRecords > 0 ? radioCapabilities(script_.identity, script_.radioRecords)
                                        : radioConnectionInfo(script_.identity),
               Step::connectionInfo);
    } else if (request == ControlRequest::connectionInfo && step_ == Step::connectionInfo) {
        answer(radioStatus(script_.isBusy, false, script_.civPortField, script_.audioPortField),
               script_.isBusy ? Step::done : Step::civStream);
    }
}

void ScriptedRadio::answer(Bytes packet, Step waitFor) {
    step_ = waitFor;
    // Saved before sendPacket() stamps it, so each repeat goes out under a new number.
    lastAnswer_ = packet;
    isResending_ = true;
    answerResendAt_ = now_ + answerResendInterval;
    sendPacket(NetworkStream::control, std::move(packet));
}

void ScriptedRadio::requestGaps(NetworkStream stream) {
    Side &s = side(stream);
    if (s.early.empty())
        return;
    int furthest = 0;
    for (const auto &[sequence, packet] : s.early)
        furthest = std::max(furthest, ahead(sequence, s.next));
    std::vector<std::uint16_t> missing;
    // With 10 expected and 12 and 14 held, `furthest` is 4 and the loop finds 10, 11 and 13
    // missing.
    for (int k = 0; k < furthest && missing.size() < maxRequestedPerPacket; ++k) {
        const auto sequence = static_cast<std::uint16_t>(s.next + k);
        if (!s.early.contains(sequence))
            missing.push_back(sequence);
    }
    ++retransmitRequests_;
    // A single missing number fits in the header; several follow it as a list, so three make a
    // packet of 22 bytes.
    if (missing.size() == 1) {
        sendHeaderOnly(stream, StreamPacketType::retransmit, missing.front());
        return;
    }
    Bytes request = radioPacket(16 + 2 * missing.size());
    putLE(request, 4, static_cast<std::uint16_t>(StreamPacketType::retransmit), 2);
    for (std::size_t i = 0; i < missing.size(); ++i)
        putLE(request, 16 + 2 * i, missing[i], 2);
    sendPacket(stream, std::move(request));
}

void ScriptedRadio::onTimer(MonotonicTime now) {
    now_ = now;
    if (isResending_ && answerResendAt_ && *answerResendAt_ <= now) {
        answerResendAt_ = now + answerResendInterval;
        sendPacket(NetworkStream::control, lastAnswer_);
    }
    if (idleGapAt_ && *idleGapAt_ <= now) {
        idleGapAt_ = now + std::chrono::milliseconds(100);
        ++side(NetworkStream::control).sendSeq; // the number lost on the way, never sent again
        // The 0 is replaced by the number after the skipped one, which is how the client notices
        // the gap.
        sendHeaderOnly(NetworkStream::control, StreamPacketType::data, 0);
    }
    if (gapRequestAt_ && *gapRequestAt_ <= now) {
        bool anyGap = false;
        for (auto stream : {NetworkStream::control, NetworkStream::civ, NetworkStream::audio}) {
            if (!side(stream).early.empty()) {
                requestGaps(stream);
                anyGap = true;
            }
        }
        // One timer serves all three streams and stops once none of them holds early packets.
        gapRequestAt_ = anyGap ? std::optional(now + gapRequestInterval) : std::nullopt;
    }
}

std::optional<MonotonicTime> ScriptedRadio::nextDeadline() const {
    // A resend time left over from an answer no longer being repeated is ignored. The result is
    // the earliest of the timers still set, or empty if there are none.
    std::optional<MonotonicTime> next = isResending_ ? answerResendAt_ : std::nullopt;
    if (gapRequestAt_ && (!next || *gapRequestAt_ < *next))
        next = gapRequestAt_;
    if (idleGapAt_ && (!next || *idleGapAt_ < *next))
        next = idleGapAt_;
    return next;
}

} // namespace orvane::testing
