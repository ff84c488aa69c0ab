#pragma once

#include "protocol/CIVCommands.h"
#include "protocol/Clock.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

/// Keeps the picture of the radio fresh by asking for it: one read request every
/// `pollInterval`, in cycles of the frequency, the transmit state, the meters of the current
/// direction, the owner's watched reads, and the next few of the settings that change rarely
/// (`slowPerCycle` while receiving, one while transmitting, when the meters matter more). The
/// slow settings go in rounds: the loop's own ten, then the owner's extra ones, asked of the
/// owner anew once the ten have gone. After every cycle it checks that the radio still hears us:
/// `silenceLimit` without any answer ends the connection.
///
/// Plain C++ on the clock seam. The owner reports every frame with `frameReceived`.
class PollLoop {
public:
    static constexpr std::chrono::milliseconds pollInterval{40};
    static constexpr std::chrono::seconds silenceLimit{5};
    /// How many of the loop's own slow settings take turns.
    static constexpr std::size_t slowSettingCount = 10;
    /// How many slow settings a receiving cycle asks for. With the front panel's settings a
    /// round is 21 to 25: three a cycle of six requests (240 ms) bring each back within 1.7 s
    /// with the panel's switches off and 2.3 s with all of them on, and still read the S meter
    /// four times a second.
    static constexpr std::size_t slowPerCycle = 3;

    struct Handlers {
        std::function<void(const CIVCommand &request)> send;
        /// Whether the radio transmits now: a cycle asks for the meters of that direction.
        std::function<bool()> isTransmitting;
        /// The radio has been silent for too long; the loop has stopped itself first.
        std::function<void()> radioSilent;
        /// A cycle ended with the radio alive; the next one starts after this returns.
        std::function<void()> cycleEnded;
        /// Optional: the slow settings a round asks for after the loop's own.
        std::function<std::vector<CIVCommand>()> extraSlowSettings = {};
        /// Optional: what a cycle asks for after the meters.
        std::function<std::vector<CIVCommand>()> watchedReads = {};
    };

    PollLoop(Clock &clock, Handlers handlers);

    /// Starts the first cycle with its first slow setting, counting the radio as heard now.
    void start();
    void stop();
    /// A frame that answers us (not the scope's waveform, not a broadcast report).
    void frameReceived();
    /// Whether an answer has come since `start`.
    bool hasHeardAnswer() const { return hasHeardAnswer_; }
    /// The median time from a request to the first answer after it, over the last `window`
    /// before `now`; none without an answer in that time.
    std::optional<Duration> replyTime(MonotonicTime now, Duration window) const;

private:
    /// Takes the slow settings of a new round, from the first.
    void startRound();
    /// Adds the owner's slow settings to the round.
    void takeExtras();
    void buildCycle();
    void sendRequest();
    void timerFired();

    Clock &clock_;
    Handlers handlers_;
    MonotonicTime lastFrameReceived_;
    bool hasHeardAnswer_ = false;
    /// The request still waiting for its first answer, when it went out.
    std::optional<MonotonicTime> requestSentAt_;
    struct Reply {
        MonotonicTime at;
        Duration after;
    };
    /// The reply times of the last `replyMemory`, oldest first.
    std::deque<Reply> replies_;
    static constexpr Duration replyMemory = std::chrono::seconds(30);
    std::vector<CIVCommand> cycle_;
    std::size_t requestIndex_ = 0;
    /// The current round of slow settings, and the next one to ask for.
    std::vector<CIVCommand> round_;
    bool hasExtras_ = false;
    std::size_t slowIndex_ = 0;
    // Made once and only armed and cancelled: a timer is never destroyed from its own callback.
    std::unique_ptr<Timer> timer_;
};

} // namespace orvane
