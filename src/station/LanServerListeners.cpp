// The clients let in beside the holder to listen: their media streams, what reaches them, and
// their end.

#include "LanServer.h"
#include "LanServerSession.h"
#include "MediaPackets.h"

#include <algorithm>

namespace orvane::station {

// Counted afresh from the session roles, so there is no tally to keep in step as sessions come and
// go.
std::size_t LanServer::listenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(sessions_.begin(), sessions_.end(), [](const auto &session) {
            return session->role == Session::Role::listener;
        }));
}

// A datagram belongs to a listener's stream when both its peer and the sender id in its header
// match. Failing that, only a bare are-you-there may open a stream. Returning false leaves the
// datagram untouched for the caller.
bool LanServer::receiveListenerMedia(const Datagram &datagram, const StreamHeader &header,
                                     MonotonicTime now) {
    const bool isCiv = datagram.port == LanPort::civ;
    // Returns the owning pointer by reference, so that the code below can fill or reset the slot
    // itself.
    const auto mediaOf = [isCiv](Session &session) -> std::unique_ptr<MediaStream> & {
        return isCiv ? session.civ : session.audio;
    };
    Session *listener = nullptr;
    for (auto &session : sessions_) {
        auto &media = mediaOf(*session);
        if (session->role == Session::Role::listener && media && media->peer == datagram.peer &&
            media->stream.clientId() == header.sender) {
            listener = session.get();
            break;
        }
    }
    if (listener == nullptr) {
        // A new stream belongs to the client at its address that was told the ports last and
        // has no such stream yet: clients on one computer open theirs right after their status.
        if (header.type != packetType::areYouThere || datagram.bytes.size() != streamHeaderSize)
            return false;
        Session *newest = nullptr;
        for (auto &session : sessions_) {
            if (session->role == Session::Role::listener &&
                session->step == Session::Step::portsSent &&
                session->peer.address == datagram.peer.address && !mediaOf(*session) &&
                (newest == nullptr || session->portsSentAt > newest->portsSentAt))
                newest = session.get();
        }
        if (newest == nullptr)
            return false;
        const auto &holders = isCiv ? civ_ : audio_;
        // The holder may be a client at the same address. With the holder's ports sent at 5 s and
        // the listener's at 3 s, an opening packet is left to the holder while it lacks this
        // stream; on equal times the listener gets it.
        if (owner_ != nullptr && owner_->step == Session::Step::portsSent && !holders &&
            owner_->peer.address == datagram.peer.address &&
            owner_->portsSentAt > newest->portsSentAt)
            return false; // the holder's
        listener = newest;
        mediaOf(*listener) = std::make_unique<MediaStream>(
            MediaStream{datagram.port, datagram.peer, makeStream(header.sender, now)});
        if (isCiv)
            listener->pending.clear(); // the status packet has arrived
    }
    listener->lastHeard = now;
    auto &media = mediaOf(*listener);
    // Taken before receive(), which may make this very stream ready. Only the change from nobody
    // hearing audio to somebody restarts `nextAudio_`; the schedule is shared, so a further
    // listener must not shift it for the others.
    const bool anyoneHeard =
        (audio_ && audio_->stream.isReady()) ||
        std::any_of(sessions_.begin(), sessions_.end(), [](const auto &session) {
            return session->audio && session->audio->stream.isReady();
        });
    auto received = media->stream.receive(datagram.bytes, now);
    for (const auto &packet : received.packets) {
        if (isCiv)
            handleListenerCiv(*listener, packet);
        // A listener's transmit audio is nobody's business: dropped.
    }
    if (!isCiv && !anyoneHeard && media->stream.isReady())
        nextAudio_ = now + audioInterval;
    // Only this stream ends. The session keeps its role and step, so the client can open a new
    // stream of the same kind.
    if (received.goodbye) {
        collect();
        media.reset();
        if (isCiv) {
            setListenerCivOpen(*listener, false);
            updateAttachment();
        }
    }
    return true;
}

