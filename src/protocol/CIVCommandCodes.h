#pragma once

#include <cstdint>

// The command and sub-command bytes of the CI-V vocabulary this program speaks, each named once
// so that what we send and what we decode cannot drift apart.

namespace orvane::civcode {

// Command bytes.
/// The radio's unsolicited report of a new frequency (transceive).
inline constexpr std::uint8_t transceiveFrequency = 0x00;
/// The radio's unsolicited report of a new mode and filter (transceive).
inline constexpr std::uint8_t transceiveMode = 0x01;
inline constexpr std::uint8_t readFrequency = 0x03;
inline constexpr std::uint8_t readMode = 0x04;
inline constexpr std::uint8_t setFrequency = 0x05;
inline constexpr std::uint8_t setMode = 0x06;
inline constexpr std::uint8_t split = 0x0F;
inline constexpr std::uint8_t attenuator = 0x11;
inline constexpr std::uint8_t level = 0x14;
inline constexpr std::uint8_t meter = 0x15;
inline constexpr std::uint8_t function = 0x16;
inline constexpr std::uint8_t sendMorse = 0x17;
inline constexpr std::uint8_t identity = 0x19;
inline constexpr std::uint8_t extended = 0x1A;
inline constexpr std::uint8_t transmit = 0x1C;
inline constexpr std::uint8_t scope = 0x27;
/// The radio's answer to a command it refused ("NG").
inline constexpr std::uint8_t refused = 0xFA;
/// The radio's answer to a command it carried out ("OK").
inline constexpr std::uint8_t accepted = 0xFB;

// Sub-commands of `level` (0...255 settings).
inline constexpr std::uint8_t levelAFGain = 0x01;
inline constexpr std::uint8_t levelRFGain = 0x02;
inline constexpr std::uint8_t levelPower = 0x0A;
inline constexpr std::uint8_t levelSquelch = 0x03;
inline constexpr std::uint8_t levelNoiseReduction = 0x06;
inline constexpr std::uint8_t levelPBTInner = 0x07;
inline constexpr std::uint8_t levelPBTOuter = 0x08;
inline constexpr std::uint8_t levelCWPitch = 0x09;
inline constexpr std::uint8_t levelMicGain = 0x0B;
inline constexpr std::uint8_t levelKeySpeed = 0x0C;
inline constexpr std::uint8_t levelNotchPosition = 0x0D;
inline constexpr std::uint8_t levelCompressor = 0x0E;
inline constexpr std::uint8_t levelBreakInDelay = 0x0F;
inline constexpr std::uint8_t levelNoiseBlanker = 0x12;

// Sub-commands of `meter`.
inline constexpr std::uint8_t meterS = 0x02;
inline constexpr std::uint8_t meterPower = 0x11;
inline constexpr std::uint8_t meterSWR = 0x12;
inline constexpr std::uint8_t meterALC = 0x13;
/// Whether the squelch is open: one byte, not a level.
inline constexpr std::uint8_t meterSquelchStatus = 0x01;
inline constexpr std::uint8_t meterCompression = 0x14;

// Sub-commands of `function`.
inline constexpr std::uint8_t functionPreamp = 0x02;
inline constexpr std::uint8_t functionAGC = 0x12;
inline constexpr std::uint8_t functionNoiseBlanker = 0x22;
inline constexpr std::uint8_t functionNoiseReduction = 0x40;
inline constexpr std::uint8_t functionAutoNotch = 0x41;
inline constexpr std::uint8_t functionCompressor = 0x44;
inline constexpr std::uint8_t functionVOX = 0x46;
inline constexpr std::uint8_t functionBreakIn = 0x47;
inline constexpr std::uint8_t functionManualNotch = 0x48;

// Sub-commands of `extended`.
inline constexpr std::uint8_t extendedFilterWidth = 0x03;
inline constexpr std::uint8_t extendedDataMode = 0x06;

/// Sub-command of `transmit`: whether the radio is transmitting.
inline constexpr std::uint8_t transmitState = 0x00;
/// Sub-command of `transmit`: the antenna tuner, 00 off, 01 on, 02 tune.
inline constexpr std::uint8_t transmitTuner = 0x01;
inline constexpr std::uint8_t tunerTune = 0x02;

/// The one byte after `sendMorse` that stops a message being sent.
inline constexpr std::uint8_t morseStop = 0xFF;

/// Sub-command of `identity`: the radio's CI-V address, which tells the model.
inline constexpr std::uint8_t identityAddress = 0x00;

// Sub-commands of `scope`.
/// The radio's waveform data; every other scope sub-command answers one of our settings.
inline constexpr std::uint8_t scopeWaveform = 0x00;
inline constexpr std::uint8_t scopeOnOff = 0x10;
inline constexpr std::uint8_t scopeDataOutput = 0x11;
inline constexpr std::uint8_t scopeCentreMode = 0x14;
inline constexpr std::uint8_t scopeSpan = 0x15;
/// The scope selector after the span and centre-mode sub-commands: the main receiver's scope.
inline constexpr std::uint8_t scopeMain = 0x00;
// Values of `scopeCentreMode`.
inline constexpr std::uint8_t scopeCentred = 0x00;
inline constexpr std::uint8_t scopeFixed = 0x01;

// Values of on/off settings (transmit, split, scope on and data output).
inline constexpr std::uint8_t off = 0x00;
inline constexpr std::uint8_t on = 0x01;

/// Whether the first payload byte of `command` is a sub-command, and so part of its identity.
constexpr bool carriesSubCommand(std::uint8_t command) {
    switch (command) {
    case level:
    case meter:
    case function:
    case identity:
    case extended:
    case transmit:
    case scope:
        return true;
    default:
        return false;
    }
}

} // namespace orvane::civcode
