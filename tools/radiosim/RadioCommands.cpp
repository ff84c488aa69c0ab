/*
 * Carries out one CI-V command on the simulated radio and builds its reply. answer() picks a
 * handler by command number; the handler checks the payload's length and, where digits are
 * expected, its BCD form, then leaves the range to the setters of RadioSettings. Reads come from
 * the same settings, so an accepted set shows in the next read. Handlers that key also drive the
 * transmitter and keep the settings' transmit flag in step with it. They ask for a refusal before
 * they touch either, so refused keying only adds an event line and answers FA.
 */
#include "RadioCommands.h"

#include "protocol/BCD.h"
#include "protocol/MorseText.h"

#include <algorithm>

namespace orvane::sim {

namespace {

// Both halves of each byte must be decimal digits: 0x28 passes, 0x1A does not. An empty view
// passes too, so callers test the size first.
bool isBCD(ByteView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; });
}

// The value follows the sub-command as two BCD bytes, high digits first: 128 under sub-command 0A
// gives 0A 01 28.
Bytes level(std::uint8_t subCommand, std::int64_t value) {
    Bytes payload = {subCommand};
    const auto digits = bcdBigEndian(value, 2);
    payload.insert(payload.end(), digits.begin(), digits.end());
    return payload;
}

// The braced byte lists below refuse a narrowing conversion, so wider values are cast explicitly
// here.
std::uint8_t byteOf(std::int64_t value) {
    return static_cast<std::uint8_t>(value);
}

CommandReply frequency(RadioSettings &settings, ByteView value) {
    // Ten digits in five bytes, lowest pair first: 00 40 07 14 00 is 14 074 000 Hz. setFrequency()
    // then decides whether the model receives there.
    if (value.size() != 5 || !isBCD(value))
        return CommandReply::ng();
    return CommandReply::okIf(settings.setFrequency(decodeBCDLittleEndian(value)));
}

CommandReply mode(RadioSettings &settings, ByteView value) {
    if (value.empty() || value.size() > 2)
        return CommandReply::ng();
    // Without a second byte the filter stays empty, which tells setMode() to keep the current one.
    std::optional<std::int64_t> filter;
    if (value.size() == 2)
        filter = value[1];
    return CommandReply::okIf(settings.setMode(value[0], filter));
}

CommandReply levels(RadioSettings &settings, ByteView payload) {
    // level() has no value for a sub-command it does not know, so this test also protects the
    // dereference in the read below.
    if (payload.empty() || !settings.level(payload[0]))
        return CommandReply::ng();
    const std::uint8_t sub = payload[0];
    if (payload.size() == 1)
        return CommandReply::data(0x14, level(sub, *settings.level(sub)));
    const auto value = payload.subspan(1);
    if (value.size() != 2 || !isBCD(value))
        return CommandReply::ng();
    return CommandReply::okIf(settings.setLevel(sub, decodeBCDBigEndian(value)));
}

CommandReply meters(const RadioState &state, ByteView payload) {
    if (payload.size() != 1)
        return CommandReply::ng();
    // Stays empty for a meter that has no reading yet, which is then sent as 0.
    std::optional<std::int64_t> reading;
    switch (payload[0]) {
    case 0x02:
        reading = state.sMeter;
        break;
    case 0x11:
        reading = state.powerMeter;
        break;
    case 0x12:
        reading = state.swrMeter;
        break;
    case 0x13:
        reading = state.alcMeter;
        break;
    case 0x14:
        reading = state.compressionMeter;
        break;
    case 0x01: // the squelch's state is a byte, not a level
        return CommandReply::data(0x15, {0x01, byteOf(state.squelchOpen.value_or(1))});
    default:
        return CommandReply::ng();
    }
    return CommandReply::data(0x15, level(payload[0], reading.value_or(0)));
}

// The front panel's switches: 16 xx, and the tuner's 1C 01 (see tuner()).
CommandReply panelSwitch(RadioSettings &settings, RadioFunction function, ByteView payload) {
    // The payload still starts with the sub-command, so one byte is a read and payload[1] is the
    // value of a set. Callers must not pass an empty payload.
    const auto code = functionCode(function);
    const auto value = settings.function(function);
    if (!value || payload.size() > 2) // a model without it
        return CommandReply::ng();
    if (payload.size() == 1)
        return CommandReply::data(code.command, {code.subCommand, byteOf(*value)});
    return CommandReply::okIf(settings.setFunction(function, payload[1]));
}

