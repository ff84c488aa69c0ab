#pragma once

#include "protocol/CIVCommands.h"
#include "protocol/Clock.h"
#include "protocol/RadioState.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvane {

/// The operator's commands on their way to the radio. A command that a drag repeats (frequency,
/// levels, filter width) waits `flushDelay` in a slot keyed by its command and sub-command, so a
/// fast drag sends only its latest value; and for `suppressionWindow` after the operator set a
/// field, the radio's replies for it are ignored, so a reply still on its way cannot undo the
/// change on screen.
///
/// Plain C++ on the clock seam; the owner sends what the flush hands it.
class CommandQueue {
public:
    static constexpr std::chrono::milliseconds flushDelay{50};
    static constexpr std::chrono::seconds suppressionWindow{1};

    using Send = std::function<void(const CIVCommand &command)>;

    CommandQueue(Clock &clock, Send send);

    /// Files the command in its slot, replacing what waits there, and starts the flush unless it
    /// is already running.
    void queue(const CIVCommand &command);
    /// Records that the operator set `field` just now.
    void markSet(RadioStateField field);
    /// Whether a reply for `field` would undo a recent set of the operator's.
    bool isSuppressed(RadioStateField field) const;
    /// Forgets everything waiting and every recent set, at the end of a connection.
    void clear();

private:
    void flush();

    Clock &clock_;
    Send send_;
    std::map<CommandKey, CIVCommand> pending_;
    std::array<std::optional<MonotonicTime>, radioStateFieldCount> recentlySet_{};
    // Made once and only armed and cancelled: a timer is never destroyed from its own callback.
    std::unique_ptr<Timer> flushTimer_;
};

} // namespace orvane
