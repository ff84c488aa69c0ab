// The shared line's answers: what is remembered of the requests on it, and whom each answer
// from the radio goes to.

#include "CivMultiplexer.h"
#include "CivMultiplexerReads.h"

#include "protocol/CIVCommandCodes.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

/// The answer repeats the read's command and sub-command, with data after them.
bool repeats(const CIVFrame &answer, const CIVFrame &request) {
    const auto &asked = request.payload;
    const auto &data = answer.payload;
    return answer.command == request.command && data.size() > asked.size() &&
           std::equal(asked.begin(), asked.end(), data.begin());
}

} // namespace

void CivMultiplexer::remember(Asked &&asked) {
    forgetOld(asked.sent);
    if (asked_.size() >= maxRemembered)
        asked_.pop_front();
    asked_.push_back(std::move(asked));
}

void CivMultiplexer::forgetOld(MonotonicTime now) {
    while (!asked_.empty() && now - asked_.front().sent >= lateAnswerWait)
        asked_.pop_front();
}

bool CivMultiplexer::awaitsOwnAnswer(MonotonicTime now) const {
    return ownAnswerDeadline(now).has_value();
}

bool CivMultiplexer::isOpenSet(const Asked &asked, MonotonicTime now) {
    return !asked.isRead && now - asked.sent < replyTimeout;
}

std::optional<MonotonicTime> CivMultiplexer::ownSetDeadline(MonotonicTime now) const {
    for (const auto &asked : asked_) {
        if (!asked.client && isOpenSet(asked, now))
            return asked.sent + replyTimeout;
    }
    return std::nullopt;
}

std::optional<MonotonicTime> CivMultiplexer::ownAnswerDeadline(MonotonicTime now) const {
    for (const auto &asked : asked_) {
        if (!asked.client && now - asked.sent < ownAnswerWait)
            return asked.sent + ownAnswerWait;
    }
    return std::nullopt;
}

CivMultiplexer::Answered CivMultiplexer::answered(const CIVFrame &answer) const {
    const bool isOk = answer.command == civcode::accepted && answer.payload.empty();
    const bool isNg = answer.command == civcode::refused && answer.payload.empty();
    if (isOk || isNg) {
        // A client's set waits for the session's, so this answers the one set on the line; the
        // held request went after everything remembered.
        const auto now = clock_.now();
        for (std::size_t i = 0; i < asked_.size(); ++i)
            if (isOpenSet(asked_[i], now))
                return {false, i};
        if (held_ && (isNg || !isCivRead(held_->request)))
            return {true, std::nullopt};
        // A read the radio has no answer to.
        for (std::size_t i = 0; isNg && i < asked_.size(); ++i)
            if (!asked_[i].client)
                return {false, i};
        return {};
    }
    // The read it repeats most of; of identical ones the held, whose client waits now and to
    // which the answer says the same, then the oldest.
    Answered best;
    std::size_t bestLength = 0;
    bool found = false;
    for (std::size_t i = 0; i < asked_.size(); ++i) {
        const auto &request = asked_[i].request;
        if (repeats(answer, request) && (!found || request.payload.size() > bestLength)) {
            best = {false, i};
            bestLength = request.payload.size();
            found = true;
        }
    }
    if (held_ && repeats(answer, held_->request) &&
        (!found || held_->request.payload.size() >= bestLength))
        return {true, std::nullopt};
    return best;
}

void CivMultiplexer::routeAnswer(const CIVFrame &frame) {
    forgetOld(clock_.now());
    const auto to = answered(frame);
    if (to.held) {
        answerHeld(frame);
    } else if (to.asked) {
        const auto asked = std::move(asked_[*to.asked]);
        if (*to.asked == 0)
            asked_.pop_front();
        else
            asked_.erase(asked_.begin() + static_cast<std::ptrdiff_t>(*to.asked));
        if (asked.client)
            answerLate(asked, frame);
        else
            handlers_.toSession(frame);
    } else {
        // Nobody's on the line asked this: the session reads the radio's state from it as from
        // an answer it had given up on.
        handlers_.toSession(frame);
    }
    pump();
}

void CivMultiplexer::answerHeld(const CIVFrame &answer) {
    const auto hold = *std::exchange(held_, std::nullopt);
    CIVFrame reply = answer;
    reply.to = hold.clientAddress;
    handlers_.radioHeard();
    const bool isOk = answer.command == civcode::accepted && answer.payload.empty();
    if (isOk && handlers_.clientSet)
        handlers_.clientSet(hold.request);
    if (isOk && isScopeOutputSet(hold.request, civcode::on)) {
        if (auto found = clients_.find(hold.client);
            found != clients_.end() && !found->second.watchesScope) {
            found->second.watchesScope = true;
            found->second.scopeAddress = hold.clientAddress;
            ++scopeWatchers_;
        }
    }
    deliver(hold.client, reply);
}

void CivMultiplexer::answerLate(const Asked &asked, const CIVFrame &answer) {
    const auto found = clients_.find(*asked.client);
    if (found == clients_.end())
        return;
    // A client that asked anything since takes the next answer for its new request.
    const bool stillWaits = found->second.waitingRequests == 0 &&
                            !(held_ && held_->client == *asked.client) && !found->second.awaitsKey;
    if (!stillWaits)
        return;
    CIVFrame reply = answer;
    reply.to = asked.clientAddress;
    handlers_.radioHeard();
    if (answer.command == civcode::accepted && answer.payload.empty() && handlers_.clientSet)
        handlers_.clientSet(asked.request);
    deliver(*asked.client, reply);
}

void CivMultiplexer::deliverWaveform(const CIVFrame &frame) {
    // A client may go inside another's reader; the rest still get the sweep.
    std::vector<std::pair<ClientId, std::uint8_t>> watchers;
    for (const auto &[id, client] : clients_) {
        if (client.watchesScope && client.output.size() <= maxWaveformBacklog)
            watchers.emplace_back(id, client.scopeAddress);
    }
    CIVFrame copy = frame;
    for (const auto &[id, address] : watchers) {
        copy.to = address;
        deliver(id, copy);
    }
}

} // namespace orvane
