#pragma once

// The server's own records of its clients, shared by the files its class is written in.

#include "LanServer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::station {

struct LanServer::MediaStream {
    LanPort port;
    Peer peer;
    RadioStream stream;
};

struct LanServer::Session {
    /// How far the negotiation after an accepted login has come.
    enum class Step { loggedIn, announced, portsSent };
    enum class Role { guest, owner, listener, refused };

    Session(Peer peer, RadioStream stream, MonotonicTime now)
        : peer(std::move(peer))
        , stream(std::move(stream))
        , lastHeard(now) {}

    Peer peer;
    RadioStream stream;
    MonotonicTime lastHeard;
    Role role = Role::guest;
    Step step = Step::loggedIn;
    Token token{};
    std::string user;           ///< as it logged in, once accepted
    std::vector<Bytes> pending; ///< replies resent until the client's next step
    MonotonicTime resendAt{};
    std::optional<MonotonicTime> disconnectAt;
    bool isLingering = false; ///< its client left, its stream did not (`losesGoodbye`)
    MonotonicTime portsSentAt{};
    // A listener's own media streams; the holder's are the server's `civ_` and `audio_`.
    std::unique_ptr<MediaStream> civ;
    std::unique_ptr<MediaStream> audio;
    bool civOpen = false;
    /// Its name to the radio, while the radio takes its CI-V (`civOpen`); 0 before.
    std::uint64_t listenerId = 0;
    /// The answers to its own CI-V requests, not yet sent.
    std::vector<Bytes> answers;
    std::uint16_t civSeq = 0;
    std::uint16_t audioSeq = 0;
};

} // namespace orvane::station
