#pragma once

#include "AudioReorder.h"
#include "ControlPackets.h"
#include "Credential.h"
#include "Deadline.h"
#include "IcomUDPStream.h"
#include "LinkStatistics.h"
#include "NetworkCoreShell.h"
#include "TransportError.h"
#include "protocol/Bytes.h"
#include "protocol/Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// What a network connection to the radio is built from.
struct IcomNetworkConfig {
    /// UTF-8, as entered. Only their credential encodings are kept, and neither is ever logged.
    std::string username;
    std::string password;
    /// The control stream's port; 0 is no port and stands for 50001.
    std::uint16_t controlPort = defaultControlPort;
    /// Receive audio is asked for and handed to the shell's `audioReceived`; off for a
    /// connection test.
    bool receivesAudio = false;
    bool enablesTransmitAudio = false;
    /// When this process last said goodbye to the same radio, if it did: a radio still busy with
    /// that session refuses us for a moment, which is worth one more try.
    std::optional<MonotonicTime> lastGoodbye;
    /// Uniformly distributed 32-bit values (QRandomGenerator::system() in the shell), for the
    /// stream ids and `tokenRequest`. Required.
    std::function<std::uint32_t()> random;
};

/// The radio's UDP remote-control protocol for one connection, as a sans-I/O core: it owns the
/// control, CI-V and audio streams, logs in, holds and renews the session token, negotiates the
/// CI-V and audio streams, frames CI-V and audio both ways, runs the open time-out and tears the
/// connection down with the goodbyes in order. It owns no socket, thread, clock or timer.
///
/// The shell (`NetworkCoreShell`) owns one UDP socket per stream and one timer. After every
/// entry point it re-arms the timer for `nextDeadline()` (or stops it on nullopt) and calls
/// `onTimer` when it fires. Every entry point takes the current monotonic time.
///
/// Calling order: `open` once; socket events and datagrams as they come; `send` and `sendAudio`
/// at any time (dropped unless open); `close` or `closeGracefully` at any time, more than once
/// if need be. After the teardown every input is ignored. The core is used on one thread.
///
/// Reentrancy: shell callbacks run synchronously inside the entry points, with the core's state
/// consistent. An entry point called from inside a callback is queued and runs, in order, before
/// the outermost entry point returns (so `close` from `civReceived` is safe). Callbacks must not
/// destroy the core. Destroying the core makes no callback.
class IcomNetworkCore {
public:
    static constexpr Duration openTimeout = std::chrono::seconds(15);
    /// The open time-out once the operating system holds the control socket back for
    /// local-network access, counted from that report.
    static constexpr Duration localNetworkWait = std::chrono::seconds(60);
    static constexpr Duration tokenRenewalInterval = std::chrono::seconds(60);
    /// A control request whose answer has not come (and is not being asked for as a lost packet)
    /// is sent again after this wait, at most `controlResends` times.
    static constexpr Duration controlResendWait = std::chrono::seconds(1);
    static constexpr int controlResends = 6;
    /// A busy answer this soon after our own goodbye is our old session still being let go:
    /// the login is tried once more after `busyRetryWait`.
    static constexpr Duration busyAfterGoodbye = std::chrono::seconds(1);
    static constexpr Duration busyRetryWait = std::chrono::milliseconds(500);
    /// Once open, a radio from which nothing at all has come for this long, on any stream,
    /// while our pings go out twice a second, is gone: it answers each ping within a fraction
    /// of a second and sends idle packets ten times a second on every stream.
    static constexpr Duration silenceLimit = std::chrono::seconds(2);

    /// Draws `tokenRequest`; opens nothing. The password and user name text are not kept.
    IcomNetworkCore(IcomNetworkConfig config, NetworkCoreShell &shell);

    IcomNetworkCore(const IcomNetworkCore &) = delete;
    IcomNetworkCore &operator=(const IcomNetworkCore &) = delete;

    /// Starts the 15 s open time-out and asks for the control socket. `openFinished` follows
    /// once: opened when the CI-V stream is up, failed with the `TransportError` to show, or
    /// cancelled by `close`. A second call is ignored; a call after the teardown finishes at
    /// once as cancelled.
    void open(MonotonicTime now);

    void socketReady(NetworkStream stream, MonotonicTime now);
    /// `localNetworkDenied`: the operating system holds the socket back for want of
    /// local-network access (never on Linux). Any other wait is to be ignored by the shell.
    void socketWaiting(NetworkStream stream, bool localNetworkDenied, MonotonicTime now);
    /// `description` is the socket's own text for its error, shown to the user.
    void socketFailed(NetworkStream stream, std::string_view description, MonotonicTime now);
    /// A datagram from the radio's host and port on `stream`'s socket, of any size.
    void datagramReceived(NetworkStream stream, ByteView datagram, MonotonicTime now);

    /// Runs every timer due at `now`, earliest first.
    void onTimer(MonotonicTime now);
    /// The earliest pending timer of the core and its streams; nullopt when none runs.
    std::optional<MonotonicTime> nextDeadline() const;

