#pragma once

#include "SimulatedRadio.h"

#include "protocol/Clock.h"

#include <functional>
#include <memory>
#include <string>

namespace orvane::sim {

/// The simulated radio on the simulator's thread: gives it the clock's time with everything it
/// is fed, wakes it when it has something due (one timer, re-armed from its next deadline) and
/// hands each new line of its event log on as it appears, and each command once carried out.
class RadioDriver {
public:
    /// `onCommand` gets every CI-V frame addressed to the radio once the radio has carried out
    /// the bytes it came in.
    RadioDriver(RadioOptions options, Clock &clock,
                std::function<void(const std::string &)> onEvent,
                std::function<void(const CIVFrame &)> onCommand = {});

    RadioDriver(const RadioDriver &) = delete;
    RadioDriver &operator=(const RadioDriver &) = delete;

    SimulatedRadio &radio() { return radio_; }
    Clock &clock() { return clock_; }

    void receive(Link link, ByteView bytes);
    bool frontPanel(StateUpdate change);
    /// Runs what is due now, passes on new events and re-arms the wake-up. Call it after
    /// touching the radio directly.
    void update();

private:
    Clock &clock_;
    std::function<void(const std::string &)> onEvent_;
    std::function<void(const CIVFrame &)> onCommand_;
    SimulatedRadio radio_;
    std::unique_ptr<Timer> timer_;
    std::size_t reported_ = 0; // event log lines already passed on
};

} // namespace orvane::sim
