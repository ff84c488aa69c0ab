/*
 * Turns one CI-V request and its optional reply into a single readable line. describeExchange
 * looks the request up in a fixed table, whose entry gives the sub-command bytes to strip, the
 * words to print and the kind of value that follows. valueText decodes the remaining bytes, for
 * the request and, through answerText, for the reply. What matches no entry, or does not fit its
 * kind, is printed in hexadecimal, so odd traffic still shows up.
 */
#include "CommandDescription.h"

#include "protocol/BCD.h"
#include "protocol/OperatingMode.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace orvane::sim {

namespace {

// The kind decides in valueText how many bytes a value may have and how they are worded; a new
// kind needs a case there.
enum class Value {
    none,      // an action without a value
    frequency, // 5-byte little-endian BCD, Hz
    mode,      // mode code, optionally the filter
    vfoMode,   // mode code, data mode, filter
    dataMode,  // data mode, filter
    level,     // 2-byte big-endian BCD, 0...255
    number,    // one plain byte
    decibels,  // one BCD byte, dB
    bcd,       // one BCD byte
    onOff,
    address,
    bytes, // shown as they are
    text,  // CW text in quotes; FF alone is the stop
};

// `prefix` is matched against the start of the payload, and what follows it is the value. An empty
// prefix fits every payload of the command.
struct Command {
    std::uint8_t command;
    std::vector<std::uint8_t> prefix; // the sub-command bytes that name it
    const char *name;
    Value value;
};

// find takes the first entry that fits, so an entry with an empty prefix must stand after the
// longer ones of its command: \"select VFO mode\" placed first in the 07 group would also catch 07
// A0. The table is built once and stays in place, so pointers to its entries remain valid.
const std::vector<Command> &commands() {
    static const std::vector<Command> table = {
        {0x03, {}, "frequency", Value::frequency},
        {0x04, {}, "mode", Value::mode},
        {0x05, {}, "frequency", Value::frequency},
        {0x06, {}, "mode", Value::mode},
        {0x07, {0x00}, "select VFO A", Value::none},
        {0x07, {0x01}, "select VFO B", Value::none},
        {0x07, {0xA0}, "copy VFO A=B", Value::none},
        {0x07, {0xB0}, "exchange VFOs", Value::none},
        {0x07, {0xD0}, "select main receiver", Value::none},
        {0x07, {0xD1}, "select sub receiver", Value::none},
        {0x07, {}, "select VFO mode", Value::none},
        {0x0F, {}, "split", Value::onOff},
        {0x11, {}, "attenuator", Value::decibels},
        {0x14, {0x01}, "AF gain", Value::level},
        {0x14, {0x02}, "RF gain", Value::level},
        {0x14, {0x03}, "squelch", Value::level},
        {0x14, {0x0A}, "RF power", Value::level},
        {0x15, {0x02}, "S meter", Value::level},
        {0x15, {0x11}, "power meter", Value::level},
        {0x15, {0x12}, "SWR meter", Value::level},
        {0x15, {0x13}, "ALC meter", Value::level},
        {0x16, {0x02}, "preamp", Value::number},
        {0x16, {0x12}, "AGC", Value::number},
        {0x19, {0x00}, "ID", Value::address},
        {0x1A, {0x03}, "filter width", Value::bcd},
        {0x1A, {0x06}, "data mode", Value::dataMode},
        {0x1C, {0x00}, "transmit", Value::onOff},
        {0x25, {0x00}, "selected VFO frequency", Value::frequency},
        {0x25, {0x01}, "unselected VFO frequency", Value::frequency},
        {0x26, {0x00}, "selected VFO mode", Value::vfoMode},
        {0x26, {0x01}, "unselected VFO mode", Value::vfoMode},
        {0x27, {0x10}, "scope", Value::onOff},
        {0x27, {0x11}, "scope output", Value::onOff},
        {0x27, {0x14, 0x00}, "scope fixed mode", Value::onOff},
        {0x27, {0x15, 0x00}, "scope span", Value::frequency},
        // The front panel.
        {0x14, {0x06}, "noise reduction level", Value::level},
        {0x14, {0x07}, "twin PBT inside", Value::level},
        {0x14, {0x08}, "twin PBT outside", Value::level},
        {0x14, {0x09}, "CW pitch", Value::level},
        {0x14, {0x0B}, "microphone gain", Value::level},
        {0x14, {0x0C}, "key speed", Value::level},
        {0x14, {0x0D}, "notch position", Value::level},
        {0x14, {0x0E}, "compressor level", Value::level},
        {0x14, {0x0F}, "break-in delay", Value::level},
        {0x14, {0x12}, "noise blanker level", Value::level},
        {0x15, {0x01}, "squelch state", Value::onOff},
        {0x15, {0x14}, "compression meter", Value::level},
        {0x16, {0x22}, "noise blanker", Value::onOff},
        {0x16, {0x40}, "noise reduction", Value::onOff},
        {0x16, {0x41}, "auto notch", Value::onOff},
        {0x16, {0x44}, "compressor", Value::onOff},
        {0x16, {0x46}, "VOX", Value::onOff},
        {0x16, {0x47}, "break-in", Value::number},
        {0x16, {0x48}, "manual notch", Value::onOff},
        {0x17, {}, "CW text", Value::text},
        {0x1C, {0x01}, "tuner", Value::number},
    };
    return table;
}

// Two upper-case digits for each byte with single spaces between them: 0x14, 0x03 gives "14 03".
// Empty input gives an empty string.
std::string hex(ByteView bytes) {
    std::string text;
    char digits[4];
    for (const auto byte : bytes) {
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
        text += digits;
    }
    return text;
}

// Groups the digits as MHz, kHz and Hz. 14074000 splits into 14, 14074 % 1000 = 74 and 0, and the
// padding to three digits makes it "14.074.000".
std::string frequencyText(std::int64_t hertz) {
    char text[32];
    std::snprintf(
        text, sizeof text, "%lld.%03lld.%03lld", static_cast<long long>(hertz / 1'000'000),
        static_cast<long long>(hertz / 1000 % 1000), static_cast<long long>(hertz % 1000));
    return text;
}

// A code that operatingMode does not know is still worded, as "mode" and its hexadecimal digits,
// so it does not make the whole value fall back to bytes.
std::string modeText(std::uint8_t code) {
    if (const auto mode = operatingMode(code))
        return std::string(label(*mode));
    char text[16];
    std::snprintf(text, sizeof text, "mode %02X", code);
    return text;
}

// Zero is "off"; other values are numbered, so 2 becomes "D2".
std::string dataText(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "D%u", static_cast<unsigned>(value));
    return value == 0 ? std::string("off") : std::string(text);
}

