#pragma once

#include "Deadline.h"
#include "ReceiveOrder.h"
#include "StreamPackets.h"
#include "TransportError.h"
#include "protocol/Bytes.h"
#include "protocol/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

/// One stream of the radio's UDP remote-control protocol, as a sans-I/O state machine: the
/// handshake, the keep-alive pings and idle packets, the numbering and 256-packet history of
/// tracked packets with the answers to the radio's retransmission requests, the radio's tracked
/// packets put back in order with requests for the ones lost, and the goodbye. Everything above
/// the 16-byte header goes to `onPacket` for the owner.
///
/// Answers to the radio are bounded: a retransmission request gets each number it names at most
/// once and at most `historyCapacity` packets in all, and a number we never sent gets nothing.
///
/// The stream owns no socket, clock or timer. The owner connects a UDP socket to the stream's
/// host and port, reports its state (`socketReady`, `socketWaiting`, `socketFailed`), hands over
/// every received datagram (`receive`), and arms one timer for `nextDeadline()`, calling
/// `onTimer` when it falls due. Every entry point that acts on time takes `now`.
///
/// Callbacks run synchronously inside the entry points, with the stream's state already
/// consistent. A callback may call any member of this stream (the owner sends its next packet
/// from `onPacket` and closes from `onDisconnect`); the stream re-checks its stage after every
/// callback. A callback must not destroy the stream. No callback is made after `closed` except
/// the ones `close` itself makes (the disconnect datagram, the release and the completion) and
/// the single error report of a failure.
class IcomUDPStream {
public:
    enum class Stage { idle, areYouThere, areYouReady, ready, closed };
    /// How the radio's data packets reach `onPacket`: put back in order, with the missing ones
    /// asked for and waited for; or as they arrive, with nothing asked for, for a stream whose
    /// owner orders them itself and cannot wait a round trip for a lost one.
    enum class Ordering { inOrder, asArrived };

    static constexpr Duration handshakeInterval = std::chrono::milliseconds(500);
    static constexpr Duration pingInterval = std::chrono::milliseconds(500);
    static constexpr Duration idleInterval = std::chrono::milliseconds(100);
    /// The first are-you-there plus this many resends, then the handshake gives up.
    static constexpr int handshakeResends = 10;
    static constexpr std::size_t historyCapacity = 256;
    /// While the radio's packets have a gap, the missing numbers are asked for again one round
    /// trip and `requestMargin` after the last request, and at least this often.
    static constexpr Duration retransmitRequestInterval = std::chrono::milliseconds(100);
    static constexpr Duration requestMargin = std::chrono::milliseconds(10);
    /// A data packet of the radio waits behind a gap for two round trips and `holdMargin`, time
    /// for two or three requests to be answered, and never longer than `longestHold`; then it
    /// is handed on and the missing numbers before it are given up (but still asked for).
    static constexpr Duration holdMargin = std::chrono::milliseconds(50);
    static constexpr Duration longestHold = std::chrono::milliseconds(200);
    /// The round trip that sets those waits: the longest of this many latest ones, so that a
    /// link whose delay varies is waited for at its slow end.
    static constexpr std::size_t roundTripsConsidered = 8;
    /// The most numbers one request of ours names.
    static constexpr std::size_t requestCapacity = ReceiveOrder::span;

    struct Callbacks {
        /// Sends one datagram on the stream's socket. The bytes are valid only during the call.
        /// Required.
        std::function<void(ByteView datagram)> transmit;
        /// The stream is done with its socket: close it. Follows the last `transmit` (the
        /// disconnect datagram of a ready stream), so a socket that writes synchronously has sent
        /// it. Called once. Required.
        std::function<void()> releaseSocket;
        /// Once, when the handshake ends: no error on success, else why it failed.
        std::function<void(std::optional<TransportError>)> ready;
        /// Every packet longer than the header that this layer does not answer itself, whole,
        /// header included; data packets (type 0) in the radio's order, each number once. The
        /// bytes are valid only during the call.
        std::function<void(ByteView packet)> onPacket;
        /// Once, when the stream fails after a successful handshake.
        std::function<void(const TransportError &)> onDisconnect;
        /// Each time the socket waits because local-network access is denied.
        std::function<void()> onLocalNetworkBlocked;
    };