void LanServer::handleListenerCiv(Session &listener, const Bytes &packet) {
    const auto civ = readCivPacket(packet);
    if (!civ)
        return;
    if (civ->marker == civMarker::data) {
        // CI-V sent before the open command or after the close command is dropped.
        if (listener.civOpen)
            radio_.listenerCIV(listener.listenerId, civ->payload);
        return;
    }
    if (civ->marker != civMarker::openClose || civ->payload.size() != 1)
        return;
    if (civ->payload[0] == civOpenCommand)
        setListenerCivOpen(listener, true);
    else if (civ->payload[0] == civCloseCommand)
        setListenerCivOpen(listener, false);
    // Needed for a close, which may have been the last one open; after an open the attachment is
    // already up to date and this does nothing.
    updateAttachment();
}

void LanServer::setListenerCivOpen(Session &listener, bool open) {
    // A repeated open or close stops here, so the radio never sees a second join for an open
    // listener and its id stays the same.
    if (open == listener.civOpen)
        return;
    // Set before updateAttachment(), which reads this flag through anyCivOpen(). On closing, the
    // caller has to call updateAttachment() itself.
    listener.civOpen = open;
    if (!open) {
        radio_.listenerLeft(listener.listenerId);
        listener.answers.clear();
        return;
    }
    // The radio is attached before its first answer can come: the sink is the listener's.
    updateAttachment();
    // Each opening takes a fresh id: a first listener that closes and reopens goes from 1 to 2, if
    // no other joined between.
    listener.listenerId = nextListener_++;
    // The sink holds a plain pointer to the session. The session sits behind a unique_ptr, so
    // growth of `sessions_` does not move it, and listenerLeft() must come before it is destroyed.
    radio_.listenerJoined(listener.listenerId, [this, session = &listener](Bytes bytes) {
        session->answers.push_back(std::move(bytes));
        if (!inCall_ && wake_)
            wake_();
    });
}

// The order matters: collect() while the streams still exist, then the radio is told, then the
// session is erased. `listener` is dangling after the erase.
void LanServer::endListener(Session &listener) {
    collect();
    setListenerCivOpen(listener, false);
    std::erase_if(sessions_, [&](const auto &held) { return held.get() == &listener; });
    updateAttachment();
}

void LanServer::releaseSilentListeners(MonotonicTime now) {
    // Gathered first because endListener() erases from `sessions_`, which would break the loop
    // over it. With a `hold` of 60 s, a listener last heard at 100 s goes at 160 s.
    std::vector<Session *> silent;
    for (auto &session : sessions_) {
        if (session->role == Session::Role::listener && session->lastHeard + options_.hold <= now)
            silent.push_back(session.get());
    }
    for (auto *listener : silent) {
        radio_.noteSession("LAN disconnect: a listener fell silent");
        endListener(*listener);
    }
}

bool LanServer::anyCivOpen() const {
    return civOpen_ || std::any_of(sessions_.begin(), sessions_.end(),
                                   [](const auto &session) { return session->civOpen; });
}

void LanServer::updateAttachment() {
    const bool wanted = anyCivOpen();
    if (wanted == attached_)
        return;
    attached_ = wanted;
    if (wanted) {
        radio_.attachNetwork([this](Bytes bytes) {
            radioOutput_.push_back(std::move(bytes));
            if (!inCall_ && wake_)
                wake_();
        });
    } else {
        radio_.detachNetwork();
        // Output left over from this attachment must not reach whoever opens CI-V next.
        radioOutput_.clear();
    }
}

void LanServer::sendRadioOutputToListeners(MonotonicTime now) {
    for (auto &session : sessions_) {
        // A listener that cannot receive yet loses its answers instead of having them pile up.
        if (!session->civOpen || !session->civ || !session->civ->stream.isReady()) {
            session->answers.clear();
            continue;
        }
        // `radioOutput_` is only read here, since every listener needs the same chunks; the
        // answers are the listener's own and are cleared after sending.
        for (const auto *chunks : {&radioOutput_, &session->answers}) {
            for (const auto &chunk : *chunks) {
                // A chunk of 70000 bytes goes out as 65535 and 4465 bytes, each with its own
                // sequence number; an empty chunk sends nothing.
                for (std::size_t at = 0; at < chunk.size(); at += civLargestPayload) {
                    const ByteView piece =
                        ByteView(chunk).subspan(at, std::min(civLargestPayload, chunk.size() - at));
                    session->civ->stream.sendTracked(makeCivPacket(session->civSeq++, piece), now);
                }
            }
        }
        session->answers.clear();
    }
}

} // namespace orvane::station
