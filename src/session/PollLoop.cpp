#include "PollLoop.h"

#include "transport/LinkStatistics.h"

#include <array>
#include <utility>

namespace orvane {

namespace {

/// The settings that change rarely, one of them asked for per cycle, in this order.
CIVCommand slowSetting(std::size_t index) {
    static const std::array<CIVCommand, PollLoop::slowSettingCount> settings = {
        civ::readModeAndFilter(),
        civ::readLevel(RadioLevel::powerLevel),
        civ::readFilterWidth(),
        civ::readDataMode(),
        civ::readPreamp(),
        civ::readAttenuator(),
        civ::readAGC(),
        civ::readLevel(RadioLevel::afGain),
        civ::readLevel(RadioLevel::rfGain),
        civ::readSplit(),
    };
    return settings[index];
}

} // namespace

PollLoop::PollLoop(Clock &clock, Handlers handlers)
    : clock_(clock)
    , handlers_(std::move(handlers))
    , lastFrameReceived_(clock.now())
    , timer_(clock.makeTimer([this] { timerFired(); })) {}

void PollLoop::start() {
    timer_->cancel();
    lastFrameReceived_ = clock_.now();
    hasHeardAnswer_ = false;
    requestSentAt_.reset();
    replies_.clear();
    startRound();
    buildCycle();
    sendRequest();
}

void PollLoop::stop() {
    timer_->cancel();
    requestSentAt_.reset();
    replies_.clear();
}

void PollLoop::frameReceived() {
    const auto now = clock_.now();
    lastFrameReceived_ = now;
    hasHeardAnswer_ = true;
    if (const auto sent = std::exchange(requestSentAt_, std::nullopt)) {
        while (!replies_.empty() && now - replies_.front().at > replyMemory)
            replies_.pop_front();
        replies_.push_back({now, now - *sent});
    }
}

std::optional<Duration> PollLoop::replyTime(MonotonicTime now, Duration window) const {
    std::vector<Duration> recent;
    for (auto reply = replies_.rbegin(); reply != replies_.rend() && now - reply->at <= window;
         ++reply)
        recent.push_back(reply->after);
    return median(std::move(recent));
}

void PollLoop::startRound() {
    round_.clear();
    for (std::size_t i = 0; i < slowSettingCount; ++i)
        round_.push_back(slowSetting(i));
    hasExtras_ = false;
    slowIndex_ = 0;
}

void PollLoop::takeExtras() {
    hasExtras_ = true;
    if (!handlers_.extraSlowSettings)
        return;
    const auto extra = handlers_.extraSlowSettings();
    round_.insert(round_.end(), extra.begin(), extra.end());
}

void PollLoop::buildCycle() {
    cycle_.clear();
    cycle_.push_back(civ::readFrequency());
    cycle_.push_back(civ::readTransmitState());
    const bool transmitting = handlers_.isTransmitting();
    if (transmitting) {
        cycle_.push_back(civ::readMeter(RadioMeter::power));
        cycle_.push_back(civ::readMeter(RadioMeter::swr));
        cycle_.push_back(civ::readMeter(RadioMeter::alc));
    } else {
        cycle_.push_back(civ::readMeter(RadioMeter::sMeter));
    }
    if (handlers_.watchedReads) {
        const auto watched = handlers_.watchedReads();
        cycle_.insert(cycle_.end(), watched.begin(), watched.end());
    }
    // A round that ends within a cycle hands on to the next, so that every cycle is as long.
    const auto count = transmitting ? std::size_t{1} : slowPerCycle;
    for (std::size_t i = 0; i < count; ++i) {
        // The owner's settings are asked for once the round's own are, so that they follow the
        // mode and switches that those just read (the first round's too).
        if (slowIndex_ >= round_.size() && !hasExtras_)
            takeExtras();
        if (slowIndex_ >= round_.size())
            startRound();
        cycle_.push_back(round_[slowIndex_++]);
    }
    requestIndex_ = 0;
}

void PollLoop::sendRequest() {
    // Armed before the send, so that a send which ends the connection can still stop the loop.
    timer_->start(clock_.now() + pollInterval);
    // A request sent while the last is unanswered times from the older one: a slow radio reads
    // as slow, not as quick answers to later requests.
    if (!requestSentAt_)
        requestSentAt_ = clock_.now();
    handlers_.send(cycle_[requestIndex_]);
}

void PollLoop::timerFired() {
    ++requestIndex_;
    if (requestIndex_ < cycle_.size()) {
        sendRequest();
        return;
    }
    if (clock_.now() - lastFrameReceived_ > silenceLimit) {
        handlers_.radioSilent();
        return;
    }
    handlers_.cycleEnded();
    buildCycle();
    sendRequest();
}

} // namespace orvane
