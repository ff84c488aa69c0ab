/*
 * Runs a network session with a radio as a state machine without I/O of its own: the shell reports
 * socket events, datagrams and timer ticks together with the time, and the core answers through
 * shell calls. The entry points go through run, which handles one piece of work at a time and
 * queues what arrives meanwhile, so the control, CI-V and audio streams can share now_ and the
 * session flags. open creates the control stream, and outgoing CI-V and audio are dropped until
 * isOpen_ holds. Closing, a control disconnect and prolonged silence all end in teardown, which
 * takes effect once.
 */
#include "IcomNetworkCore.h"

#include "CIVAudioPackets.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// Overwrites text that must not outlive its use. The volatile writes are not optimised away.
void wipe(std::string &text) {
    volatile char *bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    // Must follow the loop, which relies on size().
    text.clear();
}

} // namespace

// config is the constructor's own copy, and both texts must be encoded before the body wipes them.
// The audioOrder_ callback captures this, so the object has to stay at one address. A control port
// of 0 selects 50001.
IcomNetworkCore::IcomNetworkCore(IcomNetworkConfig config, NetworkCoreShell &shell)
    : shell_(shell)
    , username_(encodeCredential(config.username))
    , password_(encodeCredential(config.password))
    , controlPort_(config.controlPort != 0 ? config.controlPort : defaultControlPort)
    , receivesAudio_(config.receivesAudio)
    , enablesTransmitAudio_(config.enablesTransmitAudio)
    , random_(std::move(config.random))
    , audioOrder_([this](ByteView pcm16) { shell_.audioReceived(pcm16); })
    , lastGoodbye_(config.lastGoodbye) {
    wipe(config.username);
    wipe(config.password);
    // The draw uses random_, so it has to wait until that member is set. The range leaves out 0.
    tokenRequest_ = static_cast<std::uint16_t>(drawInRange(1, 0xFFFF));
}

std::uint32_t IcomNetworkCore::drawInRange(std::uint32_t low, std::uint32_t high) {
    // Rejection keeps the draw uniform; a source stuck outside the range cannot hang us, it only
    // ends in a slightly uneven fold after a few tries.
    const std::uint64_t span = std::uint64_t{high} - low + 1;
    // The largest multiple of span within 2^32; values from there up would favour the low
    // remainders. For 1 to 0xFFFF the span is 65,535, and only 0xFFFFFFFF is drawn again. The
    // arithmetic is 64-bit because the full 32-bit range has a span of 2^32.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % span;
    std::uint32_t value = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        value = random_();
        if (value < limit)
            break;
    }
    return static_cast<std::uint32_t>(low + value % span);
}

// ---- entry points -------------------------------------------------------------------------

template <typename Work> void IcomNetworkCore::run(MonotonicTime now, Work &&work) {
    // A shell call made by the current work may come straight back into the core. It is queued
    // with its own time and runs once that work has finished, in order of arrival, so it never
    // meets half-changed state.
    if (isRunning_) {
        deferred_.emplace_back([this, now, work = std::forward<Work>(work)]() mutable {
            now_ = now;
            work();
        });
        return;
    }
    isRunning_ = true;
    now_ = now;
    work();
    while (!deferred_.empty()) {
        // Moved out and popped before the call, since the work may itself append to deferred_.
        auto next = std::move(deferred_.front());
        deferred_.pop_front();
        next();
    }
    isRunning_ = false;
}

template <typename Work>
void IcomNetworkCore::runWithBytes(MonotonicTime now, ByteView bytes, Work &&work) {
    // Queued work runs after this call has returned, when the caller's buffer may be gone, so it
    // needs its own copy. The direct path below finishes the work before returning and can use the
    // view as it is.
    if (isRunning_) {
        run(now, [copy = Bytes(bytes.begin(), bytes.end()), work = std::forward<Work>(work)] {
            work(ByteView(copy));
        });
        return;
    }
    run(now, [&] { work(bytes); });
}

