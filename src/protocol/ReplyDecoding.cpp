/*
 * Turns one CI-V frame into updates for the radio state, or marks it damaged when its bytes cannot
 * be a proper answer from that model. decodeReply() builds a Decoder for the single frame, and
 * decode() picks a method by command. The methods check the length before they read further bytes,
 * then the value, and push only once both hold. Commands and sub-commands that are not recognised
 * add no update and no damage mark.
 */
#include "ReplyDecoding.h"

#include "BCD.h"
#include "CIVCommandCodes.h"
#include "RadioFunction.h"
#include "RadioLevel.h"
#include "ReceiveCoverage.h"

#include <algorithm>

namespace orvane {

namespace {

using Field = RadioStateField;

/// The highest 0...255 level or meter reading.
constexpr std::int64_t levelMaximum = 255;
/// The widest filter-width index of any mode (AM's 49).
constexpr std::int64_t widthIndexMaximum = 49;
/// The radio's IF filters are numbered FIL1 to FIL3.
constexpr std::int64_t filterLowest = 1;
constexpr std::int64_t filterHighest = 3;

// Any command other than level is read as a meter, so callers must pass one of those two. An empty
// result means an unknown sub-command, which level() passes over without marking damage.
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
    case civcode::meterCompression:
        return Field::compressionMeter;
    default:
        return std::nullopt;
    }
}

template <typename Items, typename Value> bool oneOf(const Items &items, Value value) {
    return std::any_of(items.begin(), items.end(), [&](const auto &item) { return item == value; });
}

// The code must stand for a mode and that mode must be in the model's menu: WFM is accepted from
// ic705 but not from ic7300, whose list lacks it.
bool offers(RadioModel model, std::uint8_t modeCode) {
    const auto mode = operatingMode(modeCode);
    return mode && oneOf(offeredModes(model), *mode);
}

bool isChoice(std::span<const LevelChoice> choices, std::int64_t value) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const LevelChoice &choice) { return choice.value == value; });
}

/// Builds the updates of one frame; every check that fails marks the frame damaged.
class Decoder {
public:
    Decoder(const CIVFrame &frame, RadioModel model)
        : command_(frame.command)
        , payload_(frame.payload)
        , model_(model) {}

    ReplyUpdates decode() {
        switch (command_) {
        case civcode::transceiveFrequency:
        case civcode::readFrequency:
            frequency();
            break;
        case civcode::transceiveMode:
        case civcode::readMode:
            mode();
            break;
        case civcode::split:
            // Codes other than on (the duplex settings among them) are all "not split".
            if (length(1))
                push(Field::split, payload_[0] == civcode::on ? 1 : 0);
            break;
        case civcode::attenuator:
            if (length(1)) {
                const auto dB = checkedBCDBigEndian(payload_.first(1));
                // The test of dB comes first because it is empty when the byte is not valid BCD.
                // The byte 0x12 reads as 12 dB, which is a step on ic7760 and damage on ic705,
                // where only 0 and 20 exist.
                if (require(dB && oneOf(attenuatorSteps(model_), *dB)))
                    push(Field::attenuator, *dB);
            }
            break;
        case civcode::level:
        case civcode::meter:
            level();
            break;
        case civcode::function:
            function();
            break;
        case civcode::extended:
            extended();
            break;
        case civcode::transmit:
            // The order matters: the empty test guards payload_[0], and the length test in the
            // next branch guards payload_[1].
            if (payload_.empty())
                damaged();
            else if (payload_[0] == civcode::transmitState && length(2) &&
                     require(payload_[1] == civcode::off || payload_[1] == civcode::on))
                push(Field::isTransmitting, payload_[1]);
            else if (payload_[0] == civcode::transmitTuner)
                tuner();
            break;
        default:
            break;
        }
        return updates_;
    }

private:
    void frequency() {
        if (!length(static_cast<std::size_t>(frequencyFieldLength(model_))))
            return;
        // Two digits per byte, lowest pair first: 14'074'000 Hz arrives as 00 40 07 14 00.
        const auto hertz = checkedBCDLittleEndian(payload_);
        if (require(hertz && isReceivable(model_, *hertz)))
            push(Field::frequency, *hertz);
    }

