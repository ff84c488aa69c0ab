#include "CivMultiplexer.h"

#include "CivMultiplexerReads.h"

#include "protocol/CIVCommandCodes.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

constexpr std::uint8_t civOk = 0xFB;
constexpr std::uint8_t civNg = 0xFA;
constexpr std::uint8_t setFrequencyQuietly = 0x00;
constexpr std::uint8_t setModeQuietly = 0x01;
constexpr std::uint8_t cwText = 0x17;
constexpr std::uint8_t transmitControl = 0x1C;

Bytes frameBytes(const CIVFrame &frame) {
    Bytes bytes(frame.payload.size() + 6);
    bytes[0] = civPreamble;
    bytes[1] = civPreamble;
    bytes[2] = frame.to;
    bytes[3] = frame.from;
    bytes[4] = frame.command;
    std::copy(frame.payload.begin(), frame.payload.end(), bytes.begin() + 5);
    bytes.back() = civEndOfMessage;
    return bytes;
}

bool hasPayload(const CIVFrame &frame, std::initializer_list<std::uint8_t> payload) {
    return std::equal(frame.payload.begin(), frame.payload.end(), payload.begin(), payload.end());
}

/// What a client's frame asks of the line.
enum class Kind { request, quietSet, key, unkey, refused, dropped };

Kind kindOf(const CIVFrame &frame, bool readsOnly) {
    if (readsOnly) {
        // A radio never answers an announcement: an FA for one would be taken for the answer to
        // the client's next request.
        if (frame.command == setFrequencyQuietly || frame.command == setModeQuietly)
            return Kind::dropped;
        return isCivRead(frame) ? Kind::request : Kind::refused;
    }
    switch (frame.command) {
    case setFrequencyQuietly:
    case setModeQuietly:
        // The radio takes these without a word: nothing on the line waits for an answer.
        return Kind::quietSet;
    case cwText:
        // Sent text keys the transmitter in CW for as long as the text lasts, outside the
        // watchdog and the program key's rules.
        return Kind::refused;
    case transmitControl:
        if (hasPayload(frame, {0x00, 0x01}))
            return Kind::key;
        if (hasPayload(frame, {0x00, 0x00}))
            return Kind::unkey;
        // The tuner's tune puts a carrier on the air.
        if (hasPayload(frame, {0x01, 0x02}))
            return Kind::refused;
        return Kind::request;
    default:
        return Kind::request;
    }
}

} // namespace

CivMultiplexer::CivMultiplexer(Clock &clock, Handlers handlers)
    : clock_(clock)
    , handlers_(std::move(handlers))
    , timer_(clock.makeTimer([this] { timerFired(); })) {}

CivMultiplexer::~CivMultiplexer() = default;

void CivMultiplexer::sendOwn(const Bytes &frame, Own kind) {
    const auto now = clock_.now();
    const bool isPollOverdue = !lastOwnSent_ || now - *lastOwnSent_ >= ownPollShare;
    if (kind == Own::poll && !isPollOverdue && (held_ || hasReadyRequest()))
        return;
    if (held_) {
        ownWaiting_.push_back(frame);
        return;
    }
    sendOwnNow(frame, kind == Own::poll, now);
}

void CivMultiplexer::sendOwnNow(const Bytes &frame, bool isPoll, MonotonicTime now) {
    lastOwnSent_ = now;
    // A frame is whole from the session: preambles, addresses, command, end. Answered to
    // another address (a station program's own), its answer is told apart by that.
    if (frame.size() >= 6 && frame[3] == controllerAddress && frame[4] != setFrequencyQuietly &&
        frame[4] != setModeQuietly) {
        CIVFrame request{.to = frame[2],
                         .from = frame[3],
                         .command = frame[4],
                         .payload = Bytes(frame.begin() + 5, frame.end() - 1)};
        const bool isRead = isPoll || isCivRead(request);
        if (isScopeOutputSet(request, civcode::on) || isScopeOutputSet(request, civcode::off))
            ownScopeOutput_ = isScopeOutputSet(request, civcode::on);
        remember({std::nullopt, controllerAddress, std::move(request), isRead, now});
    }
    handlers_.toRadio(frame);
    // A client waits for its key's answer, and the poll loop would ask whether the radio
    // transmits only later in its cycle: a program's driver gives up within a second or so.
    const bool isKeyOn =
        frame.size() == 8 && frame[4] == transmitControl && frame[5] == 0x00 && frame[6] == 0x01;
    const bool keyAwaited = std::any_of(clients_.begin(), clients_.end(),
                                        [](const auto &entry) { return entry.second.awaitsKey; });
    if (isKeyOn && keyAwaited) {
        const CIVFrame read{.to = radioAddress_,
                            .from = controllerAddress,
                            .command = transmitControl,
                            .payload = {0x00}};
        remember({std::nullopt, controllerAddress, read, true, now});
        handlers_.toRadio(frameBytes(read));
    }
}