void IcomNetworkCore::open(MonotonicTime now) {
    run(now, [this] {
        // An open after close is still answered, with cancelled. A repeated open is ignored and
        // leaves the first attempt and its time-out alone.
        if (isClosed_) {
            shell_.openFinished(OpenResult::cancelled());
            return;
        }
        if (isOpenStarted_)
            return;
        isOpenStarted_ = true;
        isOpenPending_ = true;
        openTimeout_.startOnce(now_ + openTimeout);
        makeStream(
            NetworkStream::control,
            {.transmit = {},
             .releaseSocket = {},
             .ready = [this](const std::optional<TransportError> &error) { controlReady(error); },
             .onPacket = [this](ByteView packet) { controlPacket(packet); },
             .onDisconnect = [this](const TransportError &error) { teardown(error, false); },
             .onLocalNetworkBlocked = [this] { localNetworkBlocked(); }});
        // The stream is created before its socket is requested, so that the first socket event
        // finds it. Events the shell reports from within this call wait in the queue.
        shell_.openSocket(NetworkStream::control, controlPort_);
    });
}

void IcomNetworkCore::socketReady(NetworkStream which, MonotonicTime now) {
    run(now, [this, which] {
        // An event for a stream that has not been created is dropped, here and in the other socket
        // entry points.
        if (auto *stream = streamFor(which))
            stream->socketReady(now_);
    });
}

void IcomNetworkCore::socketWaiting(NetworkStream which, bool localNetworkDenied,
                                    MonotonicTime now) {
    run(now, [this, which, localNetworkDenied] {
        if (auto *stream = streamFor(which))
            stream->socketWaiting(localNetworkDenied);
    });
}

void IcomNetworkCore::socketFailed(NetworkStream which, std::string_view description,
                                   MonotonicTime now) {
    // Copied into a string because the work may be queued beyond the life of the caller's view.
    run(now, [this, which, text = std::string(description)] {
        if (auto *stream = streamFor(which))
            stream->socketFailed(text, now_);
    });
}

void IcomNetworkCore::datagramReceived(NetworkStream which, ByteView datagram, MonotonicTime now) {
    runWithBytes(now, datagram, [this, which](ByteView bytes) {
        if (auto *stream = streamFor(which))
            stream->receive(bytes, now_);
    });
}

void IcomNetworkCore::onTimer(MonotonicTime now) {
    // A tick that comes too early is harmless: runTimers acts only on deadlines at or before now.
    run(now, [this] { runTimers(); });
}

void IcomNetworkCore::send(ByteView civ, MonotonicTime now) {
    runWithBytes(now, civ, [this](ByteView bytes) {
        // Dropped without a report when the session is not open or the length would not fit its
        // 2-byte field. civSendSeq_ advances only for packets that are sent, so a dropped call
        // leaves no gap in the counter.
        if (!isOpen_ || !civ_ || bytes.size() > maxCIVPayload)
            return;
        civ_->sendTracked(makeCIVDataPacket(bytes, civSendSeq_++, civ_->address()), now_);
    });
}

void IcomNetworkCore::sendAudio(ByteView pcm16, MonotonicTime now) {
    runWithBytes(now, pcm16, [this](ByteView bytes) {
        if (!isOpen_ || !audio_ || audio_->stage() != IcomUDPStream::Stage::ready)
            return;
        // Each slice is a packet with its own counter value. With 2-byte samples the limit is
        // 1,364 bytes, so 3,000 bytes go out as 1,364, 1,364 and 272. The limit is a whole number
        // of samples, so slicing splits none, and empty input sends nothing.
        for (std::size_t at = 0; at < bytes.size(); at += maxAudioPayload) {
            const ByteView slice = bytes.subspan(at, std::min(maxAudioPayload, bytes.size() - at));
            audio_->sendTracked(makeAudioPacket(slice, audioSendSeq_++, audio_->address()), now_);
        }
    });
}

void IcomNetworkCore::close(MonotonicTime now) {
    run(now, [this] { teardown(std::nullopt, false); });
}

void IcomNetworkCore::closeGracefully(MonotonicTime now) {
    // Differs from close only in that the shell is told teardownFinished, even if the session was
    // already closed.
    run(now, [this] { teardown(std::nullopt, true); });
}

// ---- streams and timers -------------------------------------------------------------------

