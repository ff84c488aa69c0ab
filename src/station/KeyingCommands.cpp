#include "KeyingCommands.h"

#include "protocol/CIVCommandCodes.h"

namespace orvane::station {

namespace {

constexpr std::uint8_t sendCw = 0x17;
constexpr std::uint8_t cwStop = 0xFF;
constexpr std::uint8_t tuner = 0x01;
constexpr std::uint8_t tunerTune = 0x02;
constexpr std::uint8_t voiceKeyer = 0x28;
constexpr std::uint8_t voicePlay = 0x00;

} // namespace

bool keysTransmitter(const CIVFrame &frame) {
    const auto &payload = frame.payload;
    switch (frame.command) {
    case civcode::transmit:
        if (payload.size() < 2) // a read
            return false;
        if (payload[0] == civcode::transmitState)
            return payload[1] != civcode::off;
        return payload[0] == tuner && payload[1] == tunerTune;
    case sendCw:
        return !payload.empty() && !(payload.size() == 1 && payload[0] == cwStop);
    case voiceKeyer:
        return payload.size() >= 2 && payload[0] == voicePlay && payload[1] != 0;
    default:
        return false;
    }
}

} // namespace orvane::station
