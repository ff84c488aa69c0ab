// Decodes arbitrary frames for every model and checks that only what a radio of that model
// sends whole becomes an update: each value taken must encode back to exactly the bytes it came
// from, and lie within what the model can report.

#include "FuzzCheck.h"
#include "protocol/BCD.h"
#include "protocol/CIVParser.h"
#include "protocol/ReceiveCoverage.h"
#include "protocol/ReplyDecoding.h"

#include <algorithm>

using namespace orvane;

namespace {

bool isDecimalLevel(RadioStateField field) {
    switch (field) {
    case RadioStateField::afGain:
    case RadioStateField::rfGain:
    case RadioStateField::powerLevel:
    case RadioStateField::sMeter:
    case RadioStateField::powerMeter:
    case RadioStateField::swrMeter:
    case RadioStateField::alcMeter:
        return true;
    default:
        return false;
    }
}

bool offers(RadioModel model, std::int64_t code) {
    const auto mode = operatingMode(static_cast<std::uint8_t>(code));
    const auto modes = offeredModes(model);
    return code >= 0 && code <= 255 && mode &&
           std::find(modes.begin(), modes.end(), *mode) != modes.end();
}

// The VFO commands carry a selector before the value, as the levels carry their sub-command.
bool isVfoCommand(const CIVFrame &frame) {
    return frame.command == 0x25 || frame.command == 0x26;
}

void checkUpdate(const CIVFrame &frame, RadioModel model, const StateUpdate &update) {
    const Bytes &p = frame.payload;
    // The offset alone is signed, and within what the radio sets.
    if (update.field == RadioStateField::ritOffset) {
        FUZZ_CHECK(frame.command == 0x21 && p.size() == 4 && p[0] == 0x00);
        const auto size = update.value < 0 ? -update.value : update.value;
        FUZZ_CHECK(size <= 9999);
        FUZZ_CHECK(bcdLittleEndian(size, 2) == Bytes(p.begin() + 1, p.begin() + 3));
        FUZZ_CHECK(p[3] == (update.value < 0 ? 0x01 : 0x00) || (update.value == 0 && p[3] == 0x01));
        return;
    }
    FUZZ_CHECK(update.value >= 0);
    const Bytes value = isVfoCommand(frame) ? Bytes(p.begin() + 1, p.end()) : p;
    if (isVfoCommand(frame))
        FUZZ_CHECK(p[0] == (update.field == RadioStateField::otherFrequency ||
                                    update.field == RadioStateField::otherModeCode ||
                                    update.field == RadioStateField::otherDataMode ||
                                    update.field == RadioStateField::otherFilter
                                ? 0x01
                                : 0x00));
    if (update.field == RadioStateField::frequency ||
        update.field == RadioStateField::otherFrequency) {
        FUZZ_CHECK(isReceivable(model, update.value));
        FUZZ_CHECK(bcdLittleEndian(update.value, frequencyFieldLength(model)) == value);
    }
    if (isDecimalLevel(update.field)) {
        FUZZ_CHECK(update.value <= 255);
        FUZZ_CHECK(p.size() == 3);
        FUZZ_CHECK(bcdBigEndian(update.value, 2) == Bytes(p.begin() + 1, p.end()));
    }
    if (update.field == RadioStateField::modeCode ||
        update.field == RadioStateField::otherModeCode) {
        FUZZ_CHECK(offers(model, update.value));
        FUZZ_CHECK(isVfoCommand(frame) ? value.size() == 3 && value[0] == update.value
                                       : p.size() == 2 && p[0] == update.value);
    }
    if (update.field == RadioStateField::filter || update.field == RadioStateField::otherFilter)
        FUZZ_CHECK(update.value >= 1 && update.value <= 3);
    if (update.field == RadioStateField::otherDataMode)
        FUZZ_CHECK(update.value <= 3);
    if (update.field == RadioStateField::isTransmitting || update.field == RadioStateField::split ||
        update.field == RadioStateField::ritOn || update.field == RadioStateField::xitOn)
        FUZZ_CHECK(update.value == 0 || update.value == 1);
    if (update.field == RadioStateField::attenuator || update.field == RadioStateField::preamp ||
        update.field == RadioStateField::agc || update.field == RadioStateField::dataMode ||
        update.field == RadioStateField::filterWidthIndex)
        FUZZ_CHECK(update.value <= 255);
}

void check(const CIVFrame &frame) {
    for (const auto model : allRadioModels) {
        const auto updates = decodeReply(frame, model);
        FUZZ_CHECK(updates.size() <= 3);
        if (updates.isDamaged())
            FUZZ_CHECK(updates.empty());
        if (updates.size() == 2)
            FUZZ_CHECK(frame.command == 0x01 || frame.command == 0x04);
        if (updates.size() == 3)
            FUZZ_CHECK(frame.command == 0x26);

        RadioState state;
        for (const auto &update : updates) {
            checkUpdate(frame, model, update);
            state.assign(update);
            FUZZ_CHECK(state.holds(update));
        }
        // Display texts must cope with whatever the decoder produced.
        (void)frequencyText(state);
        (void)filterWidthText(state);
        (void)sMeterText(state);
        (void)powerMeterText(state, 100);
        (void)passband(state);
        (void)transmitFrequencyText(state);
        if (state.ritOffset)
            (void)offsetText(*state.ritOffset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The input is a raw byte stream as a radio would send it; every frame in it is checked, and
    // the input read directly as to/from/command/payload covers payloads containing FD.
    CIVParser parser;
    for (const auto &frame : parser.parse(ByteView(data, size)))
        check(frame);
    if (size >= 3)
        check(CIVFrame{data[0], data[1], data[2], Bytes(data + 3, data + size)});
    return 0;
}
