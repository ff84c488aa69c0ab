#pragma once

#include "Bytes.h"
#include "CIVCommandCodes.h"
#include "RadioFunction.h"
#include "RadioLevel.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

/// Command and optional sub-command: the identity under which queued commands coalesce.
struct CommandKey {
    std::uint8_t command = 0;
    std::optional<std::uint8_t> subCommand;

    auto operator<=>(const CommandKey &) const = default;
};

/// One command for the radio before it is addressed: command byte and payload (sub-command
/// first).
struct CIVCommand {
    std::uint8_t command = 0;
    Bytes payload;

    /// {command, first payload byte} for commands that carry a sub-command, {command, nullopt}
    /// otherwise: a newer frequency replaces an older one whatever its digits.
    CommandKey key() const;
    /// The whole frame from us to `radioAddress`.
    Bytes frame(std::uint8_t radioAddress) const;

    bool operator==(const CIVCommand &) const = default;
};

enum class RadioMeter { sMeter, power, swr, alc, compression };

/// The sub-command that reads `meter`.
std::uint8_t subCommand(RadioMeter meter);

namespace civ {

// Reads: the poll requests and the connection test.
CIVCommand readFrequency();
CIVCommand readTransmitState();
CIVCommand readMeter(RadioMeter meter);
CIVCommand readModeAndFilter();
CIVCommand readLevel(RadioLevel level);
CIVCommand readFilterWidth();
CIVCommand readDataMode();
CIVCommand readPreamp();
CIVCommand readAttenuator();
CIVCommand readAGC();
CIVCommand readSplit();
CIVCommand readIdentity();
CIVCommand readFunction(RadioFunction function);
/// 15 01: whether the squelch is open.
CIVCommand readSquelchStatus();

// Sets. Values are not range-checked beyond what is stated: the caller knows the model's limits.
/// 10 digits, least significant pair first; digits beyond them are dropped, negatives send 0.
CIVCommand setFrequency(std::int64_t hertz);
CIVCommand setMode(std::uint8_t modeCode, std::uint8_t filter);
/// Two BCD digits.
CIVCommand setFilterWidth(std::int64_t index);
/// Data mode on names the filter to use with it; off has no filter and sends 00 in its place.
CIVCommand setDataMode(std::int64_t value, std::uint8_t filter);
/// The value is held to 0...255, the range of every level.
CIVCommand setLevel(RadioLevel level, std::int64_t value);
CIVCommand setPreamp(std::int64_t value);
CIVCommand setAGC(std::int64_t value);
/// Two BCD digits of decibels.
CIVCommand setAttenuator(std::int64_t decibels);
/// The value is held to the function's range (see `functionCode`).
CIVCommand setFunction(RadioFunction function, std::int64_t value);

// Scope.
CIVCommand scopeOn();
CIVCommand scopeDataOutput(bool on);
/// The main scope's half span in hertz, 10 digits least significant pair first.
CIVCommand setScopeSpan(std::int64_t halfSpan);
CIVCommand setScopeCentered(bool isCentered);

// Transmit.
CIVCommand setTransmitting(bool on);
/// The text's bytes as they are: the caller keeps to the radio's characters and length.
CIVCommand sendMorse(std::string_view text);
CIVCommand stopMorse();

} // namespace civ
} // namespace orvane
