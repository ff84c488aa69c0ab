/*
 * Checks the commands built for the radio at three levels: the whole frame as sent, the payload
 * for values at the edge of their range, and the key that tells one setting from another. A
 * builder yields a command without a destination; the address is added when the frame is made, and
 * the key is derived from the command byte and, for commands that have a sub-command, the first
 * payload byte. The key tests then check equality, for replacing queued commands, and ordering,
 * for use in a map.
 */
#include "protocol/CIVCommands.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvane {
namespace {

// The destination address, which appears as the third byte of the expected frames. It differs from
// E0, the sender's address in the fourth byte, so swapping the two would fail the comparison.
constexpr std::uint8_t radio = 0xA4;
// Marks a key without a sub-command. That is different from sub-command 00, which is a real one:
// reading the transmit state has the key 1C 00.
constexpr auto none = std::nullopt;

struct Case {
    const char *name;
    CIVCommand command;
    // The complete frame: FE FE, destination, sender, command byte, payload if there is one, then
    // FD as the end mark.
    Bytes frame;
    // A read and a set of the same setting share this key where they use the same command byte, as
    // with AF gain (14 01). Frequency does not: it is read with 03 and set with 05.
    CommandKey key;
};

// Expected bytes are written out from the radio's command table, not built with the constants
// the code uses, so a wrong constant shows here.
TEST(CIVCommands, EveryCommandAsItGoesOnTheWire) {
    // Number formats differ between settings, and the rows pick values that show it. Attenuator 20
    // is sent as BCD 20, while AGC 18 is sent as plain binary 12, where BCD would give 18. Filter
    // width 31 is BCD as well. For the scope span and centring, a 00 byte stands between the
    // sub-command and the value, and centred is 00 while fixed is 01, so the flag is inverted on
    // the wire.
    const Case cases[] = {
        {"read frequency",
         civ::readFrequency(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD},
         {0x03, none}},
        {"read transmit state",
         civ::readTransmitState(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1C, 0x00, 0xFD},
         {0x1C, 0x00}},
        {"read S-meter",
         civ::readMeter(RadioMeter::sMeter),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x15, 0x02, 0xFD},
         {0x15, 0x02}},
        {"read power meter",
         civ::readMeter(RadioMeter::power),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x15, 0x11, 0xFD},
         {0x15, 0x11}},
        {"read SWR meter",
         civ::readMeter(RadioMeter::swr),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x15, 0x12, 0xFD},
         {0x15, 0x12}},
        {"read ALC meter",
         civ::readMeter(RadioMeter::alc),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x15, 0x13, 0xFD},
         {0x15, 0x13}},
        {"read mode and filter",
         civ::readModeAndFilter(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x04, 0xFD},
         {0x04, none}},
        {"read AF gain",
         civ::readLevel(RadioLevel::afGain),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x14, 0x01, 0xFD},
         {0x14, 0x01}},
        {"read RF gain",
         civ::readLevel(RadioLevel::rfGain),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x14, 0x02, 0xFD},
         {0x14, 0x02}},
        {"read power level",
         civ::readLevel(RadioLevel::powerLevel),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x14, 0x0A, 0xFD},
         {0x14, 0x0A}},
        {"read filter width",
         civ::readFilterWidth(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1A, 0x03, 0xFD},
         {0x1A, 0x03}},
        {"read data mode",
         civ::readDataMode(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1A, 0x06, 0xFD},
         {0x1A, 0x06}},
        {"read preamp",
         civ::readPreamp(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x16, 0x02, 0xFD},
         {0x16, 0x02}},
        {"read attenuator",
         civ::readAttenuator(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x11, 0xFD},
         {0x11, none}},
        {"read AGC", civ::readAGC(), {0xFE, 0xFE, 0xA4, 0xE0, 0x16, 0x12, 0xFD}, {0x16, 0x12}},
        {"read split", civ::readSplit(), {0xFE, 0xFE, 0xA4, 0xE0, 0x0F, 0xFD}, {0x0F, none}},
        {"read identity",
         civ::readIdentity(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x19, 0x00, 0xFD},
         {0x19, 0x00}},
        {"set frequency, least significant pair first",
         civ::setFrequency(14'074'000),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x05, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
         {0x05, none}},
        {"set mode USB filter 2",
         civ::setMode(0x01, 2),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x06, 0x01, 0x02, 0xFD},
         {0x06, none}},
        {"set filter width index 31",
         civ::setFilterWidth(31),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1A, 0x03, 0x31, 0xFD},
         {0x1A, 0x03}},
        {"set data mode on",
         civ::setDataMode(1, 2),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1A, 0x06, 0x01, 0x02, 0xFD},
         {0x1A, 0x06}},
        {"set AF gain 128, most significant pair first",
         civ::setLevel(RadioLevel::afGain, 128),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x14, 0x01, 0x01, 0x28, 0xFD},
         {0x14, 0x01}},
        {"set RF gain 255",
         civ::setLevel(RadioLevel::rfGain, 255),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x14, 0x02, 0x02, 0x55, 0xFD},
         {0x14, 0x02}},
        {"set power level 0",
         civ::setLevel(RadioLevel::powerLevel, 0),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x14, 0x0A, 0x00, 0x00, 0xFD},
         {0x14, 0x0A}},
        {"set preamp 2, not BCD",
         civ::setPreamp(2),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x16, 0x02, 0x02, 0xFD},
         {0x16, 0x02}},
        {"set AGC 18, not BCD",
         civ::setAGC(18),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x16, 0x12, 0x12, 0xFD},
         {0x16, 0x12}},
        {"set attenuator 20 dB, BCD",
         civ::setAttenuator(20),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x11, 0x20, 0xFD},
         {0x11, none}},
        {"scope on",
         civ::scopeOn(),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x27, 0x10, 0x01, 0xFD},
         {0x27, 0x10}},
        {"scope data output on",
         civ::scopeDataOutput(true),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x27, 0x11, 0x01, 0xFD},
         {0x27, 0x11}},
        {"scope data output off",
         civ::scopeDataOutput(false),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x27, 0x11, 0x00, 0xFD},
         {0x27, 0x11}},
        {"main scope half span 250 kHz",
         civ::setScopeSpan(250'000),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x27, 0x15, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0xFD},
         {0x27, 0x15}},
        {"main scope centred",
         civ::setScopeCentered(true),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x27, 0x14, 0x00, 0x00, 0xFD},
         {0x27, 0x14}},
        {"main scope fixed",
         civ::setScopeCentered(false),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x27, 0x14, 0x00, 0x01, 0xFD},
         {0x27, 0x14}},
        {"transmit",
         civ::setTransmitting(true),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1C, 0x00, 0x01, 0xFD},
         {0x1C, 0x00}},
        {"receive",
         civ::setTransmitting(false),
         {0xFE, 0xFE, 0xA4, 0xE0, 0x1C, 0x00, 0x00, 0xFD},
         {0x1C, 0x00}},
    };
    for (const auto &c : cases) {
        // Puts the row's name on a failure of either check below, and lasts for this pass of the
        // loop only.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command.frame(radio), c.frame);
        EXPECT_EQ(c.command.key(), c.key);
    }
}

