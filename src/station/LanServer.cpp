#include "LanServer.h"
#include "LanServerSession.h"

#include "Credential.h"
#include "MediaPackets.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace orvane::station {

LanServer::LanServer(RadioEndpoint &radio, LanServerOptions options)
    : radio_(radio)
    , options_(std::move(options))
    , random_(options_.seed)
    , user_(encodeCredential(options_.username))
    , password_(encodeCredential(options_.password)) {
    for (auto &byte : identity_.guid)
        byte = static_cast<std::uint8_t>(random_.next());
    std::copy_n(options_.radioName.begin(),
                std::min(options_.radioName.size(), identity_.name.size()), identity_.name.begin());
}

LanServer::~LanServer() {
    for (auto &session : sessions_)
        setListenerCivOpen(*session, false);
    closeCiv();
    if (std::exchange(attached_, false))
        radio_.detachNetwork();
}

std::uint32_t LanServer::newStreamId() {
    return static_cast<std::uint32_t>(random_.between(0x01000000, 0xFFFFFFFF));
}

RadioStream LanServer::makeStream(const StreamId &client, MonotonicTime now) {
    RadioStream stream(newStreamId(), client, now, counters_.streams);
    stream.setResendsGarbage(options_.resendsGarbage);
    stream.setAsksForLost(options_.asksForLost);
    return stream;
}

void LanServer::receive(const Datagram &datagram, MonotonicTime now) {
    inCall_ = true;
    ++counters_.datagramsReceived;
    const std::size_t largest =
        datagram.port == LanPort::control ? largestControlDatagram : largestMediaDatagram;
    if (datagram.bytes.size() > largest) {
        inCall_ = false;
        return;
    }
    if (const auto header = readStreamHeader(datagram.bytes)) {
        if (datagram.port == LanPort::control)
            receiveControl(datagram, *header, now);
        else
            receiveMedia(datagram, *header, now);
    }
    sendRadioOutput(now);
    collect();
    inCall_ = false;
}

void LanServer::receiveControl(const Datagram &datagram, const StreamHeader &header,
                               MonotonicTime now) {
    auto found = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto &session) {
        return session->peer == datagram.peer && session->stream.clientId() == header.sender;
    });
    if (found == sessions_.end()) {
        if (header.type != packetType::areYouThere || datagram.bytes.size() != streamHeaderSize)
            return;
        if (options_.losesGoodbye) {
            for (auto &session : sessions_) {
                if (session->isLingering && session->peer.address == datagram.peer.address)
                    session->peer = datagram.peer;
            }
        }
        if (sessions_.size() >= options_.maxSessions) {
            auto oldest = sessions_.end();
            for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
                if (it->get() != owner_ && (*it)->role != Session::Role::listener &&
                    (oldest == sessions_.end() || (*it)->lastHeard < (*oldest)->lastHeard))
                    oldest = it;
            }
            if (oldest == sessions_.end())
                return;
            collect();
            sessions_.erase(oldest);
        }
        sessions_.push_back(
            std::make_unique<Session>(datagram.peer, makeStream(header.sender, now), now));
        found = std::prev(sessions_.end());
    }
    Session &session = **found;
    if (options_.losesGoodbye && header.type == packetType::disconnect &&
        datagram.bytes.size() == streamHeaderSize)
        return; // lost on its way
    if (session.isLingering)
        return; // its client is gone; whatever still comes is not its
    session.lastHeard = now;
    auto received = session.stream.receive(datagram.bytes, now);
    for (const auto &packet : received.packets) {
        if (!handleRequest(session, packet, now))
            return;
    }
    if (received.goodbye) {
        if (&session == owner_)
            radio_.noteSession("LAN disconnect: the client said goodbye");
        endSession(session);
    }
}

