/*
 * Runs the connection core on a network thread of its own, giving it Qt sockets, one timer and the
 * current time, and links it to the front object that callers use. Front calls are posted to that
 * thread and enter the core through `drive`, apart from the statistics query, which only reads.
 * Results come back as queued calls on the front's thread, while receive audio goes straight into
 * the ring buffer and its counters into atomics. A process-wide log of goodbyes lets a new
 * connection know how recently the same radio was left.
 */
#include "IcomNetworkTransport.h"

#include "IcomNetworkCore.h"
#include "audio/AudioRingBuffer.h"
#include "runtime/HandedOff.h"
#include "runtime/QtClock.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <array>
#include <map>
#include <mutex>

namespace orvane {

namespace {

// Sizes the arrays that `indexOf` indexes without a range check, so it must grow with
// `NetworkStream`, whose values must run from 0 without gaps.
constexpr std::size_t streamCount = 3;

std::size_t indexOf(NetworkStream stream) {
    return static_cast<std::size_t>(stream);
}

/// When each radio (host and control port) was last told goodbye by a transport of this
/// process. A radio lets the old session go a moment after the goodbye, so a connection made at
/// once may still find it busy.
class GoodbyeLog {
public:
    void record(const QString &radio, MonotonicTime at) {
        const std::lock_guard lock(mutex_);
        last_[radio] = at;
    }
    // Returns a copy taken under the lock, so the caller holds nothing that a later `record` could
    // change; nullopt when this radio has no entry.
    std::optional<MonotonicTime> last(const QString &radio) const {
        const std::lock_guard lock(mutex_);
        const auto found = last_.find(radio);
        if (found == last_.end())
            return std::nullopt;
        return found->second;
    }

private:
    // Every worker in the process shares the one log, each from its own network thread.
    mutable std::mutex mutex_;
    std::map<QString, MonotonicTime> last_;
};

GoodbyeLog &goodbyes() {
    static GoodbyeLog log;
    return log;
}

} // namespace

/// The transport's life on its own thread: the core, its sockets and its timer. Every member is
/// touched only there.
class IcomNetworkTransport::Worker final : public NetworkCoreShell {
public:
    // The initialisers follow the declaration order of the fields: `goodbyeKey_` and `core_` read
    // `clock_` and `audioSink_`, so these must stay declared above them. The core gets `*this` as
    // its shell before `timer_` exists, which works because its constructor opens nothing.
    Worker(IcomNetworkTransport &front, const Config &config, QObject *context)
        : front_(front)
        , context_(context)
        , clock_(*front.clock_)
        , host_(config.host)
        , audioSink_(front.audioSink_.get())
        , goodbyeKey_(goodbyeKey(config, clock_))
        , core_(coreConfig(config, audioSink_ != nullptr, clock_), *this)
        , timer_(clock_.makeTimer(
              [this] { drive([this](MonotonicTime now) { core_.onTimer(now); }); })) {}

    ~Worker() override {
        // Quietly: the front is going away and wants no more callbacks.
        for (auto &socket : sockets_)
            delete socket.data();
    }

    /// Runs one entry point of the core with the current time, then re-arms the one timer for
    /// whatever the core needs next.
    template <typename Call> void drive(Call &&call) {
        // The deadline is read after the call, since the call may have moved it. A socket signal
        // raised inside a core callback can nest one `drive` in another; the core queues the inner
        // work, and the outer `drive` arms the timer last, once that work is done.
        call(clock_.now());
        if (const auto deadline = core_.nextDeadline())
            timer_->start(*deadline);
        else
            timer_->cancel();
    }

    IcomNetworkCore &core() { return core_; }

