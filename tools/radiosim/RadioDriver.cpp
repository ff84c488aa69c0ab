/*
 * Wraps each call into the radio the same way: pass the clock's time in, then let update() advance
 * the radio, report its new events and set the timer for the next deadline, which leads back to
 * update().
 */
#include "RadioDriver.h"

namespace orvane::sim {

RadioDriver::RadioDriver(RadioOptions options, Clock &clock,
                         std::function<void(const std::string &)> onEvent,
                         std::function<void(const CIVFrame &)> onCommand)
    : clock_(clock)
    , onEvent_(std::move(onEvent))
    , onCommand_(std::move(onCommand))
    , radio_(options, clock.now())
    , timer_(clock.makeTimer([this] { update(); })) {
    update();
}

void RadioDriver::receive(Link link, ByteView bytes) {
    const auto &log = radio_.commandLog();
    // Entries from this position on are the commands completed by these bytes; there may be none
    // or several.
    const std::size_t before = log.size();
    radio_.receive(link, bytes, clock_.now());
    if (onCommand_) {
        for (std::size_t i = before; i < log.size(); ++i)
            onCommand_(log[i]);
    }
    update();
}

bool RadioDriver::frontPanel(StateUpdate change) {
    const bool accepted = radio_.frontPanel(change, clock_.now());
    update();
    return accepted;
}

void RadioDriver::update() {
    radio_.advance(clock_.now());
    const auto &events = radio_.eventLog();
    while (reported_ < events.size()) {
        // The count moves on before the callback runs, so a nested update() does not report the
        // line twice.
        const auto &line = events[reported_++];
        if (onEvent_)
            onEvent_(line);
    }
    if (const auto next = radio_.nextDeadline())
        timer_->start(*next);
    else
        timer_->cancel();
}

} // namespace orvane::sim
