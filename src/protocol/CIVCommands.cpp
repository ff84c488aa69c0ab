/*
 * Builds the commands sent to the radio as a command byte and a payload, with no address in them.
 * `frame` adds the address at the end, so a command can be queued and compared before its target
 * matters. A read and its matching set often share command and sub-command and differ in the data
 * that follows, the read having none. Numbers go out either as packed decimal or as plain bytes,
 * depending on the setting.
 */
#include "CIVCommands.h"

#include "BCD.h"
#include "CIVCommandCodes.h"
#include "CIVFrame.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// The sub-command goes first in the payload, where `key` looks for it; with no `data` the payload
// is that one byte, which is how the reads are formed.
CIVCommand withSubCommand(std::uint8_t command, std::uint8_t sub, const Bytes &data = {}) {
    // Sized up front: GCC 12 misreads inserting after a one-byte vector as out of bounds.
    Bytes payload(1 + data.size());
    payload[0] = sub;
    std::copy(data.begin(), data.end(), payload.begin() + 1);
    return {command, std::move(payload)};
}

std::uint8_t onOff(bool on) {
    return on ? civcode::on : civcode::off;
}

} // namespace

CommandKey CIVCommand::key() const {
    // The sub-command is left out when the payload is empty, so `payload[0]` is not read from
    // nothing. Since data is ignored, `readPreamp` and `setPreamp` have the same key.
    if (civcode::carriesSubCommand(command) && !payload.empty())
        return {command, payload[0]};
    return {command, std::nullopt};
}

Bytes CIVCommand::frame(std::uint8_t radioAddress) const {
    return encodeFrame(radioAddress, command, payload);
}

std::uint8_t subCommand(RadioMeter meter) {
    switch (meter) {
    case RadioMeter::sMeter:
        return civcode::meterS;
    case RadioMeter::power:
        return civcode::meterPower;
    case RadioMeter::swr:
        return civcode::meterSWR;
    case RadioMeter::alc:
        return civcode::meterALC;
    case RadioMeter::compression:
        return civcode::meterCompression;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new meter is not handled.
    return civcode::meterS;
}

namespace civ {

CIVCommand readFrequency() {
    return {civcode::readFrequency, {}};
}

CIVCommand readTransmitState() {
    return withSubCommand(civcode::transmit, civcode::transmitState);
}

CIVCommand readMeter(RadioMeter meter) {
    return withSubCommand(civcode::meter, subCommand(meter));
}

CIVCommand readModeAndFilter() {
    return {civcode::readMode, {}};
}

CIVCommand readLevel(RadioLevel level) {
    return withSubCommand(civcode::level, levelCode(level).subCommand);
}

CIVCommand readFilterWidth() {
    return withSubCommand(civcode::extended, civcode::extendedFilterWidth);
}

CIVCommand readDataMode() {
    return withSubCommand(civcode::extended, civcode::extendedDataMode);
}

CIVCommand readPreamp() {
    return withSubCommand(civcode::function, civcode::functionPreamp);
}

CIVCommand readAttenuator() {
    return {civcode::attenuator, {}};
}

CIVCommand readAGC() {
    return withSubCommand(civcode::function, civcode::functionAGC);
}

CIVCommand readSplit() {
    return {civcode::split, {}};
}

CIVCommand readIdentity() {
    return withSubCommand(civcode::identity, civcode::identityAddress);
}

CIVCommand readFunction(RadioFunction function) {
    // The command byte comes from the table along with the sub-command, so a function need not
    // live under `civcode::function`.
    const auto code = functionCode(function);
    return withSubCommand(code.command, code.subCommand);
}

CIVCommand readSquelchStatus() {
    return withSubCommand(civcode::meter, civcode::meterSquelchStatus);
}

CIVCommand setFrequency(std::int64_t hertz) {
    // Five bytes hold ten digits, up to 9,999,999,999 Hz.
    return {civcode::setFrequency, bcdLittleEndian(hertz, 5)};
}

CIVCommand setMode(std::uint8_t modeCode, std::uint8_t filter) {
    // The mode is not a sub-command, so the key leaves it out and a newer mode replaces an older
    // one.
    return {civcode::setMode, {modeCode, filter}};
}

CIVCommand setFilterWidth(std::int64_t index) {
    // One byte holds 0 to 99: 31 goes out as 0x31, while 131 would lose its hundreds and go out as
    // 0x31 too.
    return withSubCommand(civcode::extended, civcode::extendedFilterWidth, bcdBigEndian(index, 1));
}

CIVCommand setDataMode(std::int64_t value, std::uint8_t filter) {
    return withSubCommand(
        civcode::extended, civcode::extendedDataMode,
        {static_cast<std::uint8_t>(value), value != 0 ? filter : std::uint8_t{0}});
}

CIVCommand setLevel(RadioLevel level, std::int64_t value) {
    // Two packed bytes, so 255 goes out as 02 55; a request for 300 is first lowered to 255.
    return withSubCommand(civcode::level, levelCode(level).subCommand,
                          bcdBigEndian(std::clamp<std::int64_t>(value, 0, 255), 2));
}

CIVCommand setPreamp(std::int64_t value) {
    // The value is sent as a plain byte, not packed decimal, and the cast keeps its low 8 bits:
    // the caller must stay within 0 to 255.
    return withSubCommand(civcode::function, civcode::functionPreamp,
                          {static_cast<std::uint8_t>(value)});
}

CIVCommand setAGC(std::int64_t value) {
    return withSubCommand(civcode::function, civcode::functionAGC,
                          {static_cast<std::uint8_t>(value)});
}

CIVCommand setAttenuator(std::int64_t decibels) {
    // Packed decimal, unlike the preamp: 20 dB is the byte 0x20, not 0x14.
    return {civcode::attenuator, bcdBigEndian(decibels, 1)};
}

CIVCommand setFunction(RadioFunction function, std::int64_t value) {
    const auto code = functionCode(function);
    // The clamp comes before the cast: cast first, 256 would wrap to 0 and switch the function off
    // instead of sending its highest value.
    return withSubCommand(
        code.command, code.subCommand,
        {static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, code.highest))});
}

CIVCommand scopeOn() {
    return withSubCommand(civcode::scope, civcode::scopeOnOff, {civcode::on});
}

CIVCommand scopeDataOutput(bool on) {
    return withSubCommand(civcode::scope, civcode::scopeDataOutput, {onOff(on)});
}

CIVCommand setScopeSpan(std::int64_t halfSpan) {
    // The scope selector precedes the span: 250000 Hz gives the payload 15 00 00 00 25 00 00, that
    // is sub-command, selector and five packed bytes.
    Bytes data{civcode::scopeMain};
    const auto span = bcdLittleEndian(halfSpan, 5);
    data.insert(data.end(), span.begin(), span.end());
    return withSubCommand(civcode::scope, civcode::scopeSpan, data);
}

CIVCommand setScopeCentered(bool isCentered) {
    return withSubCommand(
        civcode::scope, civcode::scopeCentreMode,
        {civcode::scopeMain, isCentered ? civcode::scopeCentred : civcode::scopeFixed});
}

CIVCommand setTransmitting(bool on) {
    return withSubCommand(civcode::transmit, civcode::transmitState, {onOff(on)});
}

CIVCommand sendMorse(std::string_view text) {
    return {civcode::sendMorse, Bytes(text.begin(), text.end())};
}

CIVCommand stopMorse() {
    // Has the same key as `sendMorse`, because that command carries no sub-command: where commands
    // coalesce by key, a stop and a waiting text count as the same command.
    return {civcode::sendMorse, {civcode::morseStop}};
}

} // namespace civ
} // namespace orvane