    /// `myId` is our id on this stream, drawn by the caller uniformly from 0x01000000 to
    /// 0xFFFFFFFF. `now` starts the ping clock and the idle check. Nothing is sent yet.
    IcomUDPStream(std::uint32_t myId, MonotonicTime now, Callbacks callbacks);

    IcomUDPStream(const IcomUDPStream &) = delete;
    IcomUDPStream &operator=(const IcomUDPStream &) = delete;

    /// The socket is connected: sends are-you-there and starts the handshake timer (first resend
    /// 500 ms from `now`). Ignored unless the stage is `idle`.
    void socketReady(MonotonicTime now);
    /// The socket cannot proceed yet. Only a wait for local-network access counts: it sets
    /// `isLocalNetworkBlocked` and calls `onLocalNetworkBlocked`.
    void socketWaiting(bool localNetworkDenied);
    /// The socket failed: the stream fails with `connectionFailed` carrying `description`.
    void socketFailed(std::string_view description, MonotonicTime now);
    /// One received datagram, of any size. Lengths inside it are never trusted beyond its size.
    /// Only the radio's own packets are taken: once the radio has named its id (I-am-here),
    /// every datagram must carry it as sender and ours as receiver, and before that, ours as
    /// receiver. Anything else, and anything shorter than a header, is dropped and counted in
    /// `rejected`, and changes nothing.
    void receive(ByteView datagram, MonotonicTime now);

    /// Numbers `packet` (at least 16 bytes; shorter ones are dropped) with `sendSeq`, keeps it
    /// for retransmission and sends it unless the stream is closed.
    void sendTracked(Bytes packet, MonotonicTime now);
    /// Sends `packet` as it is, unless the stream is closed.
    void sendUntracked(ByteView packet);

    /// `inOrder` unless set; set it before the first packet arrives.
    void setOrdering(Ordering ordering) { ordering_ = ordering; }
    Ordering ordering() const { return ordering_; }

    /// Ends the stream. A ready stream first sends one disconnect packet; then the socket is
    /// released and `completion` (optional) runs. On a closed stream only `completion` runs.
    void close(const std::function<void()> &completion = {});

    /// Runs every timer due at `now`, earliest first; each fires at most once per call.
    void onTimer(MonotonicTime now);
    /// The earliest pending timer, or nullopt when none runs (before the socket is ready, after
    /// close).
    std::optional<MonotonicTime> nextDeadline() const;

    Stage stage() const { return stage_; }
    std::uint32_t myId() const { return myId_; }
    const StreamId &remoteId() const { return remoteId_; }
    /// Our id and the radio's: what packets built for this stream carry.
    StreamAddress address() const { return {myId_, remoteId_}; }
    std::uint16_t sendSeq() const { return sendSeq_; }
    std::uint16_t pingSeq() const { return pingSeq_; }
    bool isLocalNetworkBlocked() const { return isLocalNetworkBlocked_; }
    /// Tracked packets kept for retransmission; never more than `historyCapacity`.
    std::size_t historySize() const;
    /// The kept packet numbered `sequence`, if any. Valid until the next tracked send.
    std::optional<ByteView> historyEntry(std::uint16_t sequence) const;
    /// Retransmission requests we have sent, single or list.
    std::int64_t retransmitRequestsSent() const { return retransmitRequestsSent_; }
    /// Datagrams dropped as not the radio's packets of this stream: foreign ids, or too short
    /// for a header.
    std::int64_t rejected() const { return rejected_; }
    /// When a datagram of the radio last arrived and was taken; none before the first.
    std::optional<MonotonicTime> lastHeard() const { return lastHeard_; }
    /// The round trip the repair waits go by (see `roundTripsConsidered`): from our pings, or
    /// before the first reply from the handshake's are-you-ready; none before either.
    std::optional<Duration> linkRoundTrip() const;
    /// How long after a request for missing numbers the next one goes out.
    Duration requestInterval() const;
    /// How long a data packet of the radio waits behind a gap at most.
    Duration holdLimit() const;
    /// The radio's packets held back behind a gap, and the numbers still missing.
    std::size_t heldBack() const { return order_.waitingCount(); }
    std::size_t missingCount() const { return order_.missingCount(); }
    /// The radio's packets taken in order, lost on the way and recovered by our requests.
    const ReceiveOrder::Counts &receiveCounts() const { return order_.counts(); }

