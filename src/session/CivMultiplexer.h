#pragma once

#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"
#include "protocol/Clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvane {

/// One radio line shared by this program's own session and any number of further CI-V clients
/// (a program on the virtual serial port, later a network client), each a byte endpoint that
/// speaks CI-V as it would to the radio itself.
///
/// A client's requests reach the radio in the order it sent them, one outside request on the
/// line at a time: it goes once the session's own requests on the line have been answered (or
/// `ownAnswerWait` has passed), and its answer comes back rewritten to the client's own address.
/// While it is out, the session's polls yield and its commands wait; a request unanswered after
/// `replyTimeout` frees the line and the client hears nothing, as from a radio that missed it.
///
/// Each answer goes to whoever asked what it answers, never merely to whoever asked last: a read
/// is answered by its own command and sub-command repeated with data, FB and FA by the request
/// that set something (FA also by a read the radio has no answer to). FB and FA name nothing, so
/// a client's set also waits until no set of the session's is open (answered, or older than
/// `replyTimeout`): the one set on the line is the one answered. An answer that comes after
/// its request was given up still goes by what it answers: the session's to the session (it
/// reads the radio's state from it, as from any answer); a client's read to that client only
/// while it has sent nothing since, for a program that asked again takes the next answer for its
/// new request; otherwise it is dropped. A late FB or FA, which cannot be told apart, goes to the
/// session as one nobody asked for went before. Requests are remembered for `lateAnswerWait`.
///
/// The radio's transceive reports go to the session and every client that hears reports. The
/// scope's waveform goes to the session and to the clients whose turning on of the scope's
/// output (27 11 01) the radio took, until they turn it off, and only while their backlog is
/// short (`maxWaveformBacklog`), so that a client that never reads still has room for its
/// answers. A client that wants echoes (a serial port's program, as the radio's USB line echoes)
/// gets each of its frames back as it is taken.
///
/// Nothing a client sends keys the radio past the session's own rules: `1C 00 01` is answered
/// by the session's program key (the transmit rules and the watchdog), `1C 00 00` releases the
/// key, and a client that goes while its key stands unkeys the radio. CW text (17) and the
/// tuner's tune (1C 01 02) would transmit outside those rules and are answered FA. A client that
/// may only read (a listener beside the operator in control) has every other frame answered FA,
/// except the frequency and mode announcements (00, 01), which a radio never answers and which
/// are dropped. A client's setting the radio took is handed to the session at once, so that
/// those rules judge the next key by it. Frames addressed to anything but the radio are dropped,
/// as no other radio is on this line.
///
/// Memory stays bounded whatever a client does: at most `maxWaitingRequests` of a client's
/// requests wait, and at most `maxUnread` bytes of its answers stay untaken; beyond them frames
/// are dropped whole, as a serial line would lose them.
///
/// Plain C++ on the clock seam.
class CivMultiplexer {
public:
    using ClientId = std::uint64_t;

    static constexpr std::chrono::milliseconds replyTimeout{500};
    static constexpr std::chrono::milliseconds ownAnswerWait{150};
    /// The session's polls yield to clients, but never go unsent longer than this: a client
    /// flooding the line must not make the session's picture stale or its silence rule fire.
    static constexpr std::chrono::milliseconds ownPollShare{200};
    /// How long a request on the line is remembered for a late answer to find its way.
    static constexpr std::chrono::milliseconds lateAnswerWait{1000};
    /// At most this many requests are remembered, the oldest forgotten first.
    static constexpr std::size_t maxRemembered = 128;
    /// A client with more than this untaken gets no waveform until it has read.
    static constexpr std::size_t maxWaveformBacklog = 4 * 1024;
    static constexpr std::size_t maxWaitingRequests = 64;
    static constexpr std::size_t maxUnread = 16 * 1024;

    enum class KeyAnswer { accepted, refused, pending };
    struct KeyStart {
        KeyAnswer answer = KeyAnswer::refused;
        /// This start keyed the radio (it was not keyed already): it is the client's to release.
        bool keyed = false;
    };

    /// How the session's own frame goes: a poll yields to a client's request, a command waits.
    enum class Own { poll, command };

    struct ClientOptions {
        /// Gets each of its frames back as taken, as from the radio's USB line.
        bool wantsEchoes = false;
        /// Only its reads reach the radio; everything else is refused.
        bool readsOnly = false;
        /// Gets the radio's transceive reports; off where they reach the client another way.
        bool hearsReports = true;
    };

    struct Handlers {
        /// Puts whole frames on the radio line.
        std::function<void(const Bytes &frame)> toRadio;
        /// The session's own frame handler.
        std::function<void(const CIVFrame &frame)> toSession;
        /// A reply to a client came: the radio still hears us.
        std::function<void()> radioHeard;
        /// Keys as a program's key does; answered at once, or pending until `keyChanged`.
        std::function<KeyStart()> key;
        /// Where a started key stands now.
        std::function<KeyAnswer()> keyState;
        std::function<void()> unkey;
        /// A client's setting the radio took (answered FB), or announced without an answer (00,
        /// 01): the session's picture may follow at once rather than at its next poll.
        std::function<void(const CIVFrame &request)> clientSet;
    };

    CivMultiplexer(Clock &clock, Handlers handlers);
    ~CivMultiplexer();
    CivMultiplexer(const CivMultiplexer &) = delete;
    CivMultiplexer &operator=(const CivMultiplexer &) = delete;

