#include "CivMultiplexerReads.h"

#include "protocol/CIVCommandCodes.h"

#include <cstddef>
#include <optional>

namespace orvane {

namespace {

/// How many bytes name what a read of `command` asks for; none where the command has no read.
/// `sub` is the first payload byte, if any.
std::optional<std::size_t> readLength(std::uint8_t command, std::optional<std::uint8_t> sub) {
    switch (command) {
    case 0x02: // band edges
    case civcode::readFrequency:
    case civcode::readMode:
    case civcode::split:
    case 0x10: // tuning step
    case civcode::attenuator:
    case 0x12: // antenna
        return 0;
    case civcode::level:
    case civcode::meter:
    case civcode::function:
    case civcode::identity:
    case 0x1B: // tones
    case civcode::transmit:
    case civcode::ritXit:
    case civcode::vfoFrequency:
    case civcode::vfoMode:
        return 1;
    case civcode::extended:
        if (!sub)
            return std::nullopt;
        switch (*sub) {
        case 0x00: // a memory's contents, by its two-byte number
        case 0x01: // a band stacking register, by band and register
        case 0x05: // a menu item, by its two-byte number
            return 3;
        case 0x02: // a keyer memory, by channel
            return 2;
        default:
            return 1;
        }
    case civcode::scope:
        // Below the scope's on/off only the waveform, which is the radio's to send.
        if (!sub || *sub < civcode::scopeOnOff)
            return std::nullopt;
        // From the centre mode on, each setting is read for the main or the sub scope.
        return *sub < civcode::scopeCentreMode ? 1 : 2;
    default:
        return std::nullopt;
    }
}

} // namespace

bool isCivRead(const CIVFrame &frame) {
    const auto &payload = frame.payload;
    const auto sub = payload.empty() ? std::nullopt : std::optional<std::uint8_t>(payload[0]);
    const auto length = readLength(frame.command, sub);
    return length && payload.size() == *length;
}

} // namespace orvane