bool LanServer::handleRequest(Session &session, const Bytes &packet, MonotonicTime now) {
    const auto request = readControlRequest(packet);
    if (!request)
        return true;
    if (request->length == loginPacketSize && request->requestType == requestType::login) {
        handleLogin(session, *request, packet, now);
        return true;
    }
    // Everything else needs the token this client was given.
    const bool accepted =
        session.role == Session::Role::owner || session.role == Session::Role::listener;
    if (!accepted || request->token != session.token)
        return true;
    if (request->length == tokenPacketSize) {
        if (request->requestType == requestType::tokenRemoval) {
            if (options_.losesGoodbye && session.role == Session::Role::owner) {
                radio_.noteSession("LAN token removed: the client's stream lingers (fault)");
                linger(session);
                return false;
            }
            radio_.noteSession("LAN token removed: the client said goodbye");
            endSession(session);
            return false;
        }
        if (request->requestType == requestType::tokenAcknowledge &&
            session.step == Session::Step::loggedIn) {
            session.step = Session::Step::announced;
            radio_.noteSession("LAN token acknowledged");
            reply(session,
                  {makeCapabilities(identity_), makeConnectionInfo(identity_, session.token)}, now);
        }
        // A renewal needs no answer: any datagram keeps the client's hold alive.
        if (request->requestType == requestType::tokenRenewal)
            radio_.noteSession("LAN token renewed");
    } else if (request->length == connectionInfoSize &&
               request->requestType == requestType::connectionInfo &&
               session.step != Session::Step::portsSent) {
        session.step = Session::Step::portsSent;
        session.portsSentAt = now;
        reply(session, {makeStatus(0, false, options_.civPort, options_.audioPort, session.token)},
              now);
    }
    return true;
}

void LanServer::handleLogin(Session &session, const ControlRequest &login, const Bytes &packet,
                            MonotonicTime now) {
    if (session.role == Session::Role::owner ||
        session.role == Session::Role::listener) { // a new login on the same stream starts over
        session.step = Session::Step::loggedIn;
        reply(session, {makeLoginReply(login, session.token, 0)}, now);
        return;
    }
    const bool cooling = coolingUntil_ && now < *coolingUntil_;
    const bool listens = owner_ != nullptr && listenerCount() < options_.listeners;
    if (options_.refuseControl || (owner_ != nullptr && !listens) || cooling) {
        if (session.role != Session::Role::refused)
            ++counters_.clientsRefused;
        session.role = Session::Role::refused;
        radio_.noteSession(cooling ? "LAN login refused: still releasing a vanished client"
                                   : "LAN login refused: the radio is in use");
        reply(session, {makeStatus(statusRefused, false, 0, 0, Token{})}, now);
        return;
    }
    const auto fields = readLoginFields(packet);
    bool accepted = false;
    std::string user;
    if (fields && options_.checkLogin) {
        LoginAttempt attempt{decodeCredential(fields->user), decodeCredential(fields->password),
                             session.peer.address, now};
        accepted = options_.checkLogin(attempt);
        user = attempt.user.value_or(std::string());
    } else if (fields) {
        accepted = loginCarries(packet, user_, password_);
        user = options_.username;
    }
    if (!accepted) {
        ++counters_.loginsRefused;
        radio_.noteSession("LAN login refused: wrong user name or password");
        reply(session, {makeLoginReply(login, Token{}, loginRefused)}, now);
        return;
    }
    session.role = listens ? Session::Role::listener : Session::Role::owner;
    session.step = Session::Step::loggedIn;
    session.user = std::move(user);
    const auto token = static_cast<std::uint32_t>(random_.between(1, 0xFFFFFFFF));
    session.token = streamIdBytes(token);
    if (options_.disconnectAfter)
        session.disconnectAt = now + *options_.disconnectAfter;
    if (!listens)
        owner_ = &session;
    char text[80];
    std::snprintf(text, sizeof text, "LAN login accepted%s: token %08X",
                  listens ? " as a listener" : "", token);
    radio_.noteSession(text);
    reply(session, {makeLoginReply(login, session.token, 0)}, now);
}

void LanServer::reply(Session &session, std::vector<Bytes> packets, MonotonicTime now) {
    session.pending.clear();
    for (auto &packet : packets) {
        auto sent = session.stream.sendTracked(std::move(packet), now);
        if (options_.repeatReplies)
            session.pending.push_back(std::move(sent));
    }
    session.resendAt = now + replyResendInterval;
}