// The value in words, or nothing when the bytes do not fit the kind (then they are shown).
std::optional<std::string> valueText(Value kind, ByteView value) {
    // The cases check the length with this before they index, so value[0] and its followers are
    // read only when they exist.
    const auto sized = [&](std::initializer_list<std::size_t> sizes) {
        return std::find(sizes.begin(), sizes.end(), value.size()) != sizes.end();
    };
    switch (kind) {
    case Value::none:
        // An empty text counts as a success here, unlike std::nullopt, which makes the caller
        // print the bytes.
        return value.empty() ? std::optional<std::string>("") : std::nullopt;
    case Value::frequency:
        if (!sized({5}))
            return std::nullopt;
        // The lowest digits come first: 00 40 07 14 00 is 0014074000, thus 14.074.000.
        return frequencyText(decodeBCDLittleEndian(value));
    case Value::mode:
        if (sized({1}))
            return modeText(value[0]);
        if (sized({2}))
            return modeText(value[0]).append(" filter ").append(std::to_string(value[1]));
        return std::nullopt;
    case Value::vfoMode: {
        if (!sized({1, 2, 3}))
            return std::nullopt;
        // The data mode and the filter may be missing from the end, so each is added only when its
        // byte is there. 1 and 2 as second and third bytes give " data D1 filter 2" after the
        // mode.
        auto text = modeText(value[0]);
        if (value.size() >= 2)
            text.append(" data ").append(dataText(value[1]));
        if (value.size() == 3)
            text.append(" filter ").append(std::to_string(value[2]));
        return text;
    }
    case Value::dataMode:
        if (sized({1}))
            return dataText(value[0]);
        if (sized({2}))
            return dataText(value[0]).append(" filter ").append(std::to_string(value[1]));
        return std::nullopt;
    case Value::level:
        if (!sized({2}))
            return std::nullopt;
        // 01 28 reads as 128: two decimal digits to a byte, the high byte first.
        return std::to_string(decodeBCDBigEndian(value));
    case Value::number:
        if (!sized({1}))
            return std::nullopt;
        return std::to_string(value[0]);
    case Value::decibels:
        if (!sized({1}))
            return std::nullopt;
        return std::to_string(decodeBCDBigEndian(value)).append(" dB");
    case Value::bcd:
        if (!sized({1}))
            return std::nullopt;
        return std::to_string(decodeBCDBigEndian(value));
    case Value::onOff:
        if (!sized({1}) || value[0] > 1)
            return std::nullopt;
        return value[0] == 1 ? "on" : "off";
    case Value::address:
        if (!sized({1}))
            return std::nullopt;
        return hex(value).append("h");
    case Value::bytes:
        return hex(value);
    case Value::text:
        // FF must be tested before the range check below, which would refuse it.
        if (sized({1}) && value[0] == 0xFF)
            return "stop";
        if (std::any_of(value.begin(), value.end(),
                        [](std::uint8_t b) { return b < 0x20 || b > 0x7E; }))
            return std::nullopt;
        {
            // Built a character at a time: GCC 12 misreads a concatenation here as an overlap.
            std::string text(1, '"');
            for (const auto byte : value)
                text.push_back(static_cast<char>(byte));
            text.push_back('"');
            return text;
        }
    }
    return std::nullopt;
}