void CivMultiplexer::radioFrame(const CIVFrame &frame) {
    // Echoes of what went on the line, and anyone else's traffic: the session sorts them out.
    if (frame.from != radioAddress_ || frame.to != controllerAddress) {
        const bool isReport = frame.from == radioAddress_ && frame.to == broadcastAddress;
        handlers_.toSession(frame);
        if (isReport) {
            // A client may go inside the session's handler; the rest still hear the report.
            std::vector<ClientId> listeners;
            for (const auto &[id, client] : clients_)
                if (client.options.hearsReports)
                    listeners.push_back(id);
            for (const auto id : listeners)
                deliver(id, frame);
        }
        return;
    }
    const bool isWaveform = frame.command == civcode::scope && !frame.payload.empty() &&
                            frame.payload[0] == civcode::scopeWaveform;
    if (isWaveform) {
        handlers_.toSession(frame);
        if (scopeWatchers_ > 0)
            deliverWaveform(frame);
        return;
    }
    if (!held_ && asked_.empty()) {
        // Nothing asked is remembered: nothing to tell apart.
        handlers_.toSession(frame);
        pump();
        return;
    }
    routeAnswer(frame);
}

CivMultiplexer::ClientId CivMultiplexer::addClient(ClientOptions options,
                                                   std::function<void()> outputReady) {
    const auto id = nextClient_++;
    auto &client = clients_[id];
    client.options = options;
    client.outputReady = std::move(outputReady);
    return id;
}

void CivMultiplexer::removeClient(ClientId client) {
    const auto found = clients_.find(client);
    if (found == clients_.end())
        return;
    if (found->second.watchesScope)
        --scopeWatchers_;
    clients_.erase(found);
    ++generation_;
    std::erase_if(requests_, [client](const Request &request) { return request.client == client; });
    // A request of its already on the line keeps it until answered: the answer is nobody's, and
    // given to the session it would be taken for the answer to the session's own request.
    if (keyedBy_ == client) {
        keyedBy_.reset();
        handlers_.unkey();
    }
    pump();
}

void CivMultiplexer::clientBytes(ClientId client, ByteView bytes) {
    const auto found = clients_.find(client);
    if (found == clients_.end())
        return;
    const auto generation = generation_;
    // Taken whole first: an echo's reader may drop the client.
    std::vector<CIVFrame> frames = found->second.parser.parse(bytes);
    for (const auto &frame : frames) {
        if (generation_ != generation || !clients_.contains(client))
            return;
        take(client, frame);
    }
    pump();
}

void CivMultiplexer::take(ClientId id, const CIVFrame &frame) {
    auto &client = clients_.at(id);
    if (client.options.wantsEchoes)
        deliver(id, frame);
    // No other radio is on this line, and a broadcast set would change the radio unanswered.
    if (frame.to != radioAddress_)
        return;
    if (client.waitingRequests >= maxWaitingRequests)
        return;
    ++client.waitingRequests;
    requests_.push_back({id, frame});
}

bool CivMultiplexer::hasReadyRequest() const {
    return std::any_of(requests_.begin(), requests_.end(), [this](const Request &request) {
        return !clients_.at(request.client).awaitsKey;
    });
}

void CivMultiplexer::pump() {
    if (isPumping_)
        return;
    isPumping_ = true;
    while (!held_) {
        const auto generation = generation_;
        while (!held_ && !ownWaiting_.empty()) {
            auto frame = std::move(ownWaiting_.front());
            ownWaiting_.pop_front();
            sendOwnNow(frame, false, clock_.now());
        }
        if (held_ || generation_ != generation)
            continue;
        const auto next = std::find_if(requests_.begin(), requests_.end(), [this](const auto &r) {
            return !clients_.at(r.client).awaitsKey;
        });
        if (next == requests_.end())
            break;
        const auto kind = kindOf(next->frame, clients_.at(next->client).options.readsOnly);
        // The session's answers first: one that comes after the client's request went is told
        // apart by what it answers, but its request's time is the session's to wait. FB and FA
        // tell nothing apart, so a client's set waits until no set of the session's is open.
        const auto now = clock_.now();
        if ((kind == Kind::request || kind == Kind::quietSet) && awaitsOwnAnswer(now))
            break;
        if (kind == Kind::request && !isCivRead(next->frame) && ownSetDeadline(now))
            break;
        const Request request = std::move(*next);
        requests_.erase(next);
        --clients_.at(request.client).waitingRequests;
        serve(request);
    }
    isPumping_ = false;
    arm();
}

