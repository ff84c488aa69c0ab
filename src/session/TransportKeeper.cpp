/*
 * Owns the session's radio transports and connection tests and decides when each is destroyed. A
 * connection goes through build(), which makes a transport current, then open(), whose result
 * comes back through opened(), and last end() or sayGoodbye(), which cut it off from the handlers
 * at once but leave it in transports_. Later callbacks clear the flags of its entry, and a queued
 * release() destroys the retired entries with no open or goodbye pending. Tests never become
 * current, but the same pass removes them once finished.
 */
#include "TransportKeeper.h"

#include "settings/AppSettings.h"

#include <QPointer>

#include <algorithm>

namespace orvane {

TransportKeeper::TransportKeeper(Clock &clock, TransportFactory factory, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , factory_(std::move(factory)) {}

TransportKeeper::~TransportKeeper() {
    // Tests and transports go before anything else: once destroyed, nothing of theirs calls back.
    detach();
    tests_.clear();
    transports_.clear();
}

// A factory error returns before anything is touched, so a failed build does not advance the
// token: the first success gives token 1, end() makes token() 0, and the next success gives 2.
std::optional<TransportError>
TransportKeeper::build(const AppSettings &settings, std::shared_ptr<AudioRingBuffer> networkAudio) {
    auto built = factory_(settings, std::move(networkAudio), true);
    if (auto *error = std::get_if<TransportError>(&built))
        return *error;
    ++serial_;
    // Moving the unique_ptr does not move the transport, so this raw pointer holds even when
    // transports_ reallocates.
    current_ = std::get<std::unique_ptr<RadioTransport>>(built).get();
    transports_.push_back(
        Owned{std::move(std::get<std::unique_ptr<RadioTransport>>(built)), true, false, false});
    return std::nullopt;
}

void TransportKeeper::open(Handlers handlers) {
    handlers_ = std::move(handlers);
    RadioTransport *opening = current_;
    QPointer<TransportKeeper> self(this);
    // The raw pointer is still good when the result arrives, because release() keeps an entry
    // while isOpening is set. The QPointer is for a result that comes after the keeper is gone.
    opening->open([self, opening](OpenResult result) {
        if (self)
            self->opened(opening, result);
    });
}

void TransportKeeper::opened(RadioTransport *transport, const OpenResult &result) {
    if (auto *entry = owned(transport)) {
        entry->isOpening = false;
        if (entry->isRetired)
            scheduleRelease();
    }
    if (transport != current_) {
        // Ended while the port was opening: it must not stay open.
        if (result.isOpened())
            transport->close();
        // Only the latest cancelled open clears the flag; an earlier one returning late leaves it
        // set.
        if (transport == cancelled_) {
            cancelled_ = nullptr;
            setCancelling(false);
        }
        return;
    }
    if (result.isOpened()) {
        connections_.push_back(QObject::connect(transport, &RadioTransport::incomingChunk, this,
                                                [this, transport](const Bytes &chunk) {
                                                    if (transport == current_)
                                                        handlers_.received(chunk);
                                                }));
        connections_.push_back(
            QObject::connect(transport, &RadioTransport::incomingFinished, this, [this, transport] {
                if (transport == current_)
                    handlers_.ended();
            }));
    }
    // Last: the handler may end the connection.
    auto opened = handlers_.opened;
    // Run through a copy: a handler that ends the connection makes detach() reset handlers_, which
    // would destroy the function while it is still running.
    opened(result);
}

void TransportKeeper::send(Bytes frame) const {
    if (current_ != nullptr)
        current_->send(std::move(frame));
}

void TransportKeeper::end() {
    RadioTransport *transport = current_;
    if (transport == nullptr)
        return;
    // Detached before close(), so signals emitted by the close find no handler.
    detach();
    transport->close();
    if (auto *entry = owned(transport)) {
        entry->isRetired = true;
        // Read after close(): if the open has already returned by now, isOpening is false and
        // there is nothing left to cancel.
        if (entry->isOpening) {
            cancelled_ = transport;
            setCancelling(true);
        }
        scheduleRelease();
    }
}

void TransportKeeper::sayGoodbye(std::function<void()> done) {
    RadioTransport *transport = current_;
    if (transport == nullptr) {
        if (done)
            done();
        return;
    }
    detach();
    if (auto *entry = owned(transport)) {
        // Both flags are set before closeGracefully() is called, so the release queued here keeps
        // the transport until the goodbye's callback has cleared isSayingGoodbye.
        entry->isRetired = true;
        entry->isSayingGoodbye = true;
        scheduleRelease();
    }
    QPointer<TransportKeeper> self(this);
    transport->closeGracefully([self, transport, done = std::move(done)] {
        if (self) {
            if (auto *entry = self->owned(transport)) {
                entry->isSayingGoodbye = false;
                self->scheduleRelease();
            }
        }
        if (done)
            done();
    });
}

void TransportKeeper::detach() {
    for (const auto &connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
    current_ = nullptr;
    handlers_ = {};
}

TransportKeeper::Owned *TransportKeeper::owned(RadioTransport *transport) {
    auto found =
        std::find_if(transports_.begin(), transports_.end(),
                     [transport](const auto &entry) { return entry.transport.get() == transport; });
    return found == transports_.end() ? nullptr : &*found;
}

void TransportKeeper::setCancelling(bool isCancelling) {
    if (isCancelling_ == isCancelling)
        return;
    isCancelling_ = isCancelling;
    emit cancellingChanged();
}

void TransportKeeper::scheduleRelease() {
    if (isReleaseScheduled_)
        return;
    isReleaseScheduled_ = true;
    QMetaObject::invokeMethod(this, &TransportKeeper::release, Qt::QueuedConnection);
}

void TransportKeeper::release() {
    // Cleared first, so a request made while entries are being destroyed queues another pass.
    isReleaseScheduled_ = false;
    std::erase_if(transports_, [](const Owned &entry) {
        return entry.isRetired && !entry.isOpening && !entry.isSayingGoodbye;
    });
    std::erase_if(tests_, [](const auto &test) { return test->isFinished(); });
}

void TransportKeeper::testConnection(const AppSettings &settings,
                                     ConnectionTest::Completion completion) {
    auto built = factory_(settings, nullptr, false);
    if (auto *error = std::get_if<TransportError>(&built)) {
        if (completion)
            completion(*error);
        return;
    }
    QPointer<TransportKeeper> self(this);
    auto test = std::make_unique<ConnectionTest>(
        clock_, std::move(std::get<std::unique_ptr<RadioTransport>>(built)), settings.civAddress(),
        [self, completion = std::move(completion)](ConnectionTest::Result result) {
            if (self)
                self->scheduleRelease();
            if (completion)
                completion(std::move(result));
        });
    ConnectionTest *started = test.get();
    // Stored before start(), so the test is already owned if it completes at once; its release
    // waits for the event loop.
    tests_.push_back(std::move(test));
    started->start();
}

} // namespace orvane
