#pragma once

#include "ConnectionTest.h"
#include "MakeTransport.h"
#include "protocol/Clock.h"
#include "transport/RadioTransport.h"

#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class AppSettings;
class AudioRingBuffer;

/// Builds the transport for a connection or a connection test; `makeTransport` in production,
/// a scripted transport in tests.
using TransportFactory = std::function<TransportOrError(const AppSettings &settings,
                                                        std::shared_ptr<AudioRingBuffer> audioSink,
                                                        bool enablesTransmitAudio)>;

/// Owns every transport of the session: the current connection's, and ended ones that still
/// wait for their open to return or their goodbye to finish, each destroyed from the event loop
/// once nothing waits on it (never inside one of its own callbacks); and the connection tests.
///
/// The current transport's events reach the handlers of `open` only while it is current: a
/// transport ended early never reports, and one whose open succeeds after it ended is closed.
/// Lives on the GUI thread.
class TransportKeeper : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void(const OpenResult &result)> opened;
        std::function<void(const Bytes &chunk)> received;
        /// The link closed or was lost after a successful open.
        std::function<void()> ended;
    };

    TransportKeeper(Clock &clock, TransportFactory factory, QObject *parent = nullptr);
    ~TransportKeeper() override;

    /// Builds a transport for a new connection and makes it current; the factory's error when
    /// it cannot be built. Only while there is no current transport.
    std::optional<TransportError> build(const AppSettings &settings,
                                        std::shared_ptr<AudioRingBuffer> networkAudio);
    /// Starts opening the transport just built; `handlers` get its events while it is current.
    void open(Handlers handlers);

    /// Null when there is no connection.
    RadioTransport *current() const { return current_; }
    /// The current connection's token: 0 without one, otherwise unique to it, so that work
    /// started for one connection recognises a later one even at the same address.
    std::uint64_t token() const { return current_ ? serial_ : 0; }
    /// Sends to the current transport; nothing without one.
    void send(Bytes frame) const;

    /// Ends the current connection by closing its transport, which is released once nothing
    /// waits on it. Ended while still opening, it is a cancel: `isCancelling` holds until the
    /// open has returned.
    void end();
    /// Ends the current connection by saying goodbye; `done` runs once that has finished
    /// (within a second). At once without a connection.
    void sayGoodbye(std::function<void()> done);

    /// A cancelled open has not returned yet.
    bool isCancelling() const { return isCancelling_; }

    /// Opens a transport of its own and asks the radio for its identity.
    void testConnection(const AppSettings &settings, ConnectionTest::Completion completion);

signals:
    void cancellingChanged();

private:
    struct Owned {
        std::unique_ptr<RadioTransport> transport;
        bool isOpening = false;
        bool isSayingGoodbye = false;
        bool isRetired = false;
    };

    void opened(RadioTransport *transport, const OpenResult &result);
    void detach();
    Owned *owned(RadioTransport *transport);
    void setCancelling(bool isCancelling);
    void scheduleRelease();
    void release();

    Clock &clock_;
    TransportFactory factory_;
    std::vector<Owned> transports_;
    RadioTransport *current_ = nullptr;
    /// The transport whose open was cancelled and has not returned.
    RadioTransport *cancelled_ = nullptr;
    Handlers handlers_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<std::unique_ptr<ConnectionTest>> tests_;
    std::uint64_t serial_ = 0;
    bool isCancelling_ = false;
    bool isReleaseScheduled_ = false;
};

} // namespace orvane