    /// One round trip of our pings: when its reply came, and how long after the ping.
    struct RoundTrip {
        MonotonicTime at{};
        Duration time{};
    };
    static constexpr std::size_t roundTripCapacity = 32;
    /// The latest round trips, oldest first: at most `roundTripCapacity` (16 s of pings).
    std::vector<RoundTrip> roundTrips() const;

private:
    struct HistorySlot {
        bool used = false;
        std::uint16_t sequence = 0;
        Bytes packet;
    };

    void receiveHeaderOnly(ByteView datagram, MonotonicTime now);
    void receiveTracked(ByteView datagram, MonotonicTime now);
    /// `numbers`: 2-byte little-endian sequence numbers, one after another.
    void answerRequest(ByteView numbers);
    bool retransmit(std::uint16_t sequence);
    bool wasSent(std::uint16_t sequence) const;
    bool isFromRadio(ByteView datagram) const;
    void requestMissing(MonotonicTime now);
    std::optional<MonotonicTime> holdDeadline() const;
    void releaseHeld(MonotonicTime now);
    void deliver(ByteView packet);
    void handshakeTick();
    void pingTick(MonotonicTime now);
    void pingAnswered(ByteView reply, MonotonicTime now);
    void idleTick(MonotonicTime now);
    void enterReady(MonotonicTime now);
    void fail(const TransportError &error);
    void transmit(ByteView datagram);
    void sendControl(StreamPacketType type, std::uint16_t sequence);

    const std::uint32_t myId_;
    const MonotonicTime startTime_;
    Callbacks callbacks_;
    StreamId remoteId_{};
    Stage stage_ = Stage::idle;
    std::uint16_t sendSeq_ = 1;
    std::uint16_t pingSeq_ = 0;
    // Slot `sequence % 256` holds packet `sequence`; storing a packet overwrites the one 256
    // numbers back, which is exactly the packet that leaves the history.
    std::array<HistorySlot, historyCapacity> history_{};
    MonotonicTime lastTrackedSend_;
    int handshakeAttempts_ = 0;
    std::optional<MonotonicTime> areYouReadySentAt_; ///< the first are-you-ready, until answered
    std::optional<Duration> handshakeRoundTrip_;
    std::optional<MonotonicTime> lastHeard_;
    std::int64_t rejected_ = 0;
    Deadline handshakeTimer_;
    Deadline pingTimer_;
    Deadline idleTimer_;
    Deadline requestTimer_;
    bool isLocalNetworkBlocked_ = false;
    std::uint64_t trackedSent_ = 0;
    Ordering ordering_ = Ordering::inOrder;
    ReceiveOrder order_;
    std::int64_t retransmitRequestsSent_ = 0;
    // Our latest pings, slot `pingSeq % pingSlots`: a reply counts once, and only for a ping
    // that is still ours to time.
    struct PendingPing {
        bool waiting = false;
        std::uint16_t sequence = 0;
        MonotonicTime sentAt{};
    };
    static constexpr std::size_t pingSlots = 16;
    std::array<PendingPing, pingSlots> pings_{};
    std::array<RoundTrip, roundTripCapacity> roundTrips_{};
    std::size_t roundTripCount_ = 0; ///< all ever measured; the ring holds the latest
    // The numbers one request has been answered for: a bit each, cleared after the request.
    std::array<std::uint64_t, 65536 / 64> answered_{};
    std::vector<std::uint16_t> answeredList_;
};

} // namespace orvane
