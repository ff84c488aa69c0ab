#pragma once

#include "ControlPackets.h"
#include "Datagram.h"
#include "IdSource.h"
#include "RadioEndpoint.h"
#include "RadioStream.h"

#include "protocol/AudioFormat.h"
#include "protocol/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::station {

/// A login as the radio side reads it: the texts its fields carry (none where a field carries
/// no printable ASCII text) and where it came from.
struct LoginAttempt {
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::string address;
    MonotonicTime now{};
};

struct LanServerOptions {
    std::string username; ///< UTF-8
    std::string password; ///< UTF-8; never printed
    /// Given, it decides every login instead of `username` and `password`: true accepts.
    std::function<bool(const LoginAttempt &)> checkLogin;
    /// Control streams kept at once; a new one beyond this pushes out the longest silent one
    /// that does not hold the radio, so that a flood of new streams cannot grow memory.
    std::size_t maxSessions = 64;
    std::string radioName = "IC-705";
    std::uint16_t civPort = 50002; ///< announced in the status packet
    std::uint16_t audioPort = 50003;
    Duration hold = std::chrono::seconds(60);
    /// After a client vanished (fell silent for `hold`), logins are still refused, with CI-V and
    /// audio ports of 0, for this long: the radio letting the session go.
    Duration cooldown{};
    bool refuseControl = false;
    /// Off: replies are sent once and come again only when the client asks for them as lost
    /// packets, so that the client's own recovery is what gets it through a lossy link.
    bool repeatReplies = true;
    std::optional<Duration> disconnectAfter; ///< counted from each client's login
    /// A fault: a request for a lost idle packet is answered with junk instead (see
    /// `RadioStream::setResendsGarbage`).
    bool resendsGarbage = false;
    /// A fault: the client's lost packets are not asked for (`RadioStream::setAsksForLost`).
    bool asksForLost = true;
    /// A fault: the client's goodbye is lost on its way. Its token removal still frees the radio,
    /// but its control stream lingers, numbering its idle packets and pinging on as a stream the
    /// client is gone from, until `guestSilenceLimit`; and it follows the client's address to
    /// the newest socket a client there uses, as a radio side that keys its clients by address
    /// does. The next client from that address thus receives the old session's packets.
    bool losesGoodbye = false;
    std::uint64_t seed = 1; ///< ids, tokens and the radio's identifier
    /// Clients let in beside the one holding the radio, to listen: they get the radio's CI-V
    /// output and receive audio as the holder does, and their CI-V goes to the radio's
    /// listener side (`RadioEndpoint::listenerCIV`), which answers them alone.
    std::size_t listeners = 0;
};

/// The radio's half of the LAN protocol on its three ports: the control stream with login,
/// token and stream negotiation, the CI-V stream and the audio stream, for one client at a
/// time. No I/O: datagrams and the time go in, datagrams to send and the next deadline come
/// out; the radio itself is reached through `RadioEndpoint`.
///
/// Who holds the radio: the client whose login was accepted, until it says goodbye (token
/// removal or a disconnect packet on its control stream), stays silent for `hold` on all its
/// streams, or is disconnected by the radio. Meanwhile every other login gets the refused
/// status. Replies the client must act on (login reply; capabilities and connection info;
/// status) are sent again every `replyResendInterval` until the client's next step shows that
/// they arrived, unless `repeatReplies` is off.
class LanServer {
public:
    static constexpr Duration replyResendInterval = std::chrono::milliseconds(500);
    /// A control stream that does not hold the radio is forgotten after this much silence.
    static constexpr Duration guestSilenceLimit = std::chrono::seconds(10);
    /// The largest datagram taken from a client, by port; larger ones are dropped unread. Far
    /// above what a client sends, and small enough that streams holding packets out of order
    /// cannot grow memory past a few megabytes whatever arrives.
    static constexpr std::size_t largestControlDatagram = 1024;
    static constexpr std::size_t largestMediaDatagram = 4096;
    static constexpr std::size_t audioSamplesPerPacket = networkAudioSamplesPerPacket;
    static constexpr Duration audioInterval =
        Duration(std::chrono::seconds(1)) * audioSamplesPerPacket / audioSampleRate;