CommandReply functions(RadioSettings &settings, ByteView payload) {
    // Whatever the function table knows is an ordinary switch. Sub-commands 02 (preamp) and 12
    // (AGC) are handled below because they have setters with ranges of their own.
    if (!payload.empty()) {
        if (const auto function = functionOfCode(0x16, payload[0]))
            return panelSwitch(settings, *function, payload);
    }
    if (payload.empty() || (payload[0] != 0x02 && payload[0] != 0x12) || payload.size() > 2)
        return CommandReply::ng();
    const std::uint8_t sub = payload[0];
    const auto &state = settings.state();
    if (payload.size() == 1)
        return CommandReply::data(0x16, {sub, byteOf(sub == 0x02 ? *state.preamp : *state.agc)});
    return CommandReply::okIf(sub == 0x02 ? settings.setPreamp(payload[1])
                                          : settings.setAgc(payload[1]));
}

CommandReply extended(RadioSettings &settings, ByteView payload) {
    if (payload.empty())
        return CommandReply::ng();
    const auto &state = settings.state();
    const auto value = payload.subspan(1);
    if (payload[0] == 0x03) { // filter width index, one BCD byte
        // A mode without selectable widths has no index, and its read is answered FA. Otherwise
        // the index travels as BCD: 34 is the byte 0x34.
        if (value.empty()) {
            if (!state.filterWidthIndex)
                return CommandReply::ng();
            return CommandReply::data(0x1A, {0x03, bcdBigEndian(*state.filterWidthIndex, 1)[0]});
        }
        if (value.size() != 1 || !isBCD(value))
            return CommandReply::ng();
        return CommandReply::okIf(settings.setFilterWidthIndex(decodeBCDBigEndian(value)));
    }
    if (payload[0] == 0x06) { // data mode, with the filter it uses
        if (value.empty()) {
            // With data mode off the filter is reported as 0. A set may send that 0 back, since
            // setDataMode() takes it as leaving the filter alone.
            const auto on = *state.dataMode;
            return CommandReply::data(0x1A,
                                      {0x06, byteOf(on), byteOf(on != 0 ? *state.filter : 0)});
        }
        if (value.size() > 2)
            return CommandReply::ng();
        std::optional<std::int64_t> filter;
        if (value.size() == 2)
            filter = value[1];
        return CommandReply::okIf(settings.setDataMode(value[0], filter));
    }
    return CommandReply::ng();
}

// 07: which VFO, and on the IC-7760 which receiver, the other commands act on.
CommandReply selection(RadioSettings &settings, ByteView payload) {
    if (payload.empty()) // VFO mode: the radio has no memory mode to leave
        return CommandReply::ok();
    if (payload.size() != 1)
        return CommandReply::ng();
    switch (payload[0]) {
    case 0x00:
    case 0x01:
        settings.selectVfo(payload[0]);
        return CommandReply::ok();
    case 0xA0:
        settings.equalizeVfos();
        return CommandReply::ok();
    case 0xB0:
        settings.exchangeVfos();
        return CommandReply::ok();
    case 0xD0:
    case 0xD1:
        // D0 and D1 become receiver 0 and 1. selectReceiver() refuses both on a model with a
        // single receiver.
        return CommandReply::okIf(settings.selectReceiver(payload[0] - 0xD0));
    default:
        return CommandReply::ng();
    }
}

// 25: the selected (00) or unselected (01) VFO's frequency.
CommandReply vfoFrequency(RadioSettings &settings, ByteView payload) {
    if (payload.empty() || payload[0] > 0x01)
        return CommandReply::ng();
    const bool unselected = payload[0] == 0x01;
    const auto value = payload.subspan(1);
    if (value.empty()) {
        // The five frequency bytes follow the VFO selector, which is echoed so that the controller
        // can tell which VFO the answer is about.
        const auto digits = bcdLittleEndian(settings.vfo(unselected).frequency, 5);
        Bytes reply(digits.size() + 1);
        reply[0] = payload[0];
        std::copy(digits.begin(), digits.end(), reply.begin() + 1);
        return CommandReply::data(0x25, reply);
    }
    if (value.size() != 5 || !isBCD(value))
        return CommandReply::ng();
    const auto frequency = decodeBCDLittleEndian(value);
    // Both paths end in setFrequency(), so the unselected VFO is held to the same receive coverage
    // as the selected one.
    if (!unselected)
        return CommandReply::okIf(settings.setFrequency(frequency));
    return CommandReply::okIf(
        settings.onUnselectedVfo([&](RadioSettings &s) { return s.setFrequency(frequency); }));
}