IcomUDPStream &IcomNetworkCore::makeStream(NetworkStream which,
                                           IcomUDPStream::Callbacks callbacks) {
    // These two replace whatever the caller passed, which is why open leaves them empty; they tie
    // the stream's output to its own socket.
    callbacks.transmit = [this, which](ByteView datagram) { shell_.transmit(which, datagram); };
    callbacks.releaseSocket = [this, which] { shell_.releaseSocket(which); };
    auto stream = std::make_unique<IcomUDPStream>(drawInRange(0x01000000, 0xFFFFFFFF), now_,
                                                  std::move(callbacks));
    auto &slot = which == NetworkStream::control ? control_
                 : which == NetworkStream::civ   ? civ_
                                                 : audio_;
    // Assigning destroys a stream already held in the slot, so this must not run from inside that
    // stream's own callbacks.
    slot = std::move(stream);
    return *slot;
}

IcomUDPStream *IcomNetworkCore::streamFor(NetworkStream which) {
    switch (which) {
    case NetworkStream::control:
        return control_.get();
    case NetworkStream::civ:
        return civ_.get();
    case NetworkStream::audio:
        return audio_.get();
    }
    return nullptr;
}

const IcomUDPStream *IcomNetworkCore::stream(NetworkStream which) const {
    return const_cast<IcomNetworkCore *>(this)->streamFor(which);
}

std::optional<MonotonicTime> IcomNetworkCore::nextDeadline() const {
    // These must be the same deadlines that runTimers examines. One left out here would be served
    // only when some other timer happened to wake the core.
    std::optional<MonotonicTime> next = earliest(openTimeout_.at(), tokenTimer_.at());
    next = earliest(next, earliest(resendTimer_.at(), busyRetryTimer_.at()));
    next = earliest(next, earliest(audioOrderDeadline(), silenceDeadline()));
    for (const auto *stream : {control_.get(), civ_.get(), audio_.get()}) {
        if (stream)
            next = earliest(next, stream->nextDeadline());
    }
    return next;
}

std::optional<MonotonicTime> IcomNetworkCore::audioOrderDeadline() const {
    // Held audio waits only while it can still be played.
    if (isClosed_ || !audio_ || audio_->stage() == IcomUDPStream::Stage::closed)
        return std::nullopt;
    return audioOrder_.nextDeadline();
}

std::optional<MonotonicTime> IcomNetworkCore::silenceDeadline() const {
    if (!isOpen_ || isClosed_)
        return std::nullopt;
    // The latest time across the streams counts, so traffic on one keeps the session alive while
    // the others are quiet. With control last heard at 10 s and CI-V at 12 s, the limit runs from
    // 12 s. If nothing has been heard, there is no deadline.
    std::optional<MonotonicTime> heard;
    for (const auto *stream : {control_.get(), civ_.get(), audio_.get()}) {
        if (stream && stream->lastHeard() && (!heard || *stream->lastHeard() > *heard))
            heard = stream->lastHeard();
    }
    if (!heard)
        return std::nullopt;
    return *heard + silenceLimit;
}

void IcomNetworkCore::runTimers() {
    // One due timer at a time, earliest first, so that a teardown by one silences the rest.
    // Ties go open time-out, token renewal, the streams' timers, the control resends, the audio
    // order, then the silence rule, so that a datagram due at the same time still counts.
    while (true) {
        const auto isDue = [this](std::optional<MonotonicTime> at) { return at && *at <= now_; };
        std::optional<MonotonicTime> first;
        int which = -1;
        // Positions here are the case numbers below, so a new entry needs its own case and a
        // higher loop bound. The strict comparison lets the lower position win a tie. With a
        // renewal due at 5 s and the open time-out at 7 s, a tick at 8 s serves the renewal, then
        // gathers all deadlines afresh.
        const std::optional<MonotonicTime> candidates[] = {
            openTimeout_.at(),
            tokenTimer_.at(),
            control_ ? control_->nextDeadline() : std::nullopt,
            civ_ ? civ_->nextDeadline() : std::nullopt,
            audio_ ? audio_->nextDeadline() : std::nullopt,
            resendTimer_.at(),
            busyRetryTimer_.at(),
            audioOrderDeadline(),
            silenceDeadline()};
        for (int i = 0; i < 9; ++i) {
            if (isDue(candidates[i]) && (!first || *candidates[i] < *first)) {
                first = candidates[i];
                which = i;
            }
        }
        switch (which) {
        case 0:
            // Each core timer is fired before its handler runs. fire does not check whether the
            // deadline is due, so calling it afterwards would use up a deadline the handler had
            // just set.
            openTimeout_.fire(now_);
            openTimedOut();
            break;
        case 1:
            tokenTimer_.fire(now_);
            sendControl(makeTokenPacket(ControlRequest::tokenRenewal, nextRequest()));
            break;
        case 2:
            control_->onTimer(now_);
            break;
        case 3:
            civ_->onTimer(now_);
            break;
        case 4:
            audio_->onTimer(now_);
            break;
        case 5:
            resendTimer_.fire(now_);
            resendControlRequest();
            break;
        case 6:
            busyRetryTimer_.fire(now_);
            sendLogin();
            break;
        case 7:
            audioOrder_.onTimer(now_);
            break;
        case 8:
            // teardown sets isClosed_, which empties silenceDeadline; without that the loop would
            // pick this case again and again.
            teardown(TransportError::timeout("hearing from the radio"), false);
            break;
        default:
            return;
        }
    }
}

