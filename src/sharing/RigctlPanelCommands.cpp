/*
 * Reads and sets on/off functions by name and passes text to the keyer. A function with a panel
 * control goes through panel() and setPanel(); one without is RIT or XIT, which have calls of
 * their own.
 */
#include "RigctlCommandKit.h"

namespace orvane::rigctl::kit {

Outcome getFunction(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Funcs", functionNames()}});
    const auto function = rigctl::function(arguments[0]);
    if (!function || (function->control == Panel::tuner && !radio.hasTuner()))
        return failed(Error::notAvailable);
    std::optional<bool> on;
    if (function->control) {
        // Break-in counts as on only at this function's own value, so semi and full can be told
        // apart. For the other controls anything but 0 is on, including a tuner that is tuning
        // (2). With no value reported, `on` stays empty and the answer is rejected.
        if (const auto value = radio.panel(*function->control))
            on = function->control == Panel::breakIn ? *value == function->onValue : *value != 0;
    } else {
        const auto offsets = radio.offsets();
        on = function->name == "RIT" ? offsets.rit : offsets.xit;
    }
    if (!on)
        return failed(Error::rejected);
    return values({{"Func Status", *on ? "1" : "0"}});
}

Outcome setFunction(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Funcs", functionNames()}});
    const auto function = rigctl::function(arguments[0]);
    if (!function || (function->control == Panel::tuner && !radio.hasTuner()))
        return failed(Error::notAvailable);
    // Checked here because the table lets "?" come without a value.
    if (arguments.size() < 2)
        return failed(Error::invalidArgument);
    const auto value = integer(arguments[1]);
    if (!value || (*value != 0 && *value != 1))
        return failed(Error::invalidArgument);
    const bool on = *value == 1;
    if (!function->control) {
        if (function->name == "RIT")
            radio.setRit(on);
        else
            radio.setXit(on);
        return done();
    }
    // VOX would key the transmitter on any sound in the room; it is only ever switched off.
    if (function->control == Panel::vox && on)
        return failed(Error::rejected);
    radio.setPanel(*function->control, on ? function->onValue : 0);
    return done();
}

Outcome sendMorse(const Arguments &arguments, RigctlRadio &radio) {
    std::string text;
    // The words are joined by single blanks, so "CQ   TEST" is sent as "CQ TEST".
    for (const auto &word : arguments) {
        if (!text.empty())
            text.push_back(' ');
        text.append(word);
    }
    return radio.sendMorse(text) ? done() : failed(Error::rejected);
}

Outcome stopMorse(const Arguments &, RigctlRadio &radio) {
    radio.stopMorse();
    return done();
}

} // namespace orvane::rigctl::kit