    struct Counters {
        std::int64_t datagramsReceived = 0;
        StreamCounters streams;
        std::int64_t civPacketsReceived = 0;
        std::int64_t clientsRefused = 0;
        std::int64_t loginsRefused = 0;
    };

    LanServer(RadioEndpoint &radio, LanServerOptions options);
    ~LanServer();
    LanServer(const LanServer &) = delete;
    LanServer &operator=(const LanServer &) = delete;

    void receive(const Datagram &datagram, MonotonicTime now);
    /// Runs whatever is due by `now`, and sends the CI-V the radio has produced since.
    void advance(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;
    std::vector<Datagram> takeOutgoing();

    /// Called when the radio produces CI-V outside receive() and advance(), so that the shell
    /// can call advance() soon. Never called from inside receive() or advance().
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }

    const Counters &counters() const { return counters_; }
    bool isHeld() const { return owner_ != nullptr; }
    /// Control streams kept now, the holder's among them.
    std::size_t sessionCount() const { return sessions_.size(); }
    std::size_t listenerCount() const;
    /// The user name the holding client logged in with; empty while nobody holds the radio.
    std::string holderName() const;

private:
    struct Session;
    struct MediaStream;

    void receiveControl(const Datagram &datagram, const StreamHeader &header, MonotonicTime now);
    void receiveMedia(const Datagram &datagram, const StreamHeader &header, MonotonicTime now);
    /// Returns false once the session has ended.
    bool handleRequest(Session &session, const Bytes &packet, MonotonicTime now);
    void handleLogin(Session &session, const ControlRequest &login, const Bytes &packet,
                     MonotonicTime now);
    void handleCiv(const Bytes &packet);
    void handleAudio(const Bytes &packet);
    // Listeners (LanServerListeners.cpp).
    /// Takes a datagram of a listener's media stream, or one opening it; false if it is none.
    bool receiveListenerMedia(const Datagram &datagram, const StreamHeader &header,
                              MonotonicTime now);
    void handleListenerCiv(Session &listener, const Bytes &packet);
    /// The listener's CI-V opened or closed: the radio is told.
    void setListenerCivOpen(Session &listener, bool open);
    void endListener(Session &listener);
    void releaseSilentListeners(MonotonicTime now);
    /// Attaches to the radio while anyone's CI-V is open, detaches once nobody's is.
    void updateAttachment();
    bool anyCivOpen() const;
    void sendRadioOutputToListeners(MonotonicTime now);
    /// Sends replies on the session's stream and keeps them for resending.
    void reply(Session &session, std::vector<Bytes> packets, MonotonicTime now);
    void endSession(Session &session);
    /// Frees the radio. `radioSaysGoodbye`: the radio ends the connection itself.
    void release(bool radioSaysGoodbye, MonotonicTime now);
    /// The radio is free again but `session`'s stream lives on (`losesGoodbye`).
    void linger(Session &session);
    void dropMedia(std::unique_ptr<MediaStream> &media);
    void openCiv();
    void closeCiv();
    void sendRadioOutput(MonotonicTime now);
    void sendAudioDue(MonotonicTime now);
    void collect();
    std::uint32_t newStreamId();
    RadioStream makeStream(const StreamId &client, MonotonicTime now);

    RadioEndpoint &radio_;
    LanServerOptions options_;
    IdSource random_;
    RadioIdentity identity_;
    std::array<std::uint8_t, 16> user_{};
    std::array<std::uint8_t, 16> password_{};
    Counters counters_;
    std::vector<std::unique_ptr<Session>> sessions_;
    Session *owner_ = nullptr;
    std::optional<MonotonicTime> coolingUntil_;
    std::unique_ptr<MediaStream> civ_;
    std::unique_ptr<MediaStream> audio_;
    bool civOpen_ = false;  ///< the holder's
    bool attached_ = false; ///< to the radio's CI-V output
    std::uint16_t civSeq_ = 0;
    std::uint64_t nextListener_ = 1;
    std::uint16_t audioSeq_ = 0;
    MonotonicTime nextAudio_{};
    std::vector<Bytes> radioOutput_;
    bool inCall_ = false;
    std::function<void()> wake_;
    std::vector<Datagram> outgoing_;
};

} // namespace orvane::station
