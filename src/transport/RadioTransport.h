#pragma once

#include "LinkStatistics.h"
#include "TransportError.h"
#include "protocol/Bytes.h"

#include <QObject>

#include <functional>

namespace orvane {

/// A link to the radio that carries CI-V bytes (and, over the network, audio).
///
/// Contract, for the session on the GUI thread:
/// - `open` is called once. Its completion runs once, on the thread this object lives on.
/// - `incomingChunk` delivers every chunk of CI-V bytes the radio sends, in arrival order; a
///   chunk may hold part of a frame or several. `incomingFinished` follows once, after the last
///   chunk, when the link is closed or lost. Errors after a successful open show only as that end.
/// - `send`, `sendAudio` and `close` only enqueue and return at once, from any thread; what
///   cannot be sent is dropped without a report.
/// - `closeGracefully` says goodbye where the protocol has one; its completion runs within one
///   second, on this object's thread.
/// - A transport is never reused: a new connection builds a new one. Destroying a transport
///   stops its thread first, so no callback arrives afterwards.
class RadioTransport : public QObject {
    Q_OBJECT

public:
    using OpenCompletion = std::function<void(OpenResult)>;

    using QObject::QObject;
    ~RadioTransport() override = default;

    virtual void open(OpenCompletion completion) = 0;
    /// One CI-V message: one or more whole frames.
    virtual void send(Bytes bytes) = 0;
    virtual void close() = 0;
    virtual void closeGracefully(std::function<void()> completion) = 0;
    /// Whether this transport itself carries transmit audio to the radio.
    virtual bool enablesTransmitAudio() const = 0;
    /// Transmit audio, signed 16-bit little-endian mono at 48 kHz. Ignored where the radio takes
    /// its transmit audio from its USB sound device instead.
    virtual void sendAudio(Bytes pcm16) = 0;

    using StatisticsCompletion = std::function<void(const LinkStatistics &)>;
    /// The link's figures, to `completion` on this object's thread: at once where the transport
    /// counts nothing (the serial line), otherwise once its own thread has read them.
    virtual void readStatistics(StatisticsCompletion completion) {
        if (completion)
            completion(LinkStatistics{});
    }

signals:
    void incomingChunk(const orvane::Bytes &chunk);
    void incomingFinished();
};

} // namespace orvane