    // NetworkCoreShell
    void openSocket(NetworkStream stream, std::uint16_t port) override {
        // The first stream's lookup serves the later ones too, so all streams talk to the same
        // address even if the name has several.
        if (address_) {
            connectSocket(stream, port);
            return;
        }
        // Queued before anything else, because `resolved` serves whatever is in this list; a
        // stream asked for during a lookup just joins it and starts no second one.
        pendingOpens_.emplace_back(stream, port);
        if (isResolving_)
            return;
        QHostAddress literal;
        if (literal.setAddress(host_)) {
            resolved(literal, {});
            return;
        }
        isResolving_ = true;
        // With `context_` as receiver the result arrives on the network thread, where the core may
        // be touched.
        QHostInfo::lookupHost(host_, context_, [this](const QHostInfo &info) {
            isResolving_ = false;
            // Kept in a local because `chosen` points into it until `resolved` has copied the
            // address.
            const auto addresses = info.addresses();
            // Prefer IPv4: the radios listen on IPv4 only.
            auto chosen =
                std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress &a) {
                    return a.protocol() == QAbstractSocket::IPv4Protocol;
                });
            if (chosen == addresses.end() && !addresses.isEmpty())
                chosen = addresses.begin();
            // A lookup can succeed with an empty list; it has no error text of its own, so the
            // fixed one stands in.
            if (info.error() != QHostInfo::NoError || chosen == addresses.end())
                resolved({}, info.error() != QHostInfo::NoError ? info.errorString()
                                                                : QStringLiteral("Host not found"));
            else
                resolved(*chosen, {});
        });
    }

    void transmit(NetworkStream stream, ByteView datagram) override {
        // Null once the stream is released. Datagrams for a socket that is not connected are
        // dropped, not queued.
        QUdpSocket *socket = sockets_[indexOf(stream)];
        if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(reinterpret_cast<const char *>(datagram.data()),
                      static_cast<qint64>(datagram.size()));
    }

    void releaseSocket(NetworkStream stream) override {
        QPointer<QUdpSocket> &socket = sockets_[indexOf(stream)];
        // Signals are cut first so that closing cannot call back into the core. The deletion is
        // deferred because the release may come from within this socket's own `readyRead` handler,
        // which still uses the pointer.
        if (socket) {
            socket->disconnect();
            socket->close();
            socket->deleteLater();
        }
        socket = nullptr;
    }

    void civReceived(ByteView chunk) override {
        // The chunk may lie in the receive buffer, which the next datagram overwrites, while the
        // signal is emitted later on the front's thread.
        Bytes copy(chunk.begin(), chunk.end());
        IcomNetworkTransport *front = &front_;
        QMetaObject::invokeMethod(
            front, HandedOff([front, copy = std::move(copy)] { emit front->incomingChunk(copy); }),
            Qt::QueuedConnection);
    }

    // The jitter buffer takes writes from any thread, so the samples go in here, on the
    // network thread, with no hop through the event queue.
    void audioReceived(ByteView pcm16) override {
        // `audioSink_` is not null here: `coreConfig` asks for receive audio only when there is a
        // sink.
        audioSink_->writePCM16(pcm16);
        const auto &counters = core_.audioCounters();
        auto &published = front_.audioCounters_;
        // Relaxed order is enough for figures that guard no other data. They are published only
        // when audio is handed on, so a duplicate dropped now shows up with the next audio
        // delivered.
        published.delivered.store(counters.delivered, std::memory_order_relaxed);
        published.concealed.store(counters.concealed, std::memory_order_relaxed);
        published.late.store(counters.late, std::memory_order_relaxed);
        published.duplicates.store(counters.duplicates, std::memory_order_relaxed);
        published.restarts.store(counters.restarts, std::memory_order_relaxed);
    }

    void openFinished(const OpenResult &result) override {
        IcomNetworkTransport *front = &front_;
        QMetaObject::invokeMethod(front,
                                  HandedOff([front, result] { front->deliverOpenResult(result); }),
                                  Qt::QueuedConnection);
    }

    void incomingFinished() override {
        // Logged before the signal is queued, so a reconnect made in answer to `incomingFinished`
        // already finds this goodbye. Without a token removal the radio was told nothing, and
        // nothing is logged.
        if (core_.hasSaidGoodbye())
            goodbyes().record(goodbyeKey(), clock_.now());
        IcomNetworkTransport *front = &front_;
        QMetaObject::invokeMethod(front, HandedOff([front] { emit front->incomingFinished(); }),
                                  Qt::QueuedConnection);
    }

    void teardownFinished() override {
        IcomNetworkTransport *front = &front_;
        QMetaObject::invokeMethod(front, HandedOff([front] { front->finishGracefulClose(); }),
                                  Qt::QueuedConnection);
    }