    // The mode always travels with its filter: a lone byte is a pair that lost one, and
    // either could be left (USB with FIL2 would read as AM).
    void mode() {
        if (!length(2) || !require(offers(model_, payload_[0]) && payload_[1] >= filterLowest &&
                                   payload_[1] <= filterHighest))
            return;
        // Both are pushed or neither, so a bad filter number also holds back the mode.
        push(Field::modeCode, payload_[0]);
        push(Field::filter, payload_[1]);
    }

    // Four digits after the sub-command: thousands and hundreds, then tens and units.
    void level() {
        if (payload_.empty())
            return damaged();
        // The squelch status is a single on/off byte, not four digits. It has to be caught before
        // levelField(), which does not know it and would let the answer drop.
        if (command_ == civcode::meter && payload_[0] == civcode::meterSquelchStatus) {
            if (length(2) && require(payload_[1] == civcode::off || payload_[1] == civcode::on))
                push(Field::squelchOpen, payload_[1]);
            return;
        }
        const auto field = levelField(command_, payload_[0]);
        // The field is tested first, so an unknown sub-command of any length is passed over and
        // not marked damaged.
        if (!field || !length(3))
            return;
        // The bytes 01 28 read as 128. 02 56 is valid BCD too, but its 256 is above the scale and
        // marks the frame damaged.
        const auto value = checkedBCDBigEndian(payload_.subspan(1, 2));
        if (require(value && *value <= levelMaximum))
            push(*field, *value);
    }

    void function() {
        if (payload_.empty())
            return damaged();
        const auto sub = payload_[0];
        if (const auto known = functionOfCode(command_, sub))
            return switchValue(functionCode(*known));
        if (sub != civcode::functionPreamp && sub != civcode::functionAGC)
            return;
        if (!length(2))
            return;
        if (sub == civcode::functionAGC)
            return push(Field::agc, payload_[1]);
        if (require(isChoice(preampChoices(), payload_[1])))
            push(Field::preamp, payload_[1]);
    }

    // One byte after the sub-command, no higher than the function's highest choice.
    void switchValue(const FunctionCode &code) {
        // The byte is compared as it stands, not as BCD. Zero passes, being the lowest an unsigned
        // byte can hold.
        if (length(2) && require(payload_[1] <= code.highest))
            push(code.field, payload_[1]);
    }

    // A model without a tuner refuses the command, so a tuner answer from one is no answer.
    void tuner() {
        if (require(hasInternalTuner(model_)))
            switchValue(functionCode(RadioFunction::tuner));
    }

    void extended() {
        if (payload_.empty())
            return damaged();
        if (payload_[0] == civcode::extendedFilterWidth) {
            if (!length(2))
                return;
            const auto index = checkedBCDBigEndian(payload_.subspan(1, 1));
            // A Decoder sees one frame and not the current mode, so the index is held only against
            // the limit shared by all modes.
            if (require(index && *index <= widthIndexMaximum))
                push(Field::filterWidthIndex, *index);
        } else if (payload_[0] == civcode::extendedDataMode) {
            // The data mode, then the filter it uses (none while off).
            if (!require(payload_.size() == 2 || payload_.size() == 3))
                return;
            // The size test comes first so that payload_[2] is read only when it exists. The
            // filter is checked as a sign of damage but not pushed; 0 passes, as it stands for
            // none.
            const bool filterFits = payload_.size() == 2 || payload_[2] <= filterHighest;
            if (require(isChoice(dataModeChoices(model_), payload_[1]) && filterFits))
                push(Field::dataMode, payload_[1]);
        }
    }

    bool length(std::size_t bytes) { return require(payload_.size() == bytes); }

    // Hands the condition back, so a check can sit in an if or be chained with &&, where the first
    // failure marks the damage and stops the later tests.
    bool require(bool condition) {
        if (!condition)
            damaged();
        return condition;
    }

    // Each method finishes its checks before its first push, so a frame marked here carries no
    // updates. Keep that order when adding a command, or half an answer could get through.
    void damaged() { updates_.markDamaged(); }
    void push(Field field, std::int64_t value) { updates_.push({field, value}); }

    std::uint8_t command_;
    ByteView payload_;
    RadioModel model_;
    ReplyUpdates updates_;
};

} // namespace

// Each frame gets a fresh Decoder, so neither updates nor a damage mark carry over to the next.
ReplyUpdates decodeReply(const CIVFrame &frame, RadioModel model) {
    return Decoder(frame, model).decode();
}

} // namespace orvane