void LanServer::receiveMedia(const Datagram &datagram, const StreamHeader &header,
                             MonotonicTime now) {
    auto &media = datagram.port == LanPort::civ ? civ_ : audio_;
    const bool known =
        media && media->peer == datagram.peer && media->stream.clientId() == header.sender;
    if (!known && receiveListenerMedia(datagram, header, now))
        return;
    if (!known) {
        // Only the client that holds the radio, once it has been told the ports.
        if (owner_ == nullptr || owner_->step != Session::Step::portsSent ||
            header.type != packetType::areYouThere || datagram.bytes.size() != streamHeaderSize ||
            datagram.peer.address != owner_->peer.address)
            return;
        dropMedia(media);
        media = std::make_unique<MediaStream>(
            MediaStream{datagram.port, datagram.peer, makeStream(header.sender, now)});
        if (datagram.port == LanPort::civ)
            owner_->pending.clear(); // the status packet has arrived
    }
    owner_->lastHeard = now; // media streams exist only while someone holds the radio
    const bool wasReady = media->stream.isReady();
    auto received = media->stream.receive(datagram.bytes, now);
    for (const auto &packet : received.packets) {
        if (datagram.port == LanPort::civ)
            handleCiv(packet);
        else
            handleAudio(packet);
    }
    if (datagram.port == LanPort::audio && !wasReady && media->stream.isReady())
        nextAudio_ = now + audioInterval;
    if (received.goodbye)
        dropMedia(media);
}

void LanServer::handleCiv(const Bytes &packet) {
    const auto civ = readCivPacket(packet);
    if (!civ)
        return;
    if (civ->marker == civMarker::openClose && civ->payload.size() == 1) {
        if (civ->payload[0] == civOpenCommand)
            openCiv();
        else if (civ->payload[0] == civCloseCommand)
            closeCiv();
    } else if (civ->marker == civMarker::data && civOpen_) {
        ++counters_.civPacketsReceived;
        radio_.receiveCIV(civ->payload);
    }
}

void LanServer::handleAudio(const Bytes &packet) {
    if (const auto samples = readAudioPacket(packet); samples && !samples->empty())
        radio_.acceptTransmitAudio(*samples);
}

void LanServer::openCiv() {
    civOpen_ = true;
    updateAttachment();
}

void LanServer::closeCiv() {
    civOpen_ = false;
    updateAttachment();
}

void LanServer::sendRadioOutput(MonotonicTime now) {
    if (civOpen_ && civ_ && civ_->stream.isReady()) {
        for (const auto &chunk : radioOutput_) {
            for (std::size_t at = 0; at < chunk.size(); at += civLargestPayload) {
                const ByteView piece =
                    ByteView(chunk).subspan(at, std::min(civLargestPayload, chunk.size() - at));
                civ_->stream.sendTracked(makeCivPacket(civSeq_++, piece), now);
            }
        }
    }
    sendRadioOutputToListeners(now);
    radioOutput_.clear();
}

void LanServer::sendAudioDue(MonotonicTime now) {
    // Rendered once for everyone who hears it, so that the holder and the listeners hear the
    // same audio and the radio's time runs once.
    std::vector<std::pair<MediaStream *, std::uint16_t *>> hearing;
    if (audio_ && audio_->stream.isReady())
        hearing.emplace_back(audio_.get(), &audioSeq_);
    for (auto &session : sessions_) {
        if (session->audio && session->audio->stream.isReady())
            hearing.emplace_back(session->audio.get(), &session->audioSeq);
    }
    if (hearing.empty())
        return;
    // Far behind (a stalled event loop): skip the lost time instead of sending a burst.
    if (now - nextAudio_ > 10 * audioInterval)
        nextAudio_ = now;
    std::vector<std::int16_t> samples(audioSamplesPerPacket);
    while (nextAudio_ <= now) {
        radio_.renderReceiveAudio(samples);
        for (auto [media, sequence] : hearing)
            media->stream.sendTracked(makeAudioPacket((*sequence)++, samples), now);
        nextAudio_ += audioInterval;
    }
}

void LanServer::advance(MonotonicTime now) {
    inCall_ = true;
    if (owner_ != nullptr) {
        if (owner_->disconnectAt && *owner_->disconnectAt <= now) {
            radio_.noteSession("LAN disconnect: the radio ends the session (fault)");
            release(true, now);
        } else if (owner_->lastHeard + options_.hold <= now) {
            radio_.noteSession("LAN disconnect: the client fell silent");
            release(false, now);
            if (options_.cooldown > Duration::zero())
                coolingUntil_ = now + options_.cooldown;
        }
    }
    releaseSilentListeners(now);
    for (auto &session : sessions_) {
        if (!session->pending.empty() && session->resendAt <= now) {
            for (const auto &packet : session->pending)
                session->stream.sendUntracked(packet);
            session->resendAt = now + replyResendInterval;
        }
        session->stream.advance(now);
        for (auto *media : {session->civ.get(), session->audio.get()}) {
            if (media != nullptr)
                media->stream.advance(now);
        }
    }
    for (auto *media : {civ_.get(), audio_.get()}) {
        if (media != nullptr)
            media->stream.advance(now);
    }
    sendAudioDue(now);
    sendRadioOutput(now);
    collect();
    std::erase_if(sessions_, [&](const auto &session) {
        return session.get() != owner_ && session->role != Session::Role::listener &&
               session->lastHeard + guestSilenceLimit <= now;
    });
    inCall_ = false;
}

