/*
 * Checks that describeExchange turns a request and its answer into one exact line of text. Each
 * case supplies a command, a payload and an optional reply; the single parameterised test builds
 * the request frame from them and compares the whole line, so wording and spacing count too.
 */
#include "radiosim/CommandDescription.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane::sim {
namespace {

struct DescribedCase {
    // Becomes part of the test's name through the lambda at the end, so it must be unique and made
    // of letters, digits or underscores, without spaces.
    const char *name;
    std::uint8_t command;
    Bytes payload;
    // Empty when the request got no answer, which differs from a refusal: the line then ends in
    // "no answer" instead of FA.
    std::optional<CommandReply> reply;
    std::string line;
};

// Needs no members; it only ties the parameter type to the test.
class Described : public ::testing::TestWithParam<DescribedCase> {};

TEST_P(Described, AsOneLineOfRequestAndAnswer) {
    const auto &c = GetParam();
    // This is a request, so the radio's address A4 comes first and the controller's E0 second.
    EXPECT_EQ(describeExchange(CIVFrame{0xA4, 0xE0, c.command, c.payload}, c.reply), c.line);
}

// The two answers without data, which end a line as FB and FA.
const auto fb = CommandReply::ok();
const auto fa = CommandReply::ng();

// A payload with a value reads as "set", one without as "read". Values are decoded even when
// refused: squelch 02 56 is shown as 256 with FA. What does not fit falls back to hex bytes: a
// frequency of two bytes stays "00 40", an unknown command is printed as it came, and a reply to
// another command shows as "03 01" after the arrow. A mode code without a name is kept as "mode
// 22". For CW text, a lone FF means stop, while 01 FF is neither text nor stop and stays in hex.
INSTANTIATE_TEST_SUITE_P(
    Commands, Described,
    ::testing::Values(
        DescribedCase{"SetFrequency",
                      0x05,
                      {0x00, 0x40, 0x07, 0x14, 0x00},
                      fb,
                      "05 set frequency 14.074.000 -> FB"},
        DescribedCase{"ReadFrequency",
                      0x03,
                      {},
                      CommandReply::data(0x03, {0x00, 0x00, 0x00, 0x70, 0x04}),
                      "03 read frequency -> 470.000.000"},
        DescribedCase{"SetModeAndFilter", 0x06, {0x03, 0x02}, fb, "06 set mode CW filter 2 -> FB"},
        DescribedCase{"ReadModeOfNoKnownMode",
                      0x04,
                      {},
                      CommandReply::data(0x04, {0x22, 0x01}),
                      "04 read mode -> mode 22 filter 1"},
        DescribedCase{"SelectVfoB", 0x07, {0x01}, fb, "07 01 select VFO B -> FB"},
        DescribedCase{"SelectVfoMode", 0x07, {}, fb, "07 select VFO mode -> FB"},
        DescribedCase{"SubOnASingleReceiver", 0x07, {0xD1}, fa, "07 D1 select sub receiver -> FA"},
        DescribedCase{"UnselectedVfoFrequency",
                      0x25,
                      {0x01},
                      CommandReply::data(0x25, {0x01, 0x00, 0x40, 0x07, 0x07, 0x00}),
                      "25 01 read unselected VFO frequency -> 7.074.000"},
        DescribedCase{"SelectedVfoMode",
                      0x26,
                      {0x00, 0x01, 0x01, 0x02},
                      fb,
                      "26 00 set selected VFO mode USB data D1 filter 2 -> FB"},
        DescribedCase{"SquelchRead",
                      0x14,
                      {0x03},
                      CommandReply::data(0x14, {0x03, 0x01, 0x28}),
                      "14 03 read squelch -> 128"},
        DescribedCase{
            "SquelchOutOfRange", 0x14, {0x03, 0x02, 0x56}, fa, "14 03 set squelch 256 -> FA"},
        DescribedCase{"Attenuator", 0x11, {0x20}, fb, "11 set attenuator 20 dB -> FB"},
        DescribedCase{"Keying", 0x1C, {0x00, 0x01}, fa, "1C 00 set transmit on -> FA"},
        DescribedCase{
            "DataModeOff", 0x1A, {0x06, 0x00, 0x00}, fb, "1A 06 set data mode off filter 0 -> FB"},
        DescribedCase{
            "Id", 0x19, {0x00}, CommandReply::data(0x19, {0x00, 0xA4}), "19 00 read ID -> A4h"},
        DescribedCase{
            "ValueOfTheWrongLength", 0x05, {0x00, 0x40}, fa, "05 set frequency 00 40 -> FA"},
        DescribedCase{"UnknownCommand", 0x1B, {0x00, 0x08, 0x85}, fa, "1B 00 08 85 -> FA"},
        DescribedCase{"NotAnswered", 0x0F, {}, std::nullopt, "0F read split -> no answer"},
        DescribedCase{"AnswerOfAnotherCommand",
                      0x0F,
                      {},
                      CommandReply::data(0x03, {0x01}),
                      "0F read split -> 03 01"},
        DescribedCase{"SetKeySpeed", 0x14, {0x0C, 0x00, 0x85}, fb, "14 0C set key speed 85 -> FB"},
        DescribedCase{"ReadNoiseBlanker",
                      0x16,
                      {0x22},
                      CommandReply::data(0x16, {0x22, 0x01}),
                      "16 22 read noise blanker -> on"},
        DescribedCase{"Tune", 0x1C, {0x01, 0x02}, fa, "1C 01 set tuner 2 -> FA"},
        DescribedCase{
            "SendText", 0x17, {'C', 'Q', ' ', 'D', 'E'}, fb, "17 set CW text \"CQ DE\" -> FB"},
        DescribedCase{"StopText", 0x17, {0xFF}, fb, "17 set CW text stop -> FB"},
        DescribedCase{"TextOfNoCharacters", 0x17, {0x01, 0xFF}, fa, "17 set CW text 01 FF -> FA"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::sim
