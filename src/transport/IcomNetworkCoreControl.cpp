// The control protocol and the CI-V and audio framing of IcomNetworkCore: what the core does with
// each packet the streams hand up. All of it runs inside an entry point, at `now_`.

#include "IcomNetworkCore.h"

#include "CIVAudioPackets.h"
#include "protocol/AudioFormat.h"

#include <utility>

namespace orvane {

// Uses up one number per call, so call it once for each packet built. The increment comes first:
// with innerSeq_ starting at 0, the first request carries 1, and after 65535 the count wraps to 0.
// token_ keeps its initial value until loginReply stores the radio's.
ControlContext IcomNetworkCore::nextRequest() {
    ++innerSeq_;
    return {control_ ? control_->address() : StreamAddress{}, innerSeq_, tokenRequest_, token_};
}

void IcomNetworkCore::sendControl(Bytes packet) {
    if (control_)
        control_->sendTracked(std::move(packet), now_);
}

void IcomNetworkCore::controlReady(const std::optional<TransportError> &error) {
    if (error) {
        teardown(error, false);
        return;
    }
    sendLogin();
}

void IcomNetworkCore::sendLogin() {
    sendControl(makeLoginPacket(nextRequest(), username_, password_));
    await(Awaiting::loginReply);
}

void IcomNetworkCore::await(Awaiting what) {
    awaiting_ = what;
    resendsLeft_ = controlResends;
    if (what == Awaiting::nothing)
        resendTimer_.cancel();
    else
        resendTimer_.startOnce(now_ + controlResendWait);
}

void IcomNetworkCore::resendControlRequest() {
    // On its own schedule, whatever gap the stream is asking about: a radio that never fills
    // its gaps (its idle packets lost and not sent again) must not hold the login back. A
    // second answer costs nothing; the answer that never comes costs the connection.
    if (awaiting_ == Awaiting::nothing || !control_)
        return;
    if (resendsLeft_ <= 0)
        return; // the open time-out decides
    --resendsLeft_;
    ++controlRequestsResent_;
    switch (awaiting_) {
    case Awaiting::loginReply:
        sendControl(makeLoginPacket(nextRequest(), username_, password_));
        break;
    case Awaiting::radioDescription:
        sendControl(makeTokenPacket(ControlRequest::tokenAcknowledge, nextRequest()));
        break;
    case Awaiting::status:
        if (radio_)
            sendControl(
                makeConnectionInfoPacket(nextRequest(), *radio_, username_, enablesTransmitAudio_));
        break;
    case Awaiting::nothing:
        break;
    }
    resendTimer_.startOnce(now_ + controlResendWait);
}

void IcomNetworkCore::controlPacket(ByteView packet) {
    const auto kind = classifyControlPacket(packet);
    // The radio describes itself to a client it has logged in, and only then: a description
    // before our login reply is another session's, and would send a request the radio cannot
    // place. A status before our own request can only be the radio refusing us.
    if ((kind == ControlPacketKind::connectionInfo || kind == ControlPacketKind::capabilities) &&
        token_ == SessionToken{})
        return;
    switch (kind) {
    case ControlPacketKind::loginReply:
        loginReply(*parseLoginReply(packet));
        break;
    case ControlPacketKind::connectionInfo:
        // The radio's own description counts only until we know one.
        if (!radio_)
            radio_ = parseConnectionInfo(packet);
        requestStreams();
        break;
    case ControlPacketKind::capabilities:
        radio_ = parseCapabilities(packet);
        requestStreams();
        break;
    case ControlPacketKind::status:
        status(*parseStatus(packet));
        break;
    case ControlPacketKind::unknown:
        break;
    }
}

void IcomNetworkCore::loginReply(const LoginReply &reply) {
    if (!reply.accepted) {
        teardown(TransportError::loginFailed(), false);
        return;
    }
    token_ = reply.token;
    sendControl(makeTokenPacket(ControlRequest::tokenAcknowledge, nextRequest()));
    tokenTimer_.startRepeating(now_ + tokenRenewalInterval, tokenRenewalInterval);
    if (awaiting_ == Awaiting::loginReply)
        await(Awaiting::radioDescription);
}

void IcomNetworkCore::requestStreams() {
    if (streamRequested_ || !radio_)
        return;
    streamRequested_ = true;
    sendControl(makeConnectionInfoPacket(nextRequest(), *radio_, username_, enablesTransmitAudio_));
    if (!civ_)
        await(Awaiting::status);
}

void IcomNetworkCore::status(const StatusReport &report) {
    if (!report.refused && !streamRequested_)
        return;
    if (report.refused) {
        if (!civ_ && !hasRetriedBusy_ && lastGoodbye_ && now_ - *lastGoodbye_ <= busyAfterGoodbye) {
            hasRetriedBusy_ = true;
            await(Awaiting::nothing);
            busyRetryTimer_.startOnce(now_ + busyRetryWait);
            return;
        }
        teardown(TransportError::radioBusy(), false);
        return;
    }
    if (!civ_) {
        await(Awaiting::nothing);
        openCIVStream(report.civPort);
        if (receivesAudio_ || enablesTransmitAudio_)
            openAudioStream(report.audioPort);
        return;
    }
    if (report.closedByRadio)
        teardown(TransportError::disconnectedByRadio(), false);
}

void IcomNetworkCore::openCIVStream(std::uint16_t port) {
    makeStream(NetworkStream::civ,
               {.transmit = {},
                .releaseSocket = {},
                .ready = [this](const std::optional<TransportError> &error) { civReady(error); },
                .onPacket = [this](ByteView packet) { civPacket(packet); },
                .onDisconnect = [this](const TransportError &error) { teardown(error, false); },
                .onLocalNetworkBlocked = {}});
    // The stream is made before its socket is requested, so that socketReady or socketFailed finds
    // a stream to act on.
    shell_.openSocket(NetworkStream::civ, port);
}

void IcomNetworkCore::openAudioStream(std::uint16_t port) {
    // A failed audio stream is closed by its own failure, which is all "dropping" it takes: a
    // closed stream sends and delivers nothing, and CI-V goes on without it.
    makeStream(NetworkStream::audio, {.transmit = {},
                                      .releaseSocket = {},
                                      .ready = [](const std::optional<TransportError> &) {},
                                      .onPacket = [this](ByteView packet) { audioPacket(packet); },
                                      .onDisconnect = [](const TransportError &) {},
                                      .onLocalNetworkBlocked = {}});
    // Audio orders itself by its own counter, and fills a lost packet's place rather than wait
    // a round trip for it.
    audio_->setOrdering(IcomUDPStream::Ordering::asArrived);
    shell_.openSocket(NetworkStream::audio, port);
}

void IcomNetworkCore::civReady(const std::optional<TransportError> &error) {
    if (error) {
        teardown(error, false);
        return;
    }
    // The open packet takes the current number and leaves the next for send: 0 here, then 1.
    civ_->sendTracked(makeCIVOpenClosePacket(true, civSendSeq_++, civ_->address()), now_);
    isOpen_ = true;
    // Without this the open time-out would later tear down a working connection.
    openTimeout_.cancel();
    // The exchange clears the flag before the callback, so openFinished is reported once.
    if (std::exchange(isOpenPending_, false))
        shell_.openFinished(OpenResult::opened());
}

void IcomNetworkCore::civPacket(ByteView packet) {
    if (const auto payload = civPayload(packet))
        shell_.civReceived(*payload);
}

void IcomNetworkCore::audioPacket(ByteView packet) {
    const auto payload = audioPayload(packet);
    if (!payload || !receivesAudio_)
        return;
    // A trailing part of a sample is no sample: no shell could play it.
    const ByteView samples =
        payload->first(payload->size() / networkAudioBytesPerSample * networkAudioBytesPerSample);
    audioOrder_.accept(audioCounter(packet), samples, now_);
}

void IcomNetworkCore::openTimedOut() {
    if (control_ && control_->isLocalNetworkBlocked())
        teardown(TransportError::localNetworkDenied(), false);
    else
        teardown(TransportError::timeout("logging in to the radio"), false);
}

// Replaces the deadline instead of adding to it: opened at 0 s, the limit is 15 s; a report at 3 s
// moves it to 63 s. If the timer no longer runs, the report is ignored, so it can't restart the
// time-out on an open connection.
void IcomNetworkCore::localNetworkBlocked() {
    if (openTimeout_.isActive())
        openTimeout_.startOnce(now_ + localNetworkWait);
}

} // namespace orvane