// The size test must come before std::equal, which runs over the length of the prefix and would
// read past a shorter payload. Returns null when no entry fits, as for 14 without a sub-command.
const Command *find(std::uint8_t command, ByteView payload) {
    for (const auto &entry : commands()) {
        if (entry.command == command && payload.size() >= entry.prefix.size() &&
            std::equal(entry.prefix.begin(), entry.prefix.end(), payload.begin()))
            return &entry;
    }
    return nullptr;
}

// `entry` is the request's entry, or null when it had none. An absent reply and an empty body, as
// CommandReply::none() makes, both read "no answer".
std::string answerText(const Command *entry, const std::optional<CommandReply> &reply) {
    if (!reply || reply->body.empty())
        return "no answer";
    const ByteView body = reply->body;
    if (body[0] == civOk)
        return "FB";
    if (body[0] == civNg)
        return "FA";
    const auto payload = body.subspan(1);
    // The reply must repeat the request's command and be long enough to cut the prefix off, or
    // subspan would go out of range. For 14 03 the body 14 03 01 28 leaves 01 28, shown as "128".
    if (entry != nullptr && body[0] == entry->command && payload.size() >= entry->prefix.size()) {
        if (const auto text = valueText(entry->value, payload.subspan(entry->prefix.size())))
            return *text;
    }
    return hex(body);
}

} // namespace

std::string describeExchange(const CIVFrame &request, const std::optional<CommandReply> &reply) {
    const ByteView payload = request.payload;
    const auto *entry = find(request.command, payload);
    std::string line;
    if (entry == nullptr) {
        Bytes all = {request.command};
        all.insert(all.end(), payload.begin(), payload.end());
        line = hex(all);
    } else {
        Bytes named = {request.command};
        named.insert(named.end(), entry->prefix.begin(), entry->prefix.end());
        line = hex(named).append(" ");
        const auto value = payload.subspan(entry->prefix.size());
        // An action is neither read nor set, so its name stands alone; bytes left after the prefix
        // are added in hexadecimal.
        if (entry->value == Value::none) {
            line += entry->name;
            if (!value.empty())
                line.append(" ").append(hex(value));
        } else if (value.empty()) {
            // With no value after the prefix the request is taken as a read: 14 03 alone gives "14
            // 03 read squelch".
            line.append("read ").append(entry->name);
        } else {
            const auto text = valueText(entry->value, value);
            line.append("set ").append(entry->name).append(" ").append(text.value_or(hex(value)));
        }
    }
    return line.append(" -> ").append(answerText(entry, reply));
}

} // namespace orvane::sim
