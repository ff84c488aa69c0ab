/*
 * Turns one CI-V frame into updates for radio state fields, chosen by the command and, where there
 * is one, the sub-command in the first payload byte. Payload lengths are checked before bytes are
 * read, so a field whose bytes are absent gets no update. Unknown commands give an empty result.
 * The frame's addresses are not looked at.
 */
#include "ReplyDecoding.h"

#include "BCD.h"

namespace orvane {

namespace {

using Field = RadioStateField;

// A 0...255 level after the sub-command: thousands and hundreds, then tens and units.
std::int64_t level(const Bytes &payload) {
    // Needs at least three payload bytes, which decodeReply checks first: 02 01 20 gives 120.
    return decodeBCDBigEndian(ByteView(payload).subspan(1, 2));
}

std::optional<Field> levelField(std::uint8_t command, std::uint8_t subCommand) {
    // The command must be told apart first: sub-command 0x02 is RF gain under 0x14 but the S meter
    // under 0x15.
    if (command == 0x14) {
        switch (subCommand) {
        case 0x01:
            return Field::afGain;
        case 0x02:
            return Field::rfGain;
        case 0x0A:
            return Field::powerLevel;
        default:
            return std::nullopt;
        }
    }
    switch (subCommand) {
    case 0x02:
        return Field::sMeter;
    case 0x11:
        return Field::powerMeter;
    case 0x12:
        return Field::swrMeter;
    case 0x13:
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
    case 0x00:
    case 0x03:
        // An empty payload would decode as 0 and pass for a known frequency.
        if (!p.empty())
            updates.push({Field::frequency, decodeBCDLittleEndian(p)});
        break;
    case 0x01:
    case 0x04:
        if (!p.empty())
            updates.push({Field::modeCode, p[0]});
        // The filter byte is optional; without it the filter gets no update.
        if (p.size() >= 2)
            updates.push({Field::filter, p[1]});
        break;
    case 0x0F:
        if (!p.empty())
            updates.push({Field::split, p[0] == 0x01 ? 1 : 0});
        break;
    case 0x11:
        // The step is BCD, so 0x20 means 20, not 32.
        if (!p.empty())
            updates.push({Field::attenuator, decodeBCDBigEndian(ByteView(p).first(1))});
        break;
    case 0x14:
    case 0x15:
        if (p.size() >= 3) {
            if (const auto field = levelField(frame.command, p[0]))
                updates.push({*field, level(p)});
        }
        break;
    case 0x16:
        if (p.size() >= 2 && (p[0] == 0x02 || p[0] == 0x12))
            updates.push({p[0] == 0x02 ? Field::preamp : Field::agc, p[1]});
        break;
    case 0x1A:
        // The width index is BCD (0x28 is 28), while the data mode below is taken as a plain byte.
        if (p.size() >= 2 && p[0] == 0x03)
            updates.push({Field::filterWidthIndex, decodeBCDBigEndian(ByteView(p).subspan(1, 1))});
        else if (p.size() >= 2 && p[0] == 0x06)
            updates.push({Field::dataMode, p[1]});
        break;
    case 0x1C:
        if (p.size() >= 2 && p[0] == 0x00)
            updates.push({Field::isTransmitting, p[1] != 0 ? 1 : 0});
        break;
    default:
        break;
    }
    return updates;
}

} // namespace orvane
