#pragma once

#include "RadioTransport.h"
#include "runtime/TransportThread.h"

#include <chrono>
#include <memory>
#include <string>

namespace orvane {

class SerialLine;

/// Why `path` could not be opened, from the error number open() gave: the system's text for it,
/// except for a port the user may not open, which says how to get that right.
TransportError serialOpenError(const std::string &path, int errorNumber);

/// CI-V over the radio's USB serial port: raw bytes, 8 data bits, no parity, one stop bit, no
/// flow control, DTR and RTS raised.
///
/// Lives on the GUI thread; the device itself is opened, read, written and closed only on the
/// transport's own thread "Orvane.serial". Chunks, the end of `incoming` and the open completion
/// are delivered on the thread this object lives on, in the order they happened.
///
/// A closed transport is not reopened: an `open` that runs after `close` opens nothing and
/// completes with `OpenResult::cancelled()`.
class SerialTransport final : public RadioTransport {
    Q_OBJECT

public:
    /// How long one message may wait for a device that takes nothing more before the rest of it
    /// is dropped: far beyond any hiccup of a working line, well within the session's patience
    /// with a silent radio.
    static constexpr std::chrono::milliseconds defaultWritePatience = std::chrono::seconds(2);

    /// `baudRate` in bits per second, never negative. Nothing is opened yet. `writePatience`:
    /// see `defaultWritePatience`.
    SerialTransport(std::string path, int baudRate,
                    std::chrono::milliseconds writePatience = defaultWritePatience,
                    QObject *parent = nullptr);
    /// Shuts the line down on its thread and waits for the thread to end; no signal or
    /// completion of this transport is delivered afterwards. A write still waiting for a device
    /// that takes no more data gives up the rest of its message, so this never hangs.
    ~SerialTransport() override;

    void open(OpenCompletion completion) override;
    void send(Bytes bytes) override;
    void close() override;
    /// A serial line has no goodbye: closes, and runs `completion` on this object's thread.
    void closeGracefully(std::function<void()> completion) override;
    bool enablesTransmitAudio() const override { return false; }
    void sendAudio(Bytes) override {}

    const std::string &path() const { return path_; }
    int baudRate() const { return baudRate_; }

private:
    const std::string path_;
    const int baudRate_;
    // The device state, touched only on the thread. Declared before the thread so that it
    // outlives everything the thread runs.
    std::unique_ptr<SerialLine> line_;
    TransportThread thread_;
};

} // namespace orvane