// 26: the selected (00) or unselected (01) VFO's mode, data mode and filter. A set may stop
// after the mode or after the data mode; what it leaves out stays as it was.
CommandReply vfoMode(RadioSettings &settings, ByteView payload) {
    if (payload.empty() || payload[0] > 0x01)
        return CommandReply::ng();
    const bool unselected = payload[0] == 0x01;
    const auto value = payload.subspan(1);
    if (value.empty()) {
        const auto vfo = settings.vfo(unselected);
        return CommandReply::data(
            0x26, {payload[0], vfo.modeCode, byteOf(vfo.dataMode), byteOf(vfo.filter)});
    }
    // One to three bytes: mode, data mode, filter. For example 01 01 02 sets mode 01 with filter 2
    // and then data mode 1.
    if (value.size() > 3)
        return CommandReply::ng();
    const auto change = [&](RadioSettings &s) {
        std::optional<std::int64_t> filter;
        if (value.size() == 3)
            filter = value[2];
        // The mode goes first because setDataMode() judges its value against the mode then in
        // force, and because setMode() may itself clear the data mode. The filter is already
        // applied here, so setDataMode() gets none.
        if (!s.setMode(value[0], filter))
            return false;
        return value.size() < 2 || s.setDataMode(value[1], std::nullopt);
    };
    // All or nothing: a data mode the new mode cannot take undoes the mode too.
    const RadioSettings before = settings;
    const bool accepted = unselected ? settings.onUnselectedVfo(change) : change(settings);
    if (!accepted)
        settings = before;
    return CommandReply::okIf(accepted);
}

// 1C 01: the antenna tuner. 02 tunes: a carrier keyed until the tuner has its match, where
// keying is allowed; the tuner then reads on.
CommandReply tuner(RadioParts &radio, ByteView payload, MonotonicTime now) {
    auto &settings = radio.settings;
    // Only a tune on a model with a tuner goes on from here. Reads, 00 and 01 are plain switch
    // traffic, and a model without a tuner gets its FA from panelSwitch().
    if (payload.size() != 2 || payload[1] != 0x02 || !settings.function(RadioFunction::tuner))
        return panelSwitch(settings, RadioFunction::tuner, payload);
    // A tune keys the transmitter itself, so it cannot begin while the radio is already
    // transmitting.
    if (settings.state().isTransmitting)
        return CommandReply::ng();
    const auto vfo = settings.transmitVfo();
    // The tuner keys in any mode, as a carrier: only the band must allow it.
    if (const auto refusal = SimulatedTransmitter::refusal(settings.model(), vfo.frequency,
                                                           code(OperatingMode::fm))) {
        radio.events.push_back(*refusal);
        return CommandReply::ng();
    }
    // Reached only once nothing can refuse the tune, so a refused one leaves the tuner's setting
    // as it was.
    settings.setFunction(RadioFunction::tuner, 2);
    radio.transmitter.startTune(now);
    settings.setTransmitting(true);
    return CommandReply::ok();
}

// 17: text for the keyer, in CW inside the transmit bands; 17 FF stops it.
CommandReply morse(RadioParts &radio, ByteView payload, MonotonicTime now) {
    auto &settings = radio.settings;
    // Tested before the text and mode checks, so a stop is accepted in any mode.
    if (payload.size() == 1 && payload[0] == 0xFF) {
        radio.transmitter.stopMorse(now);
        settings.setTransmitting(radio.transmitter.isKeyed());
        return CommandReply::ok();
    }
    const std::string text(payload.begin(), payload.end());
    const auto mode = settings.mode();
    // An empty text, one that is too long or one with a character Morse cannot send is refused
    // whole; no part of it reaches the keyer.
    if (text.empty() || text.size() > morseMessageLength || !unsendableCharacters(text).empty() ||
        (mode != OperatingMode::cw && mode != OperatingMode::cwR))
        return CommandReply::ng();
    const auto vfo = settings.transmitVfo();
    if (const auto refusal = SimulatedTransmitter::refusal(settings.model(), vfo.frequency,
                                                           code(OperatingMode::cw))) {
        radio.events.push_back(*refusal);
        return CommandReply::ng();
    }
    const auto &state = settings.state();
    // Any break-in setting other than 0 counts as on. The transmit flag is then copied from the
    // transmitter rather than assumed, so it follows what sendMorse() actually did.
    radio.transmitter.sendMorse(text, keySpeedWpm(*state.keySpeed), state.breakIn != 0, now);
    settings.setTransmitting(radio.transmitter.isKeyed());
    return CommandReply::ok();
}