LinkStatistics IcomNetworkCore::statistics(MonotonicTime now) const {
    LinkStatistics figures;
    std::vector<Duration> recent;
    for (const auto *stream : {control_.get(), civ_.get(), audio_.get()}) {
        if (stream == nullptr)
            continue;
        const auto &counts = stream->receiveCounts();
        figures.packetsReceived += counts.received;
        figures.packetsLost += counts.lost;
        figures.packetsRecovered += counts.recovered;
        figures.packetsRejected += stream->rejected();
        for (const auto &trip : stream->roundTrips()) {
            // Older round trips are left out so that the median reflects current conditions.
            if (now - trip.at <= LinkStatistics::window)
                recent.push_back(trip.time);
        }
    }
    if (audio_) {
        const auto &audio = audioOrder_.counters();
        // Late and duplicate audio packets did arrive, so they count as received, while concealed
        // ones count as lost. Both are added to the figures gathered from the streams above.
        figures.packetsReceived += audio.delivered + audio.late + audio.duplicates;
        figures.packetsLost += audio.concealed;
        figures.audioConcealed = audio.concealed;
        figures.audioLate = audio.late;
    }
    figures.roundTrip = median(std::move(recent));
    return figures;
}

// ---- teardown -----------------------------------------------------------------------------

void IcomNetworkCore::teardown(const std::optional<TransportError> &error, bool reportsCompletion) {
    if (isClosed_) {
        if (reportsCompletion)
            shell_.teardownFinished();
        return;
    }
    // Set before any stream is touched: should a call below report a disconnect, the nested
    // teardown finds the session closed and returns.
    isClosed_ = true;
    openTimeout_.cancel();
    tokenTimer_.cancel();
    resendTimer_.cancel();
    busyRetryTimer_.cancel();
    awaiting_ = Awaiting::nothing;
    // The close packet must go out before civ_->close(), and isOpen_ may be cleared only after
    // this test.
    if (isOpen_ && civ_)
        civ_->sendTracked(makeCIVOpenClosePacket(false, civSendSeq_++, civ_->address()), now_);
    if (audio_)
        audio_->close();
    if (civ_)
        civ_->close();
    if (control_) {
        // The control stream closes last because the token removal travels over it; without a
        // session token there is nothing to remove. The streams stay in their slots, since
        // teardown may be running inside a callback of one of them.
        if (token_ != SessionToken{}) {
            sendControl(makeTokenPacket(ControlRequest::tokenRemoval, nextRequest()));
            hasSaidGoodbye_ = true;
        }
        control_->close();
    }
    isOpen_ = false;
    // The flag is cleared as it is read, so a pending open gets one answer: failed if there is an
    // error, cancelled on a plain close.
    if (std::exchange(isOpenPending_, false))
        shell_.openFinished(error ? OpenResult::failed(*error) : OpenResult::cancelled());
    shell_.incomingFinished();
    // Every socket was released above, after its goodbye: the graceful close is complete.
    if (reportsCompletion)
        shell_.teardownFinished();
}

} // namespace orvane
