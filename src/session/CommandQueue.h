#pragma once

#include "ByteBudget.h"
#include "protocol/CIVCommands.h"
#include "protocol/Clock.h"
#include "protocol/RadioState.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

/// How a switch-like command goes: at once, coalesced in its slot as a drag's are, or, for a
/// program, coalesced and held to the programs' share of the line.
enum class CommandPace { atOnce, coalesced, program };

/// Who gave a command: the operator's own controls, or a program through the rigctl server.
enum class CommandOrigin { operatorControl, program };

/// The operator's and the programs' commands on their way to the radio, in the order they were
/// given.
///
/// A command that a drag repeats (frequency, levels, filter width) is coalesced in a slot keyed
/// by its command and sub-command: the first change of a key with nothing of it sent in the last
/// `flushDelay` goes at once, so a single click costs no wait; changes that follow within that
/// time wait in the slot, the latest replacing the earlier, and go when `flushDelay` has passed
/// since the key last went. A drag so sends at most one frame per key per `flushDelay`, and its
/// last value always arrives.
///
/// A command sent at once (`sendNow`) first sends whatever waits in the slots, and the slots go
/// in the order of their latest change, so no command reaches the radio before one given
/// earlier: a key never overtakes the frequency it was meant for.
///
/// For `suppressionWindow` after a field was set, the radio's replies for it are ignored, so a
/// reply still on its way cannot undo the change on screen.
///
/// A program's commands also keep within a byte budget (`programRate`): when it is spent they
/// wait in their slots, the latest value of each setting winning where its first change waits,
/// and go in that order as it refills.
/// The operator's commands and those sent at once are not held by it; what waits goes ahead of
/// them whatever the budget, so the order stays, and the budget pays that back before a
/// program's next command goes.
///
/// Plain C++ on the clock seam; the owner's `send` puts the command on the line.
class CommandQueue {
public:
    static constexpr std::chrono::milliseconds flushDelay{50};
    static constexpr std::chrono::seconds suppressionWindow{1};

    /// What programs may send on the network link, in bytes a second. No baud rate bounds it,
    /// and the radio's own CI-V handling is the limit there: the whole of a 115200-baud line,
    /// which takes about a thousand short frames a second, far beyond what a program needs.
    static constexpr std::int64_t networkProgramRate = 11'520;

    /// The bytes a second programs' commands may take: half of a serial line at `serialBaudRate`
    /// (ten bits a byte on the wire: start, eight data, stop), or `networkProgramRate` without
    /// one.
    static std::int64_t programRate(std::optional<std::int64_t> serialBaudRate);

    using Send = std::function<void(const CIVCommand &command)>;

    CommandQueue(Clock &clock, Send send);

    /// Sends the command at once when its key has been quiet for `flushDelay` (after what waits
    /// in the slots) and, for a program's, when the budget holds it and nothing of a program's
    /// waits before it; otherwise files it in its slot, replacing what waits there.
    void queue(const CIVCommand &command, CommandOrigin origin = CommandOrigin::operatorControl);
    /// Sets the programs' budget in bytes a second, full.
    void setProgramRate(std::int64_t bytesPerSecond);
    /// Sends what waits in the slots, then the command.
    void sendNow(const CIVCommand &command);
    /// Records that `field` was set just now.
    void markSet(RadioStateField field);
    /// Whether a reply for `field` would undo a recent set.
    bool isSuppressed(RadioStateField field) const;
    /// Forgets everything waiting, every recent send and every recent set, at the end of a
    /// connection.
    void clear();

private:
    struct Waiting {
        CommandKey key;
        CIVCommand command;
        CommandOrigin origin;
    };

    /// Sends the first `count` waiting commands, oldest change first.
    void sendWaiting(std::size_t count);
    void sendKeyed(const Waiting &item);
    /// How many waiting commands may go now, and when the next may go when none can.
    std::size_t readyCount(std::optional<MonotonicTime> *next) const;
    void timerFired();
    void arm();

    Clock &clock_;
    Send send_;
    /// Oldest change first; at most one entry per key.
    std::vector<Waiting> waiting_;
    /// When each key last went to the radio.
    std::map<CommandKey, MonotonicTime> lastSent_;
    ByteBudget programBudget_;
    std::array<std::optional<MonotonicTime>, radioStateFieldCount> recentlySet_{};
    /// Counts `clear`s, so that a send which ended the connection stops what would follow it.
    std::uint64_t generation_ = 0;
    // Made once and only armed and cancelled: a timer is never destroyed from its own callback.
    std::unique_ptr<Timer> flushTimer_;
};

} // namespace orvane