void LanServer::endSession(Session &session) {
    if (session.role == Session::Role::listener) {
        endListener(session);
        return;
    }
    if (&session == owner_) {
        release(false, session.lastHeard);
        return;
    }
    collect();
    std::erase_if(sessions_, [&](const auto &held) { return held.get() == &session; });
}

void LanServer::release(bool radioSaysGoodbye, MonotonicTime now) {
    Session *owner = std::exchange(owner_, nullptr);
    radio_.controllerLeft();
    closeCiv();
    if (radioSaysGoodbye) {
        owner->stream.sendTracked(
            makeStatus(0, true, options_.civPort, options_.audioPort, owner->token), now);
        for (auto *media : {civ_.get(), audio_.get()}) {
            if (media != nullptr)
                media->stream.close();
        }
        owner->stream.close();
    }
    dropMedia(civ_);
    dropMedia(audio_);
    collect();
    std::erase_if(sessions_, [&](const auto &held) { return held.get() == owner; });
}

void LanServer::linger(Session &session) {
    if (&session == owner_) {
        owner_ = nullptr;
        radio_.controllerLeft();
        closeCiv();
        dropMedia(civ_);
        dropMedia(audio_);
    }
    session.role = Session::Role::guest;
    session.isLingering = true;
    session.pending.clear();
}

void LanServer::dropMedia(std::unique_ptr<MediaStream> &media) {
    if (!media)
        return;
    if (media->port == LanPort::civ)
        closeCiv();
    collect();
    media.reset();
}

void LanServer::collect() {
    for (const auto &session : sessions_) {
        for (auto &bytes : session->stream.takeOutgoing())
            outgoing_.push_back(Datagram{LanPort::control, session->peer, std::move(bytes)});
        for (auto *media : {session->civ.get(), session->audio.get()}) {
            if (media == nullptr)
                continue;
            for (auto &bytes : media->stream.takeOutgoing())
                outgoing_.push_back(Datagram{media->port, media->peer, std::move(bytes)});
        }
    }
    for (auto *media : {civ_.get(), audio_.get()}) {
        if (media == nullptr)
            continue;
        for (auto &bytes : media->stream.takeOutgoing())
            outgoing_.push_back(Datagram{media->port, media->peer, std::move(bytes)});
    }
}

std::optional<MonotonicTime> LanServer::nextDeadline() const {
    std::optional<MonotonicTime> next;
    const auto consider = [&next](std::optional<MonotonicTime> at) {
        if (at && (!next || *at < *next))
            next = at;
    };
    if (owner_ != nullptr) {
        consider(owner_->lastHeard + options_.hold);
        consider(owner_->disconnectAt);
    }
    for (const auto &session : sessions_) {
        consider(session->stream.nextDeadline());
        if (!session->pending.empty())
            consider(session->resendAt);
        if (session->role == Session::Role::listener)
            consider(session->lastHeard + options_.hold);
        else if (session.get() != owner_)
            consider(session->lastHeard + guestSilenceLimit);
        for (const auto *media : {session->civ.get(), session->audio.get()}) {
            if (media != nullptr)
                consider(media->stream.nextDeadline());
        }
        if (session->audio && session->audio->stream.isReady())
            consider(nextAudio_);
    }
    for (const auto *media : {civ_.get(), audio_.get()}) {
        if (media != nullptr)
            consider(media->stream.nextDeadline());
    }
    if (audio_ && audio_->stream.isReady())
        consider(nextAudio_);
    return next;
}

std::string LanServer::holderName() const {
    return owner_ != nullptr ? owner_->user : std::string();
}

std::vector<Datagram> LanServer::takeOutgoing() {
    return std::exchange(outgoing_, {});
}

} // namespace orvane::station