bool CivMultiplexer::serve(const Request &request) {
    auto &client = clients_.at(request.client);
    const auto kind = kindOf(request.frame, client.options.readsOnly);
    // Its own waveform stops at once; the radio's output may still be the session's to use.
    if (isScopeOutputSet(request.frame, civcode::off) && kind == Kind::request &&
        std::exchange(client.watchesScope, false))
        --scopeWatchers_;
    // The session's scope still runs on the radio's output, or on the scope itself: a client
    // turning either off is answered as the radio would answer it, and the radio goes on
    // sending, rather than the session's waterfall stalling until it next turns them on.
    const bool turnsScopeOff = isScopeOutputSet(request.frame, civcode::off) ||
                               (request.frame.command == civcode::scope &&
                                hasPayload(request.frame, {civcode::scopeOnOff, civcode::off}));
    if (kind == Kind::request && turnsScopeOff && ownScopeOutput_) {
        answer(request.client, request.frame.from, KeyAnswer::accepted);
        return false;
    }
    auto toRadio = [&] {
        // The radio answers whom the frame came from, and only our address is sure to be
        // nobody else's on the line.
        CIVFrame frame = request.frame;
        frame.from = controllerAddress;
        handlers_.toRadio(frameBytes(frame));
    };
    switch (kind) {
    case Kind::dropped:
        return false;
    case Kind::quietSet:
        toRadio();
        if (handlers_.clientSet)
            handlers_.clientSet(request.frame);
        return false;
    case Kind::request:
        held_ =
            Hold{request.client, request.frame.from, clock_.now() + replyTimeout, request.frame};
        toRadio();
        return true;
    case Kind::refused:
        answer(request.client, request.frame.from, KeyAnswer::refused);
        return false;
    case Kind::unkey:
        keyedBy_.reset();
        handlers_.unkey();
        answer(request.client, request.frame.from, KeyAnswer::accepted);
        return false;
    case Kind::key: {
        // Waiting from the start: the key may go out, or be settled, while it is being started.
        client.awaitsKey = true;
        client.keyFrom = request.frame.from;
        const auto generation = generation_;
        const auto start = handlers_.key();
        if (generation_ != generation || !clients_.contains(request.client))
            return false;
        if (start.keyed)
            keyedBy_ = request.client;
        auto &started = clients_.at(request.client);
        if (!started.awaitsKey)
            return false;
        if (start.answer == KeyAnswer::pending) {
            keyChanged();
            return false;
        }
        started.awaitsKey = false;
        answer(request.client, request.frame.from, start.answer);
        return false;
    }
    }
    return false;
}

void CivMultiplexer::answer(ClientId id, std::uint8_t to, KeyAnswer answer) {
    const std::uint8_t code = answer == KeyAnswer::accepted ? civOk : civNg;
    deliver(id, CIVFrame{.to = to, .from = radioAddress_, .command = code, .payload = {}});
}

void CivMultiplexer::keyChanged() {
    const auto standing = handlers_.keyState();
    if (standing == KeyAnswer::refused)
        keyedBy_.reset();
    if (standing == KeyAnswer::pending)
        return;
    for (auto &[id, client] : clients_) {
        if (!client.awaitsKey)
            continue;
        client.awaitsKey = false;
        answer(id, client.keyFrom, standing);
    }
    pump();
}

void CivMultiplexer::deliver(ClientId id, const CIVFrame &frame) {
    const auto found = clients_.find(id);
    if (found == clients_.end())
        return;
    auto &output = found->second.output;
    const auto bytes = frameBytes(frame);
    // A client that does not read loses frames whole, as on a serial line, and keeps nobody
    // else waiting.
    if (output.size() + bytes.size() > maxUnread)
        return;
    output.insert(output.end(), bytes.begin(), bytes.end());
    // Copied: the reader may remove the client.
    if (const auto ready = found->second.outputReady)
        ready();
}

Bytes CivMultiplexer::takeOutput(ClientId id, std::size_t maxBytes) {
    const auto found = clients_.find(id);
    if (found == clients_.end())
        return {};
    auto &output = found->second.output;
    const auto count = std::min(maxBytes, output.size());
    Bytes taken(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(count));
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(count));
    return taken;
}

std::size_t CivMultiplexer::unread(ClientId id) const {
    const auto found = clients_.find(id);
    return found == clients_.end() ? 0 : found->second.output.size();
}

void CivMultiplexer::reset() {
    ++generation_;
    held_.reset();
    requests_.clear();
    ownWaiting_.clear();
    asked_.clear();
    lastOwnSent_.reset();
    keyedBy_.reset();
    ownScopeOutput_ = false;
    for (auto &[id, client] : clients_) {
        client.waitingRequests = 0;
        if (std::exchange(client.awaitsKey, false))
            answer(id, client.keyFrom, KeyAnswer::refused);
    }
    timer_->cancel();
}

void CivMultiplexer::arm() {
    if (held_) {
        timer_->start(held_->deadline);
        return;
    }
    if (hasReadyRequest()) {
        const auto now = clock_.now();
        auto deadline = ownAnswerDeadline(now);
        if (!deadline)
            deadline = ownSetDeadline(now);
        if (deadline) {
            timer_->start(*deadline);
            return;
        }
    }
    timer_->cancel();
}

void CivMultiplexer::timerFired() {
    // A request unanswered so long was missed by the radio, or its answer comes late: the line
    // is free again, and a late answer still finds its way.
    if (held_ && clock_.now() >= held_->deadline) {
        const auto hold = *std::exchange(held_, std::nullopt);
        remember({hold.client, hold.clientAddress, hold.request, isCivRead(hold.request),
                  hold.deadline - replyTimeout});
    }
    pump();
}

bool CivMultiplexer::isScopeOutputSet(const CIVFrame &frame, std::uint8_t value) {
    return frame.command == civcode::scope && hasPayload(frame, {civcode::scopeDataOutput, value});
}

} // namespace orvane