private:
    // Times of one clock only compare with times of the same clock.
    static QString goodbyeKey(const Config &config, const Clock &clock) {
        // Gives for example `shack:50001@` and the clock's address as a number. Two transports
        // find each other's goodbyes only with the same host text, port and clock object.
        return config.host + QLatin1Char(':') + QString::number(config.port) + QLatin1Char('@') +
               QString::number(reinterpret_cast<quintptr>(&clock));
    }
    QString goodbyeKey() const { return goodbyeKey_; }

    static IcomNetworkConfig coreConfig(const Config &config, bool receivesAudio, Clock &clock) {
        IcomNetworkConfig core;
        core.username = config.username.toStdString();
        core.password = config.password.toStdString();
        core.controlPort = config.port;
        core.receivesAudio = receivesAudio;
        core.enablesTransmitAudio = config.enablesTransmitAudio;
        core.random = [] { return QRandomGenerator::system()->generate(); };
        // Read once, when the worker is built: a goodbye logged after that does not count for this
        // connection.
        core.lastGoodbye = goodbyes().last(goodbyeKey(config, clock));
        return core;
    }

    void resolved(const QHostAddress &address, const QString &error) {
        // The list is emptied before the loops, because connecting or reporting a failure can lead
        // the core to ask for another socket, which would change the list while it is walked.
        const auto opens = std::exchange(pendingOpens_, {});
        if (address.isNull()) {
            const std::string description = error.toStdString();
            for (const auto &open : opens) {
                const NetworkStream stream = open.first;
                drive([&](MonotonicTime now) { core_.socketFailed(stream, description, now); });
            }
            // `address_` stays empty, so a later `openSocket` resolves the host again.
            return;
        }
        address_ = address;
        for (const auto &[stream, port] : opens)
            connectSocket(stream, port);
    }

    void connectSocket(NetworkStream stream, std::uint16_t port) {
        auto *socket = new QUdpSocket(context_);
        // The socket, its handlers and the peer port are all in place before `connectToHost`,
        // whose signals may lead straight to `transmit` or `readDatagrams`, which look them up.
        sockets_[indexOf(stream)] = socket;
        QObject::connect(socket, &QUdpSocket::connected, socket, [this, stream] {
            drive([&](MonotonicTime now) { core_.socketReady(stream, now); });
        });
        QObject::connect(socket, &QUdpSocket::errorOccurred, socket, [this, stream, socket] {
            const std::string description = socket->errorString().toStdString();
            drive([&](MonotonicTime now) { core_.socketFailed(stream, description, now); });
        });
        QObject::connect(socket, &QUdpSocket::readyRead, socket,
                         [this, stream, socket] { readDatagrams(stream, socket); });
        peerPorts_[indexOf(stream)] = port;
        socket->connectToHost(*address_, port);
    }

    void readDatagrams(NetworkStream stream, QUdpSocket *socket) {
        // The socket is asked only while it is still ours: a datagram handed on may end the
        // connection, and a released socket is closing and has nothing left to read.
        while (sockets_[indexOf(stream)] == socket && socket->hasPendingDatagrams()) {
            const qint64 size = socket->pendingDatagramSize();
            // Sized for exactly the next datagram, so none is cut short; a size of -1, meaning
            // none is pending, becomes 0.
            buffer_.resize(static_cast<std::size_t>(std::max<qint64>(size, 0)));
            QHostAddress sender;
            quint16 senderPort = 0;
            const qint64 read =
                socket->readDatagram(reinterpret_cast<char *>(buffer_.data()),
                                     static_cast<qint64>(buffer_.size()), &sender, &senderPort);
            if (read < 0)
                break;
            // Only the radio speaks on this stream: anything else is not ours to read.
            if (sender != *address_ || senderPort != peerPorts_[indexOf(stream)])
                continue;
            // Covers the bytes actually read and is valid only until the next pass resizes the
            // buffer.
            const ByteView datagram(buffer_.data(), static_cast<std::size_t>(read));
            drive([&](MonotonicTime now) { core_.datagramReceived(stream, datagram, now); });
        }
    }

    IcomNetworkTransport &front_;
    QObject *context_;
    Clock &clock_;
    const QString host_;
    AudioRingBuffer *const audioSink_; // the front owns it and outlives this worker
    const QString goodbyeKey_;
    IcomNetworkCore core_;
    std::unique_ptr<Timer> timer_;
    // Empty until the host is resolved, then kept for the worker's life; `connectSocket` and
    // `readDatagrams` dereference it unchecked.
    std::optional<QHostAddress> address_;
    bool isResolving_ = false;
    std::vector<std::pair<NetworkStream, std::uint16_t>> pendingOpens_;
    std::array<QPointer<QUdpSocket>, streamCount> sockets_{};
    std::array<quint16, streamCount> peerPorts_{};
    Bytes buffer_;
};

