#include "ReplyDecoding.h"

#include "BCD.h"
#include "CIVCommandCodes.h"
#include "RadioLevel.h"

namespace orvane {

namespace {

using Field = RadioStateField;

// A 0...255 level after the sub-command: thousands and hundreds, then tens and units.
std::int64_t level(const Bytes &payload) {
    return decodeBCDBigEndian(ByteView(payload).subspan(1, 2));
}

std::optional<Field> levelField(std::uint8_t command, std::uint8_t subCommand) {
    if (command == civcode::level) {
        if (const auto known = levelOfSubCommand(subCommand))
            return levelCode(*known).field;
        return std::nullopt;
    }
    switch (subCommand) {
    case civcode::meterS:
        return Field::sMeter;
    case civcode::meterPower:
        return Field::powerMeter;
    case civcode::meterSWR:
        return Field::swrMeter;
    case civcode::meterALC:
        return Field::alcMeter;
    default:
        return std::nullopt;
    }
}

} // namespace

ReplyUpdates decodeReply(const CIVFrame &frame) {
    ReplyUpdates updates;
    const Bytes &p = frame.payload;
    switch (frame.command) {
    case civcode::transceiveFrequency:
    case civcode::readFrequency:
        if (!p.empty())
            updates.push({Field::frequency, decodeBCDLittleEndian(p)});
        break;
    case civcode::transceiveMode:
    case civcode::readMode:
        if (!p.empty())
            updates.push({Field::modeCode, p[0]});
        if (p.size() >= 2)
            updates.push({Field::filter, p[1]});
        break;
    case civcode::split:
        if (!p.empty())
            updates.push({Field::split, p[0] == civcode::on ? 1 : 0});
        break;
    case civcode::attenuator:
        if (!p.empty())
            updates.push({Field::attenuator, decodeBCDBigEndian(ByteView(p).first(1))});
        break;
    case civcode::level:
    case civcode::meter:
        if (p.size() >= 3) {
            if (const auto field = levelField(frame.command, p[0]))
                updates.push({*field, level(p)});
        }
        break;
    case civcode::function:
        if (p.size() >= 2 && (p[0] == civcode::functionPreamp || p[0] == civcode::functionAGC))
            updates.push({p[0] == civcode::functionPreamp ? Field::preamp : Field::agc, p[1]});
        break;
    case civcode::extended:
        if (p.size() >= 2 && p[0] == civcode::extendedFilterWidth)
            updates.push({Field::filterWidthIndex, decodeBCDBigEndian(ByteView(p).subspan(1, 1))});
        else if (p.size() >= 2 && p[0] == civcode::extendedDataMode)
            updates.push({Field::dataMode, p[1]});
        break;
    case civcode::transmit:
        if (p.size() >= 2 && p[0] == civcode::transmitState)
            updates.push({Field::isTransmitting, p[1] != 0 ? 1 : 0});
        break;
    default:
        break;
    }
    return updates;
}

} // namespace orvane
