// Decodes arbitrary frames for every model and checks that only what a radio of that model
// sends whole becomes an update: each value taken must encode back to exactly the bytes it came
// from, and lie within what the model can report.

#include "FuzzCheck.h"
#include "protocol/BCD.h"
#include "protocol/CIVParser.h"
#include "protocol/RadioFunction.h"
#include "protocol/RadioLevel.h"
#include "protocol/ReceiveCoverage.h"
#include "protocol/ReplyDecoding.h"

#include <algorithm>

using namespace orvane;

namespace {

bool isDecimalLevel(RadioStateField field) {
    for (const auto level : radioLevels) {
        if (levelCode(level).field == field)
            return true;
    }
    switch (field) {
    case RadioStateField::compressionMeter:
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

void checkUpdate(const CIVFrame &frame, RadioModel model, const StateUpdate &update) {
    const Bytes &p = frame.payload;
    FUZZ_CHECK(update.value >= 0);
    if (update.field == RadioStateField::frequency) {
        FUZZ_CHECK(isReceivable(model, update.value));
        FUZZ_CHECK(bcdLittleEndian(update.value, frequencyFieldLength(model)) == p);
    }
    if (isDecimalLevel(update.field)) {
        FUZZ_CHECK(update.value <= 255);
        FUZZ_CHECK(p.size() == 3);
        FUZZ_CHECK(bcdBigEndian(update.value, 2) == Bytes(p.begin() + 1, p.end()));
    }
    if (update.field == RadioStateField::modeCode) {
        FUZZ_CHECK(offers(model, update.value));
        FUZZ_CHECK(p.size() == 2 && p[0] == update.value);
    }
    if (update.field == RadioStateField::filter)
        FUZZ_CHECK(update.value >= 1 && update.value <= 3);
    if (update.field == RadioStateField::isTransmitting || update.field == RadioStateField::split)
        FUZZ_CHECK(update.value == 0 || update.value == 1);
    for (const auto function : radioFunctions) {
        const auto code = functionCode(function);
        if (update.field != code.field)
            continue;
        FUZZ_CHECK(frame.command == code.command && p.size() == 2 && p[0] == code.subCommand);
        FUZZ_CHECK(update.value == p[1] && update.value <= code.highest);
        if (function == RadioFunction::tuner)
            FUZZ_CHECK(hasInternalTuner(model));
    }
    if (update.field == RadioStateField::squelchOpen)
        FUZZ_CHECK(p.size() == 2 && (update.value == 0 || update.value == 1));
    if (update.field == RadioStateField::attenuator || update.field == RadioStateField::preamp ||
        update.field == RadioStateField::agc || update.field == RadioStateField::dataMode ||
        update.field == RadioStateField::filterWidthIndex)
        FUZZ_CHECK(update.value <= 255);
}

void check(const CIVFrame &frame) {
    for (const auto model : allRadioModels) {
        const auto updates = decodeReply(frame, model);
        FUZZ_CHECK(updates.size() <= 2);
        if (updates.isDamaged())
            FUZZ_CHECK(updates.empty());
        if (updates.size() == 2)
            FUZZ_CHECK(frame.command == 0x01 || frame.command == 0x04);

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