// `clock_` and `audioSink_` must be set before the worker is made, since it reads both from the
// front. `config` is captured by reference, so `run` has to finish the work before it returns.
IcomNetworkTransport::IcomNetworkTransport(Config config, QObject *parent)
    : RadioTransport(parent)
    , host_(config.host)
    , port_(config.port)
    , enablesTransmitAudio_(config.enablesTransmitAudio)
    , audioSink_(config.audioSink)
    , clock_(config.clock ? config.clock : std::make_shared<QtClock>())
    , thread_(QStringLiteral("Orvane.network")) {
    // The worker, its sockets and its timer are made on the thread that runs them.
    thread_.run(
        [this, &config] { worker_ = std::make_unique<Worker>(*this, config, thread_.context()); });
    thread_.setStop([this] { worker_.reset(); });
}

IcomNetworkTransport::~IcomNetworkTransport() = default;

void IcomNetworkTransport::open(OpenCompletion completion) {
    openCompletion_ = std::move(completion);
    thread_.post(
        [this] { worker_->drive([this](MonotonicTime now) { worker_->core().open(now); }); });
}

void IcomNetworkTransport::send(Bytes bytes) {
    thread_.post([this, bytes = std::move(bytes)] {
        worker_->drive([&](MonotonicTime now) { worker_->core().send(bytes, now); });
    });
}

void IcomNetworkTransport::sendAudio(Bytes pcm16) {
    thread_.post([this, pcm16 = std::move(pcm16)] {
        worker_->drive([&](MonotonicTime now) { worker_->core().sendAudio(pcm16, now); });
    });
}

void IcomNetworkTransport::readStatistics(StatisticsCompletion completion) {
    // A few hundred bytes of figures cross the threads, never the core itself.
    QPointer<IcomNetworkTransport> self(this);
    // Reads the core without `drive`, as a const query moves no deadline. If the front is
    // destroyed before the queued reply runs, the completion is not called.
    thread_.post([this, self, completion = std::move(completion)]() mutable {
        const auto figures = worker_->core().statistics(clock_->now());
        QMetaObject::invokeMethod(this,
                                  HandedOff([self, figures, completion = std::move(completion)] {
                                      if (self && completion)
                                          completion(figures);
                                  }),
                                  Qt::QueuedConnection);
    });
}

void IcomNetworkTransport::close() {
    thread_.post(
        [this] { worker_->drive([this](MonotonicTime now) { worker_->core().close(now); }); });
}

void IcomNetworkTransport::closeGracefully(std::function<void()> completion) {
    gracefulCompletions_.push_back(std::move(completion));
    // Only the first call starts the one-second bound; later calls share it. With calls at 0 s and
    // 0.6 s, both completions run by about 1 s, even if the core has not reported back.
    if (!gracefulBound_) {
        gracefulBound_ = clock_->makeTimer([this] { finishGracefulClose(); });
        gracefulBound_->start(clock_->now() + std::chrono::seconds(1));
    }
    thread_.post([this] {
        worker_->drive([this](MonotonicTime now) { worker_->core().closeGracefully(now); });
    });
}

void IcomNetworkTransport::deliverOpenResult(const OpenResult &result) {
    // Taken out before it is called, so it runs at most once and may itself call `open` with a new
    // completion.
    if (auto completion = std::exchange(openCompletion_, {}))
        completion(result);
}

void IcomNetworkTransport::finishGracefulClose() {
    if (gracefulBound_)
        gracefulBound_->cancel();
    // Reached from both the bound's timer and the core's `teardownFinished`; whichever comes first
    // runs the completions, and the other finds the list empty. A completion that calls
    // `closeGracefully` adds to the fresh list, not the one being walked.
    for (auto &completion : std::exchange(gracefulCompletions_, {})) {
        if (completion)
            completion();
    }
}

AudioReorder::Counters IcomNetworkTransport::audioCounters() const {
    // Five separate loads, so the figures may straddle an update on the network thread. Their
    // order must match the fields of `AudioReorder::Counters`.
    return {audioCounters_.delivered.load(std::memory_order_relaxed),
            audioCounters_.concealed.load(std::memory_order_relaxed),
            audioCounters_.late.load(std::memory_order_relaxed),
            audioCounters_.duplicates.load(std::memory_order_relaxed),
            audioCounters_.restarts.load(std::memory_order_relaxed)};
}

} // namespace orvane
