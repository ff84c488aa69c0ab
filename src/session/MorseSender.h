#pragma once

#include "protocol/CIVCommands.h"
#include "protocol/Clock.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

/// Hands text to the radio's keyer one message (CI-V 17) at a time: the next goes when the
/// keyer should have finished the last one at the radio's key speed, plus a word gap, so the
/// radio's small buffer never overflows and the words keep their spacing. Sending lasts until
/// the last message should be finished, or until a stop.
///
/// Plain C++ on the clock seam; the owner checks the mode, the band and the characters first.
class MorseSender {
public:
    struct Handlers {
        std::function<void(const CIVCommand &command)> send;
        /// The key speed the radio keys at now.
        std::function<std::int64_t()> wordsPerMinute;
        /// `isSending` changed.
        std::function<void()> sendingChanged;
    };

    MorseSender(Clock &clock, Handlers handlers);

    /// Sends the messages after any still waiting, the first at once when nothing is being sent.
    void send(const std::vector<std::string> &messages);
    /// Stops the keyer (17 FF), whatever it may still be sending, and drops what waits.
    void stop();
    /// Drops everything without a word to the radio: the connection ended.
    void cancel();
    bool isSending() const { return isSending_; }

private:
    void sendNext();
    void setSending(bool isSending);

    Clock &clock_;
    Handlers handlers_;
    std::deque<std::string> waiting_;
    bool isSending_ = false;
    // Made once and only armed and cancelled: a timer is never destroyed from its own callback.
    std::unique_ptr<Timer> timer_;
};

} // namespace orvane