    /// The radio's CI-V address of the current connection.
    void setRadioAddress(std::uint8_t address) { radioAddress_ = address; }
    std::uint8_t radioAddress() const { return radioAddress_; }

    // The session's side.
    /// One of the session's frames, addressed from us to the radio.
    void sendOwn(const Bytes &frame, Own kind);
    /// Every frame the radio line delivers, in order.
    void radioFrame(const CIVFrame &frame);
    /// The session's transmit request or its confirmation changed: pending keys are answered.
    void keyChanged();
    /// The connection ended: whatever is on the line or waits for it is forgotten; the clients
    /// stay.
    void reset();

    // The clients' side.
    /// `outputReady` runs whenever bytes wait for the client to take; it may take them at once.
    ClientId addClient(ClientOptions options, std::function<void()> outputReady);
    ClientId addClient(bool wantsEchoes, std::function<void()> outputReady) {
        return addClient(ClientOptions{.wantsEchoes = wantsEchoes}, std::move(outputReady));
    }
    /// The client is gone: what it keyed is unkeyed, what it sent is dropped.
    void removeClient(ClientId client);
    void clientBytes(ClientId client, ByteView bytes);
    /// Up to `maxBytes` of what waits for the client, in order; taken out.
    Bytes takeOutput(ClientId client, std::size_t maxBytes);
    std::size_t unread(ClientId client) const;
    std::size_t clientCount() const { return clients_.size(); }
    /// Whether a client's request is on the line now.
    bool isLineHeld() const { return held_.has_value(); }

private:
    struct Client {
        CIVParser parser;
        ClientOptions options;
        /// The radio took its turning on of the scope's output: the waveform goes to it, to the
        /// address it asked from.
        bool watchesScope = false;
        std::uint8_t scopeAddress = controllerAddress;
        std::function<void()> outputReady;
        Bytes output;
        std::size_t waitingRequests = 0;
        /// Its key waits for the radio: nothing more of it goes meanwhile.
        bool awaitsKey = false;
        /// The address that key came from, which its answer goes to.
        std::uint8_t keyFrom = controllerAddress;
    };
    struct Request {
        ClientId client = 0;
        CIVFrame frame;
    };
    struct Hold {
        ClientId client = 0;
        std::uint8_t clientAddress = 0;
        MonotonicTime deadline;
        CIVFrame request;
    };
    /// A request on the line not yet answered: the session's, or a client's given up.
    struct Asked {
        /// None: the session's.
        std::optional<ClientId> client;
        std::uint8_t clientAddress = controllerAddress;
        CIVFrame request;
        bool isRead = false;
        MonotonicTime sent;
    };
    /// Where an answer from the radio goes.
    struct Answered {
        bool held = false;
        /// Into `asked_`, when not the held request's.
        std::optional<std::size_t> asked;
    };

    /// 27 11 with `value`: the scope's output turned on or off.
    static bool isScopeOutputSet(const CIVFrame &frame, std::uint8_t value);
    void take(ClientId client, const CIVFrame &frame);
    /// Sends what may go now: the session's waiting commands, then clients' requests.
    void pump();
    /// Carries out one client request; true when it holds the line.
    bool serve(const Request &request);
    /// FB for an accepted key or unkey, FA for a refusal, to the client's `to` address.
    void answer(ClientId client, std::uint8_t to, KeyAnswer answer);
    void deliver(ClientId client, const CIVFrame &frame);
    void sendOwnNow(const Bytes &frame, bool isPoll, MonotonicTime now);
    void remember(Asked &&asked);
    /// Whether an answer the session waits for may still come before a client's request.
    bool awaitsOwnAnswer(MonotonicTime now) const;
    std::optional<MonotonicTime> ownAnswerDeadline(MonotonicTime now) const;
    /// A set on the line whose FB or FA may still come: younger than `replyTimeout`.
    static bool isOpenSet(const Asked &asked, MonotonicTime now);
    /// Until when the session has a set open, if it has.
    std::optional<MonotonicTime> ownSetDeadline(MonotonicTime now) const;
    Answered answered(const CIVFrame &answer) const;
    /// An answer to us while something is on the line: to whoever asked what it answers.
    void routeAnswer(const CIVFrame &answer);
    void answerHeld(const CIVFrame &answer);
    void answerLate(const Asked &asked, const CIVFrame &answer);
    void deliverWaveform(const CIVFrame &frame);
    bool hasReadyRequest() const;
    void forgetOld(MonotonicTime now);
    void arm();
    void timerFired();

    Clock &clock_;
    Handlers handlers_;
    std::uint8_t radioAddress_ = 0x94;
    std::map<ClientId, Client> clients_;
    ClientId nextClient_ = 1;
    /// Clients' requests in the order they came, across clients.
    std::deque<Request> requests_;
    /// The session's commands waiting for a client's request to be answered.
    std::deque<Bytes> ownWaiting_;
    /// The requests on the line not yet answered, the session's and clients' given up, in the
    /// order they went; the held one comes after them all.
    std::deque<Asked> asked_;
    std::size_t scopeWatchers_ = 0;
    /// Whether the session last turned the radio's scope output on: a client's off then stays
    /// the client's own.
    bool ownScopeOutput_ = false;
    std::optional<MonotonicTime> lastOwnSent_;
    std::optional<Hold> held_;
    /// The client whose key holds the transmitter.
    std::optional<ClientId> keyedBy_;
    /// Counts resets and removals, so that a handler which changed everything stops the loop.
    std::uint64_t generation_ = 0;
    bool isPumping_ = false;
    std::unique_ptr<Timer> timer_;
};

} // namespace orvane
