#pragma once

#include "ReceiveWindow.h"
#include "StreamPacket.h"

#include "protocol/Bytes.h"
#include "protocol/Clock.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::station {

/// What the streams of one radio have done about the client's lost packets.
struct StreamCounters {
    std::int64_t retransmitRequestsSent = 0; ///< request datagrams, single or list
    std::int64_t gapsHealed = 0;             ///< missing numbers that arrived later
};

/// The radio's end of one UDP stream with one client: answers the client's handshake and
/// pings, pings the client itself, numbers and keeps the packets it sends (answering the
/// client's retransmit requests from that history), sends idle packets when it has nothing
/// else to say, and asks the client again for every tracked packet missing from its sequence.
/// No I/O: datagrams and the time go in; datagrams to send, the client's data packets in
/// order and the next deadline come out.
class RadioStream {
public:
    static constexpr Duration pingInterval = std::chrono::milliseconds(500);
    static constexpr Duration idleAfter = std::chrono::milliseconds(100);
    /// A request is sent as soon as a gap is seen and again at this interval while it persists.
    static constexpr Duration retransmitRequestInterval = std::chrono::milliseconds(100);
    static constexpr std::size_t historySize = 256;

    /// `counters` outlives the stream; several streams may share it.
    RadioStream(std::uint32_t radioId, StreamId clientId, MonotonicTime now,
                StreamCounters &counters);

    struct Received {
        std::vector<Bytes> packets; ///< the client's data packets now in order, whole, each once
        bool goodbye = false;       ///< the client sent a disconnect packet; the stream is closed
    };
    /// One datagram from this stream's client. Malformed datagrams are ignored.
    Received receive(ByteView datagram, MonotonicTime now);

    /// Numbers `packet` (header length, ids and sequence are written here), keeps it and sends
    /// it; returns it as sent. Nothing is sent once the stream is closed.
    Bytes sendTracked(Bytes packet, MonotonicTime now);
    /// Sends bytes exactly as given, e.g. a packet sent before, once more.
    void sendUntracked(Bytes packet);
    /// Says goodbye and closes the stream; nothing is sent afterwards.
    void close();
    /// A fault: the client's request for one of our idle packets is answered with bytes that are
    /// no packet at all, as a radio side that keeps no proper idle packets does.
    void setResendsGarbage(bool garbage) { resendsGarbage_ = garbage; }
    /// A fault: the client's lost packets are never asked for, and what arrives is taken as it
    /// comes (each number once), so that only the client's own resends bring a lost request.
    void setAsksForLost(bool asks) { asksForLost_ = asks; }

    /// Runs pings, idle packets and repeated retransmit requests that are due by `now`.
    void advance(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;
    /// Datagrams to the client, oldest first.
    std::vector<Bytes> takeOutgoing();

    bool isReady() const { return stage_ == Stage::ready; }
    bool isClosed() const { return stage_ == Stage::closed; }
    std::uint32_t radioId() const { return radioId_; }
    const StreamId &clientId() const { return clientId_; }

private:
    enum class Stage { handshake, ready, closed };

    /// Header-only packets: handshake, idle, single retransmit request, disconnect.
    void handleHeaderOnly(const StreamHeader &header, MonotonicTime now, Received &received);
    void acceptTracked(std::uint16_t sequence, Bytes packet, MonotonicTime now, Received &received);
    void retransmit(std::uint16_t sequence);
    void requestMissing(MonotonicTime now);
    void answerPing(ByteView ping);
    void sendPing(MonotonicTime now);
    void send(Bytes packet);

    std::uint32_t radioId_;
    StreamId clientId_;
    StreamCounters &counters_;
    Stage stage_ = Stage::handshake;
    MonotonicTime startTime_;
    std::uint16_t sendSeq_ = 1;
    std::uint16_t pingSeq_ = 0;
    std::array<std::optional<std::pair<std::uint16_t, Bytes>>, historySize> history_;
    MonotonicTime lastTrackedSend_;
    MonotonicTime nextPing_;
    std::optional<MonotonicTime> nextRequest_;
    ReceiveWindow window_;
    bool resendsGarbage_ = false;
    bool asksForLost_ = true;
    std::vector<bool> taken_; ///< by sequence number, while not asking for lost packets
    std::vector<Bytes> outgoing_;
};

} // namespace orvane::station
