// Decodes arbitrary frames and checks that the updates stay within what the wire can express.

#include "FuzzCheck.h"
#include "protocol/CIVParser.h"
#include "protocol/ReplyDecoding.h"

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

void check(const CIVFrame &frame) {
    const auto updates = decodeReply(frame);
    FUZZ_CHECK(updates.size() <= 2);
    if (updates.size() == 2)
        FUZZ_CHECK(frame.command == 0x01 || frame.command == 0x04);

    RadioState state;
    for (const auto &update : updates) {
        FUZZ_CHECK(update.value >= 0);
        if (isDecimalLevel(update.field))
            FUZZ_CHECK(update.value <= 16'665); // four digits of at most 15 each
        if (update.field == RadioStateField::isTransmitting ||
            update.field == RadioStateField::split)
            FUZZ_CHECK(update.value == 0 || update.value == 1);
        if (update.field == RadioStateField::modeCode || update.field == RadioStateField::filter ||
            update.field == RadioStateField::attenuator ||
            update.field == RadioStateField::preamp || update.field == RadioStateField::agc ||
            update.field == RadioStateField::dataMode ||
            update.field == RadioStateField::filterWidthIndex)
            FUZZ_CHECK(update.value <= 255);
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
