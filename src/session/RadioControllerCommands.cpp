/*
 * Turns operator requests for frequency, mode, filter, levels and the scope into CI-V commands.
 * Most setters share one shape: return when not connected, clamp where a range applies, pass the
 * command to send, then record the same value with setLocally, so the local state shows a change
 * before the radio confirms it. The pace picks between sending directly and going through the
 * commands_ queue. Both tune overloads are built on setFrequency and setMode, and the scope
 * setters send without recording anything locally.
 */
#include "RadioController.h"

#include <algorithm>

namespace orvane {

namespace {

/// Whatever filter the radio reported, or filter 1 before it has.
std::uint8_t filterByte(const RadioState &state) {
    return static_cast<std::uint8_t>(state.filter.value_or(1));
}

} // namespace

void RadioController::setFrequency(std::int64_t hertz, CommandPace pace) {
    if (!status_.isConnected())
        return;
    // The clamped value is both sent and recorded, so a request beyond the model's range cannot
    // leave the local state ahead of the radio.
    const auto held = std::clamp(hertz, minimumFrequency, maximumFrequency(model_));
    send(civ::setFrequency(held), pace);
    setLocally({RadioStateField::frequency, held});
}

void RadioController::setMode(OperatingMode mode, CommandPace pace) {
    if (!status_.isConnected())
        return;
    // The mode command carries a filter too, so the last known one goes along and a mode change
    // does not alter it.
    send(civ::setMode(code(mode), filterByte(state_)), pace);
    setLocally({RadioStateField::modeCode, code(mode)});
    // For these modes the local data mode drops to 0 without a command of its own.
    if (!canTransmitComputerAudio(mode))
        setLocally({RadioStateField::dataMode, 0});
}

void RadioController::setFilter(std::int64_t filter, CommandPace pace) {
    // A filter travels inside a mode command that repeats the current mode, so nothing can be sent
    // until that mode is known.
    if (!status_.isConnected() || !state_.modeCode)
        return;
    send(civ::setMode(*state_.modeCode, static_cast<std::uint8_t>(filter)), pace);
    setLocally({RadioStateField::filter, filter});
}

void RadioController::setFilterWidth(std::int64_t index, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setFilterWidth(index), pace);
    setLocally({RadioStateField::filterWidthIndex, index});
}

void RadioController::setDataMode(std::int64_t value, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setDataMode(value, filterByte(state_)), pace);
    setLocally({RadioStateField::dataMode, value});
}

void RadioController::setLevel(RadioLevel level, std::int64_t value, CommandPace pace) {
    if (!status_.isConnected())
        return;
    const auto held = std::clamp<std::int64_t>(value, 0, 255);
    send(civ::setLevel(level, held), pace);
    setLocally({levelCode(level).field, held});
}

void RadioController::setPreamp(std::int64_t value, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setPreamp(value), pace);
    setLocally({RadioStateField::preamp, value});
}

void RadioController::setAGC(std::int64_t value, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setAGC(value), pace);
    setLocally({RadioStateField::agc, value});
}

void RadioController::setAttenuator(std::int64_t decibels, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setAttenuator(decibels), pace);
    setLocally({RadioStateField::attenuator, decibels});
}

void RadioController::send(const CIVCommand &command, CommandPace pace) {
    switch (pace) {
    case CommandPace::atOnce:
        send(command);
        return;
    case CommandPace::coalesced:
        commands_.queue(command);
        return;
    case CommandPace::program:
        commands_.queue(command, CommandOrigin::program);
        return;
    }
}

void RadioController::tune(const AmateurBand &band) {
    // The test below compares the sum of the edges with twice 10 MHz: 14,000,000 + 14,350,000 is
    // 28,350,000 and gives USB, while 7,000,000 + 7,200,000 is 14,200,000 and gives LSB.
    setFrequency(band.centre());
    // A centre at or above 10 MHz takes the upper sideband.
    setMode(band.range.lower + band.range.upper >= 20'000'000 ? OperatingMode::usb
                                                              : OperatingMode::lsb);
}

void RadioController::tune(const RadioBookmark &bookmark) {
    // The mode is resolved first, so a bookmark with an unknown code leaves the frequency alone as
    // well.
    const auto mode = operatingMode(bookmark.modeCode);
    if (!mode)
        return;
    setFrequency(bookmark.frequency);
    setMode(*mode);
}

std::int64_t RadioController::steppedFrequency(std::int64_t frequency, bool up, std::int64_t step) {
    // A step of 0 would divide by zero; a negative one would step the wrong way.
    if (step <= 0)
        return frequency;
    // Steps land on multiples of step. With a step of 1,000, 14,074,500 goes up to 14,075,000 and
    // down to 14,074,000. Subtracting 1 first makes 14,074,000, already a multiple, go down to
    // 14,073,000 instead of staying put.
    return up ? (frequency / step + 1) * step : ((frequency - 1) / step) * step;
}

void RadioController::setScopeSpan(std::int64_t halfSpan) {
    if (!status_.isConnected())
        return;
    send(civ::setScopeSpan(halfSpan));
}

void RadioController::setScopeCentered(bool isCentered) {
    if (!status_.isConnected())
        return;
    send(civ::setScopeCentered(isCentered));
}

void RadioController::zoom(bool in) {
    if (const auto halfSpan = scope_.zoomedHalfSpan(in))
        setScopeSpan(*halfSpan);
}

} // namespace orvane