CommandReply transmit(RadioParts &radio, ByteView payload, MonotonicTime now) {
    // The tuner gets the payload with its 01 still in front, as panelSwitch() expects the value in
    // the second byte.
    if (!payload.empty() && payload[0] == 0x01)
        return tuner(radio, payload, now);
    if (payload.empty() || payload[0] != 0x00 || payload.size() > 2)
        return CommandReply::ng();
    auto &settings = radio.settings;
    if (payload.size() == 1)
        return CommandReply::data(0x1C, {0x00, byteOf(settings.state().isTransmitting)});
    if (payload[1] > 1)
        return CommandReply::ng();
    // Unkeying needs no band or mode check and is answered FB even when the radio was already
    // receiving.
    if (payload[1] == 0) {
        // An unkey ends a tune too, before the tuner found its match.
        if (radio.transmitter.isTuning())
            settings.setFunction(RadioFunction::tuner, 0);
        // Comes after the isTuning() test, which asks about the very state this call ends.
        radio.transmitter.unkey(now);
        settings.setTransmitting(false);
        return CommandReply::ok();
    }
    const auto vfo = settings.transmitVfo();
    // A refusal carries the line for the event log. Returning here leaves the transmitter and the
    // transmit flag unchanged.
    if (const auto refusal =
            SimulatedTransmitter::refusal(settings.model(), vfo.frequency, vfo.modeCode)) {
        radio.events.push_back(*refusal);
        return CommandReply::ng();
    }
    radio.transmitter.key(now);
    settings.setTransmitting(true);
    return CommandReply::ok();
}

} // namespace

// The optionals read here without a test (frequency, mode code, filter, split, attenuator) are
// filled by the RadioSettings constructor and must stay filled.
CommandReply answer(RadioParts &radio, Link link, const CIVFrame &frame, MonotonicTime now) {
    auto &settings = radio.settings;
    const auto &state = settings.state();
    const ByteView payload = frame.payload;
    switch (frame.command) {
    case 0x03:
        // Lowest digits first, as in a set: 7 074 000 Hz is sent as 00 40 07 07 00.
        return CommandReply::data(0x03, bcdLittleEndian(*state.frequency, 5));
    case 0x04:
        return CommandReply::data(0x04, {*state.modeCode, byteOf(*state.filter)});
    case 0x05:
        return frequency(settings, payload);
    case 0x06:
        return mode(settings, payload);
    case 0x07:
        return selection(settings, payload);
    case 0x0F:
        if (payload.empty())
            return CommandReply::data(0x0F, {byteOf(*state.split)});
        if (payload.size() != 1 || payload[0] > 1)
            return CommandReply::ng();
        settings.setSplit(payload[0] == 1);
        return CommandReply::ok();
    case 0x11:
        // The attenuator is given in decibels as one BCD byte, so 20 dB is 0x20, not 0x14.
        if (payload.empty())
            return CommandReply::data(0x11, bcdBigEndian(*state.attenuator, 1));
        if (payload.size() != 1 || !isBCD(payload))
            return CommandReply::ng();
        return CommandReply::okIf(settings.setAttenuator(decodeBCDBigEndian(payload)));
    case 0x14:
        return levels(settings, payload);
    case 0x15:
        return meters(state, payload);
    case 0x16:
        return functions(settings, payload);
    case 0x17:
        return morse(radio, payload, now);
    case 0x19:
        if (payload.size() != 1 || payload[0] != 0x00)
            return CommandReply::ng();
        return CommandReply::data(0x19, {0x00, radio.civAddress});
    case 0x1A:
        return extended(settings, payload);
    case 0x1C:
        return transmit(radio, payload, now);
    case 0x25:
        return vfoFrequency(settings, payload);
    case 0x26:
        return vfoMode(settings, payload);
    case 0x27:
        // The scope is told the link because its data is divided differently on each, and the
        // sender's address along with the selected VFO's frequency.
        return radio.scope.command(link, frame.from, payload, *state.frequency, now);
    default:
        return CommandReply::ng();
    }
}

} // namespace orvane::sim