struct PayloadCase {
    const char *name;
    CIVCommand command;
    // Everything between the command byte and FD. It starts with the sub-command where there is
    // one, so a level reads 01 00 00, while a frequency starts straight with its lowest digit
    // pair.
    Bytes payload;
};

// Levels are clamped before they are encoded: 300 becomes 255 and goes out as 02 55. Without the
// clamp it would be 03 00, which still looks like a valid field but is out of range.
TEST(CIVCommands, EdgeValues) {
    // A frequency always fills five bytes, two digits each, lowest pair first: 9,876,543,210
    // splits into 98 76 54 32 10 and is sent as 10 32 54 76 98. The distinct pairs would expose
    // any swapped or dropped byte.
    const PayloadCase cases[] = {
        {"level below 0 is held at 0", civ::setLevel(RadioLevel::afGain, -5), {0x01, 0x00, 0x00}},
        {"level above 255 is held at 255",
         civ::setLevel(RadioLevel::powerLevel, 300),
         {0x0A, 0x02, 0x55}},
        {"level far above 255 is held too",
         civ::setLevel(RadioLevel::rfGain, 1000),
         {0x02, 0x02, 0x55}},
        {"IC-705 top of range, 470 MHz",
         civ::setFrequency(470'000'000),
         {0x00, 0x00, 0x00, 0x70, 0x04}},
        {"all ten digits", civ::setFrequency(9'876'543'210), {0x10, 0x32, 0x54, 0x76, 0x98}},
        {"160 m, leading zero pairs kept",
         civ::setFrequency(1'840'000),
         {0x00, 0x00, 0x84, 0x01, 0x00}},
        {"data mode off sends filter 00 whatever the filter",
         civ::setDataMode(0, 3),
         {0x06, 0x00, 0x00}},
        {"data mode D2 takes the filter", civ::setDataMode(2, 3), {0x06, 0x02, 0x03}},
        {"widest scope half span",
         civ::setScopeSpan(500'000),
         {0x15, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00}},
        {"narrowest scope half span",
         civ::setScopeSpan(2'500),
         {0x15, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00}},
        {"filter width index 0", civ::setFilterWidth(0), {0x03, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command.payload, c.payload);
    }
}

// The key decides which queued commands replace each other.
TEST(CIVCommands, KeysCoalesceOnlyTheSameSetting) {
    // A newer frequency or mode replaces an older one: their first byte is data, not identity.
    EXPECT_EQ(civ::setFrequency(14'074'000).key(), civ::setFrequency(7'074'000).key());
    // Mode and filter both differ here, yet the keys match, since command 06 has no sub-command
    // and neither byte may enter the key.
    EXPECT_EQ(civ::setMode(0x01, 1).key(), civ::setMode(0x00, 2).key());
    // Different levels, or two settings under one command, must not replace each other.
    EXPECT_NE(civ::setLevel(RadioLevel::afGain, 10).key(),
              civ::setLevel(RadioLevel::rfGain, 10).key());
    // Both go out under command 1A and differ only in the sub-command, 03 against 06. A key of the
    // command byte alone would let a filter width push out a waiting data mode change.
    EXPECT_NE(civ::setFilterWidth(10).key(), civ::setDataMode(1, 1).key());
    // The same holds under command 16, with sub-command 02 for the preamp and 12 for the AGC.
    EXPECT_NE(civ::setPreamp(1).key(), civ::setAGC(1).key());
    // A command that would carry a sub-command but has no payload keys on its command alone.
    EXPECT_EQ((CIVCommand{0x27, {}}.key()), (CommandKey{0x27, none}));
}

// An ordered map needs a consistent less-than over keys, including those that have no sub-command.
TEST(CIVCommands, KeysOrderSoTheyCanIndexAMap) {
    // An absent sub-command sorts before any present one, as an empty optional does.
    EXPECT_LT((CommandKey{0x14, none}), (CommandKey{0x14, 0x01}));
    // The command byte decides first: 14 comes before 15 even though its sub-command 0A is greater
    // than 02. Comparing sub-commands first would reverse this pair.
    EXPECT_LT((CommandKey{0x14, 0x0A}), (CommandKey{0x15, 0x02}));
}

} // namespace
} // namespace orvane
