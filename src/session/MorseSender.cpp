#include "MorseSender.h"

#include "protocol/MorseText.h"

#include <utility>

namespace orvane {

MorseSender::MorseSender(Clock &clock, Handlers handlers)
    : clock_(clock)
    , handlers_(std::move(handlers))
    , timer_(clock.makeTimer([this] { sendNext(); })) {}

void MorseSender::send(const std::vector<std::string> &messages) {
    waiting_.insert(waiting_.end(), messages.begin(), messages.end());
    if (!isSending_ && !waiting_.empty())
        sendNext();
}

void MorseSender::stop() {
    cancel();
    // Sent even when our reckoning says the keyer is done: a speed turned down at the radio
    // keeps it sending longer than we counted.
    handlers_.send(civ::stopMorse());
}

void MorseSender::cancel() {
    timer_->cancel();
    waiting_.clear();
    setSending(false);
}

void MorseSender::sendNext() {
    if (waiting_.empty()) {
        setSending(false);
        return;
    }
    const auto message = std::move(waiting_.front());
    waiting_.pop_front();
    const auto wpm = handlers_.wordsPerMinute();
    // The word gap between two messages is the keyer's seven dots, here from our side.
    const auto wordGap = std::chrono::milliseconds(7 * 1200 / std::max<std::int64_t>(wpm, 6));
    timer_->start(clock_.now() + morseDuration(message, wpm) + wordGap);
    setSending(true);
    handlers_.send(civ::sendMorse(message));
}

void MorseSender::setSending(bool isSending) {
    if (isSending_ == isSending)
        return;
    isSending_ = isSending;
    if (handlers_.sendingChanged)
        handlers_.sendingChanged();
}

} // namespace orvane