    /// One CI-V message (whole frames, fewer than 65,536 bytes) as one CI-V data packet; dropped
    /// unless open.
    void send(ByteView civ, MonotonicTime now);
    /// Transmit audio, 16-bit little-endian mono at 48 kHz, in packets of at most 1,364 bytes;
    /// dropped unless open with the audio stream ready.
    void sendAudio(ByteView pcm16, MonotonicTime now);

    /// Tears the connection down: the CI-V close packet, the audio and CI-V disconnects, the
    /// token removal, the control disconnect; then `openFinished` (cancelled) if still pending,
    /// then `incomingFinished`.
    void close(MonotonicTime now);
    /// The same teardown, then `teardownFinished`; on a core already torn down only
    /// `teardownFinished`. The one-second bound on the goodbye is the shell's.
    void closeGracefully(MonotonicTime now);

    bool enablesTransmitAudio() const { return enablesTransmitAudio_; }
    /// The CI-V stream is up: `send` works.
    bool isOpen() const { return isOpen_; }
    bool isClosed() const { return isClosed_; }
    /// The teardown told the radio that we leave (a token removal went out).
    bool hasSaidGoodbye() const { return hasSaidGoodbye_; }

    /// The link's figures at `now`, over all three streams.
    LinkStatistics statistics(MonotonicTime now) const;

    // For tests and diagnostics.
    const IcomUDPStream *stream(NetworkStream which) const;
    std::uint16_t innerSeq() const { return innerSeq_; }
    std::uint16_t tokenRequest() const { return tokenRequest_; }
    std::uint16_t civSendSeq() const { return civSendSeq_; }
    std::uint16_t audioSendSeq() const { return audioSendSeq_; }
    /// Control requests sent again for want of an answer.
    int controlRequestsResent() const { return controlRequestsResent_; }
    /// Receive audio packets handed on, places filled for lost ones, late and duplicate drops.
    const AudioReorder::Counters &audioCounters() const { return audioOrder_.counters(); }

private:
    /// The control answer the connection waits for.
    enum class Awaiting { nothing, loginReply, radioDescription, status };

    // Entry points run one at a time: `run` does `work` at once, or, when called from inside a
    // callback, queues it in `deferred_` for the outermost `run` to do before it returns.
    // `runWithBytes` copies the bytes only when it has to queue.
    template <typename Work> void run(MonotonicTime now, Work &&work);
    template <typename Work> void runWithBytes(MonotonicTime now, ByteView bytes, Work &&work);

    IcomUDPStream &makeStream(NetworkStream which, IcomUDPStream::Callbacks callbacks);
    IcomUDPStream *streamFor(NetworkStream which);
    void runTimers();
    std::optional<MonotonicTime> audioOrderDeadline() const;
    std::optional<MonotonicTime> silenceDeadline() const;
    std::uint32_t drawInRange(std::uint32_t low, std::uint32_t high);

    // The control protocol and the CI-V and audio framing (IcomNetworkCoreControl.cpp).
    ControlContext nextRequest();
    void sendControl(Bytes packet);
    void controlReady(const std::optional<TransportError> &error);
    void controlPacket(ByteView packet);
    void sendLogin();
    void await(Awaiting what);
    void resendControlRequest();
    void loginReply(const LoginReply &reply);
    void requestStreams();
    void status(const StatusReport &report);
    void openCIVStream(std::uint16_t port);
    void openAudioStream(std::uint16_t port);
    void civReady(const std::optional<TransportError> &error);
    void civPacket(ByteView packet);
    void audioPacket(ByteView packet);
    void openTimedOut();
    void localNetworkBlocked();
    void teardown(const std::optional<TransportError> &error, bool reportsCompletion);

    NetworkCoreShell &shell_;
    const Credential username_;
    const Credential password_;
    const std::uint16_t controlPort_;
    const bool receivesAudio_;
    const bool enablesTransmitAudio_;
    const std::function<std::uint32_t()> random_;

    std::unique_ptr<IcomUDPStream> control_;
    std::unique_ptr<IcomUDPStream> civ_;
    std::unique_ptr<IcomUDPStream> audio_;
    AudioReorder audioOrder_;

    Deadline openTimeout_;
    Deadline tokenTimer_;
    Deadline resendTimer_;
    Deadline busyRetryTimer_;
    Awaiting awaiting_ = Awaiting::nothing;
    int resendsLeft_ = 0;
    int controlRequestsResent_ = 0;
    const std::optional<MonotonicTime> lastGoodbye_;
    bool hasRetriedBusy_ = false;
    bool hasSaidGoodbye_ = false;
    std::uint16_t innerSeq_ = 0;
    std::uint16_t tokenRequest_ = 0;
    SessionToken token_{};
    std::optional<RadioIdentity> radio_;
    bool streamRequested_ = false;
    std::uint16_t civSendSeq_ = 0;
    std::uint16_t audioSendSeq_ = 0;
    bool isOpenStarted_ = false;
    bool isOpenPending_ = false;
    bool isOpen_ = false;
    bool isClosed_ = false;

    MonotonicTime now_{}; // the time of the entry point being run
    bool isRunning_ = false;
    std::deque<std::function<void()>> deferred_;
};

} // namespace orvane
