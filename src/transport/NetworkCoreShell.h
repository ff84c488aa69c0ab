#pragma once

#include "TransportError.h"
#include "protocol/Bytes.h"

#include <cstdint>

namespace orvane {

/// The three UDP streams of a network connection to the radio.
enum class NetworkStream { control, civ, audio };

/// What `IcomNetworkCore` asks of the shell that owns the sockets and the timer. Every call is
/// made synchronously from inside one of the core's entry points, on the core's thread.
///
/// A callback may call the core's entry points: such calls are queued and run, in order, before
/// the outermost entry point returns. Callbacks must not destroy the core and must not throw.
class NetworkCoreShell {
public:
    virtual ~NetworkCoreShell() = default;

    /// Connect a UDP socket of `stream` to the radio's host and `port` (never 0), then report
    /// `socketReady`, `socketWaiting` or `socketFailed` for that stream. Asked once per stream:
    /// the control stream first, on `open`; the CI-V and audio streams once the radio announces
    /// their ports.
    virtual void openSocket(NetworkStream stream, std::uint16_t port) = 0;
    /// Send one datagram on `stream`'s socket, now: `releaseSocket` may follow at once and
    /// expects the datagram to have left. The bytes are valid only during the call; a datagram
    /// that cannot be sent is dropped.
    virtual void transmit(NetworkStream stream, ByteView datagram) = 0;
    /// Close `stream`'s socket; nothing more is transmitted on it and datagrams that still
    /// arrive for it are ignored. Called at most once per stream, also for a socket still
    /// connecting.
    virtual void releaseSocket(NetworkStream stream) = 0;
    /// One chunk of CI-V bytes from the radio, for `incoming`, in arrival order. The bytes are
    /// valid only during the call.
    virtual void civReceived(ByteView chunk) = 0;
    /// Receive audio from one audio packet, in arrival order: whole 16-bit little-endian mono
    /// samples at 48 kHz, never none. Only when the core was configured to receive audio. The
    /// bytes are valid only during the call.
    virtual void audioReceived(ByteView pcm16) = 0;
    /// The end of `open`: called exactly once per `open` call.
    virtual void openFinished(const OpenResult &result) = 0;
    /// `incoming` ends: called once, at the teardown, after the last `civReceived` and
    /// `audioReceived`.
    virtual void incomingFinished() = 0;
    /// The teardown that a `closeGracefully` asked for is done: once per `closeGracefully`, after
    /// every goodbye datagram has been transmitted and every socket released.
    virtual void teardownFinished() = 0;
};

} // namespace orvane
