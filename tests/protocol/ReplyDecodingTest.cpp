/*
 * Runs decodeReply over tables of fixed replies and checks both halves of its result, the state
 * updates and the damaged flag. The first table goes in as raw wire bytes, through CIVParser and
 * then the decoder. The later ones build the frame straight from a command and a payload, so only
 * the decoder is under test. Both halves are checked because an empty list of updates has two
 * meanings: the reply was broken, or it holds nothing the state keeps. No case depends on another,
 * so rows can be added or moved freely.
 */
#include "protocol/ReplyDecoding.h"
#include "protocol/BCD.h"
#include "protocol/CIVParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using F = RadioStateField;

// Rows are filled by position, so the order of these fields is part of the table's format.
struct DecodingCase {
    const char *name;
    // The FE FE preamble, the receiving and the sending address, the command, its payload and the
    // closing FD.
    Bytes wire;
    // Compared in order as well as in content: a mode reply must list the mode code before the
    // filter.
    std::vector<StateUpdate> updates;
    // Rows that leave this out expect an undamaged frame, so with an empty list they mean a reply
    // that is well-formed but gives the state nothing, such as the FB acknowledgement.
    bool damaged = false;
};

// Cases are whole frames as they arrive, so the table also shows the parser and decoder agree.
// The radio is an IC-705, which offers every mode.
TEST(ReplyDecoding, FramesToStateUpdates) {
    // Number formats differ by command. A frequency comes lowest digit pair first: 00 40 07 14 00
    // reads backwards as 00 14 07 40 00, which is 14,074,000 Hz. Levels and meters come highest
    // pair first, so 01 28 is 128. Single bytes are BCD for some settings and plain for others:
    // attenuator 20 hex is 20, while AGC 12 hex is 18.
    const DecodingCase cases[] = {
        {"frequency reply",
         {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
         {{F::frequency, 14'074'000}}},
        {"transceive frequency",
         {0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x50, 0x07, 0x14, 0x00, 0xFD},
         {{F::frequency, 14'075'000}}},
        {"frequency with no payload", {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0xFD}, {}, true},
        {"mode and filter",
         {0xFE, 0xFE, 0xE0, 0x94, 0x04, 0x01, 0x02, 0xFD},
         {{F::modeCode, 0x01}, {F::filter, 2}}},
        {"mode without filter", {0xFE, 0xFE, 0xE0, 0x94, 0x04, 0x01, 0xFD}, {}, true},
        {"transceive mode",
         {0xFE, 0xFE, 0x00, 0x94, 0x01, 0x17, 0x01, 0xFD},
         {{F::modeCode, 0x17}, {F::filter, 1}}},
        {"power level",
         {0xFE, 0xFE, 0xE0, 0x94, 0x14, 0x0A, 0x01, 0x28, 0xFD},
         {{F::powerLevel, 128}}},
        {"power level too short", {0xFE, 0xFE, 0xE0, 0x94, 0x14, 0x0A, 0x01, 0xFD}, {}, true},
        {"AF level", {0xFE, 0xFE, 0xE0, 0x94, 0x14, 0x01, 0x02, 0x55, 0xFD}, {{F::afGain, 255}}},
        {"RF gain", {0xFE, 0xFE, 0xE0, 0x94, 0x14, 0x02, 0x00, 0x00, 0xFD}, {{F::rfGain, 0}}},
        {"unknown level", {0xFE, 0xFE, 0xE0, 0x94, 0x14, 0x15, 0x01, 0x28, 0xFD}, {}},
        {"S-meter", {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x02, 0x01, 0x20, 0xFD}, {{F::sMeter, 120}}},
        {"power meter",
         {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x11, 0x01, 0x78, 0xFD},
         {{F::powerMeter, 178}}},
        {"SWR meter", {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x12, 0x00, 0x30, 0xFD}, {{F::swrMeter, 30}}},
        {"ALC meter", {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x13, 0x00, 0x05, 0xFD}, {{F::alcMeter, 5}}},
        {"unknown meter", {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x15, 0x00, 0x05, 0xFD}, {}},
        {"transmitting",
         {0xFE, 0xFE, 0xE0, 0x94, 0x1C, 0x00, 0x01, 0xFD},
         {{F::isTransmitting, 1}}},
        {"receiving", {0xFE, 0xFE, 0xE0, 0x94, 0x1C, 0x00, 0x00, 0xFD}, {{F::isTransmitting, 0}}},
        {"other 1C sub-command", {0xFE, 0xFE, 0xE0, 0x94, 0x1C, 0x02, 0x01, 0xFD}, {}},
        {"split off", {0xFE, 0xFE, 0xE0, 0x94, 0x0F, 0x00, 0xFD}, {{F::split, 0}}},
        {"split on", {0xFE, 0xFE, 0xE0, 0x94, 0x0F, 0x01, 0xFD}, {{F::split, 1}}},
        {"split code 2 is off", {0xFE, 0xFE, 0xE0, 0x94, 0x0F, 0x02, 0xFD}, {{F::split, 0}}},
        {"attenuator BCD", {0xFE, 0xFE, 0xE0, 0x94, 0x11, 0x20, 0xFD}, {{F::attenuator, 20}}},
        {"preamp plain", {0xFE, 0xFE, 0xE0, 0x94, 0x16, 0x02, 0x02, 0xFD}, {{F::preamp, 2}}},
        {"AGC plain, not BCD", {0xFE, 0xFE, 0xE0, 0x94, 0x16, 0x12, 0x12, 0xFD}, {{F::agc, 18}}},
        {"preamp too short", {0xFE, 0xFE, 0xE0, 0x94, 0x16, 0x02, 0xFD}, {}, true},
        {"filter width BCD",
         {0xFE, 0xFE, 0xE0, 0x94, 0x1A, 0x03, 0x31, 0xFD},
         {{F::filterWidthIndex, 31}}},
        {"data mode plain", {0xFE, 0xFE, 0xE0, 0x94, 0x1A, 0x06, 0x01, 0xFD}, {{F::dataMode, 1}}},
        {"other 1A sub-command", {0xFE, 0xFE, 0xE0, 0x94, 0x1A, 0x05, 0x01, 0xFD}, {}},
        {"acknowledgement", {0xFE, 0xFE, 0xE0, 0x94, 0xFB, 0xFD}, {}},
        {"scope data", {0xFE, 0xFE, 0xE0, 0x94, 0x27, 0x00, 0x00, 0x01, 0x11, 0xFD}, {}},
    };
    for (const auto &c : cases) {
        // A new parser for each case, so that no bytes left over from an earlier one can join this
        // frame.
        CIVParser parser;
        const auto frames = parser.parse(c.wire);
        // Must stop the test on failure, since front() on an empty vector is undefined; the
        // remaining cases then do not run.
        ASSERT_EQ(frames.size(), 1u) << c.name;
        const auto updates = decodeReply(frames.front(), RadioModel::ic705);
        // Copied into a vector so that it can be compared with the expected list in one step.
        EXPECT_EQ(std::vector<StateUpdate>(updates.begin(), updates.end()), c.updates) << c.name;
        EXPECT_EQ(updates.isDamaged(), c.damaged) << c.name;
    }
}

// Has no field for the expected result because the rows share one: damaged, with no updates. The
// model is part of the row since coverage, modes, attenuator steps and data modes depend on it.
struct DamagedCase {
    const char *name;
    RadioModel model;
    std::uint8_t command;
    // Only what follows the command byte. As no parser is involved, it can hold bytes such as FE
    // that would normally begin a frame.
    Bytes payload;
};

// What a line that loses or changes a byte makes of the radio's answers: none may reach the
// state, and each is told apart from a frame that is simply not about the state.
TEST(ReplyDecoding, DamagedRepliesGiveNothingAndSaySo) {
    const auto ic7300 = RadioModel::ic7300;
    const auto ic705 = RadioModel::ic705;
    const auto ic7760 = RadioModel::ic7760;
    // Each row aims at one rule and keeps the rest plausible. The frequency 99 99 02 00 00 is
    // 29,999 Hz, one below the lowest limit; 01 00 80 74 00 is 74,800,001 Hz, one above the
    // IC-7300's. In the run-together row the first five bytes alone would be a good 14,200,000 Hz,
    // so the length has to be checked before the digits are believed. A transmit state of 02 is
    // damaged, whereas the table above takes split code 02 as off.
    const DamagedCase cases[] = {
        {"frequency short a byte", ic7300, 0x03, {0x00, 0x00, 0x20, 0x14}},
        {"frequency a byte long", ic7300, 0x03, {0x00, 0x00, 0x20, 0x14, 0x00, 0x00}},
        {"two frequency replies run together",
         ic7300,
         0x03,
         {0x00, 0x00, 0x20, 0x14, 0x00, 0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00}},
        {"frequency with a high nibble above 9", ic7300, 0x03, {0x00, 0x00, 0xA0, 0x14, 0x00}},
        {"frequency with a low nibble above 9", ic7300, 0x03, {0x0B, 0x00, 0x20, 0x14, 0x00}},
        {"transceive frequency with a bad nibble", ic7300, 0x00, {0x00, 0x00, 0x20, 0x1F, 0x00}},
        {"frequency below every model", ic705, 0x03, {0x99, 0x99, 0x02, 0x00, 0x00}},
        {"IC-7300 above 74.8 MHz", ic7300, 0x03, {0x01, 0x00, 0x80, 0x74, 0x00}},
        {"IC-7760 above 60 MHz", ic7760, 0x03, {0x00, 0x00, 0x00, 0x70, 0x00}},
        {"IC-705 between 2 m and 70 cm", ic705, 0x03, {0x00, 0x00, 0x00, 0x00, 0x03}},
        {"IC-705 above 470 MHz", ic705, 0x03, {0x01, 0x00, 0x00, 0x70, 0x04}},
        {"ten digits far above the IC-7300", ic7300, 0x03, {0x21, 0x21, 0x20, 0x25, 0x21}},
        {"mode code no radio has", ic7300, 0x04, {0x09, 0x01}},
        {"WFM on a radio without it", ic7300, 0x04, {0x06, 0x01}},
        {"DV on a radio without it", ic7760, 0x01, {0x17, 0x01}},
        {"filter 0", ic7300, 0x04, {0x01, 0x00}},
        {"filter 4", ic7300, 0x04, {0x01, 0x04}},
        {"mode a byte long", ic7300, 0x04, {0x01, 0x02, 0x02}},
        {"mode with no payload", ic7300, 0x01, {}},
        {"level short a digit pair", ic7300, 0x14, {0x0A, 0x28}},
        {"level a byte long", ic7300, 0x14, {0x0A, 0x01, 0x28, 0x00}},
        {"level with a bad nibble", ic7300, 0x14, {0x01, 0x01, 0x2C}},
        {"level above 255", ic7300, 0x14, {0x02, 0x02, 0x56}},
        {"meter above 255", ic7300, 0x15, {0x02, 0x09, 0x99}},
        {"meter of nibbles above 9", ic7300, 0x15, {0x02, 0xFF, 0xFF}},
        {"level without its sub-command", ic7300, 0x14, {}},
        {"transmit state neither on nor off", ic7300, 0x1C, {0x00, 0x02}},
        {"transmit state short", ic7300, 0x1C, {0x00}},
        {"split a byte long", ic7300, 0x0F, {0x00, 0x00}},
        {"attenuator with a bad nibble", ic7300, 0x11, {0x2A}},
        {"attenuator step the model lacks", ic7300, 0x11, {0x06}},
        {"preamp 3", ic7300, 0x16, {0x02, 0x03}},
        {"filter width index above 49", ic7300, 0x1A, {0x03, 0x50}},
        {"filter width index with a bad nibble", ic7300, 0x1A, {0x03, 0x3A}},
        {"data mode D2 on a radio with one", ic7300, 0x1A, {0x06, 0x02, 0x01}},
        {"data mode a byte long", ic7760, 0x1A, {0x06, 0x01, 0x01, 0x01}},
    };
    for (const auto &c : cases) {
        // The model argument decides what is valid; the sender address stays 94 whichever model a
        // row names.
        const auto updates = decodeReply({0xE0, 0x94, c.command, c.payload}, c.model);
        EXPECT_TRUE(updates.isDamaged()) << c.name;
        // Guards against partial results: a good mode code next to filter 4 must not be passed on
        // by itself.
        EXPECT_TRUE(updates.empty()) << c.name;
    }
}

// Both ends of each model's coverage are the radio's; one hertz beyond is not.
TEST(ReplyDecoding, FrequencyRepliesAreTakenUpToTheEdgesOfTheModelsCoverage) {
    // Rows come in pairs one hertz apart. The IC-705 needs four pairs' worth of care at its upper
    // edges, because its coverage has a gap from 200,000,000 to 399,999,999 Hz.
    const struct {
        RadioModel model;
        std::int64_t frequency;
        bool taken;
    } cases[] = {
        {RadioModel::ic7300, 30'000, true},        {RadioModel::ic7300, 29'999, false},
        {RadioModel::ic7300, 74'800'000, true},    {RadioModel::ic7300, 74'800'001, false},
        {RadioModel::ic7300mk2, 74'800'000, true}, {RadioModel::ic7300mk2, 74'800'001, false},
        {RadioModel::ic7760, 60'000'000, true},    {RadioModel::ic7760, 60'000'001, false},
        {RadioModel::ic705, 199'999'999, true},    {RadioModel::ic705, 200'000'000, false},
        {RadioModel::ic705, 399'999'999, false},   {RadioModel::ic705, 400'000'000, true},
        {RadioModel::ic705, 470'000'000, true},    {RadioModel::ic705, 470'000'001, false},
    };
    for (const auto &c : cases) {
        // Five bytes hold the ten digits of a frequency reply, so a rejected row fails for its
        // value and not for its length.
        const auto updates =
            decodeReply({0xE0, 0x94, 0x03, bcdLittleEndian(c.frequency, 5)}, c.model);
        // A frequency outside the coverage has to be reported as damaged, not passed over as a
        // reply without state.
        EXPECT_EQ(updates.isDamaged(), !c.taken) << rawValue(c.model) << " " << c.frequency;
        if (c.taken) {
            // Checked before indexing, as updates[0] needs an element to exist.
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0], (StateUpdate{F::frequency, c.frequency}));
        }
    }
}

} // namespace
} // namespace orvane
