// The front panel's levels and switches on the wire, written out from the radio's command table:
// what a set and a read send, what the radio's answer fills, what answer no radio of the model
// gives, and the words a minute and hertz behind the CW levels.

#include "protocol/CIVCommands.h"
#include "protocol/FrontPanelText.h"
#include "protocol/RadioFunction.h"
#include "protocol/RadioLevel.h"
#include "protocol/ReplyDecoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using F = RadioStateField;

// Builds the complete frame, so a test compares the preamble, both addresses, the payload and the
// closing 0xFD at once. The radio's address 0x94 comes out as the third byte, ahead of the
// controller's 0xE0.
Bytes wire(const CIVCommand &command) {
    return command.frame(0x94);
}

// Decodes an answer sent from the radio (0x94) to the controller (0xE0) and copies its updates
// into a vector that can be compared whole. The damage flag does not survive the copy, so a test
// about damage has to call decodeReply itself and ask isDamaged().
std::vector<StateUpdate> decoded(const Bytes &payload, std::uint8_t command, RadioModel model) {
    const auto updates = decodeReply({0xE0, 0x94, command, payload}, model);
    return {updates.begin(), updates.end()};
}

// Takes every level in the table through the same four steps: set, read, a good answer and one
// just out of range. The sub-command and field are written out here rather than looked up, so a
// wrong entry in the code's own table cannot agree with itself.
TEST(FrontPanelLevels, EachSetsReadsAndFillsItsOwnField) {
    const struct {
        const char *name;
        RadioLevel level;
        std::uint8_t sub;
        F field;
    } cases[] = {
        {"squelch", RadioLevel::squelch, 0x03, F::squelch},
        {"noise reduction level", RadioLevel::noiseReductionLevel, 0x06, F::noiseReductionLevel},
        {"noise blanker level", RadioLevel::noiseBlankerLevel, 0x12, F::noiseBlankerLevel},
        {"manual notch position", RadioLevel::notchPosition, 0x0D, F::notchPosition},
        {"twin PBT inside", RadioLevel::pbtInner, 0x07, F::pbtInner},
        {"twin PBT outside", RadioLevel::pbtOuter, 0x08, F::pbtOuter},
        {"microphone gain", RadioLevel::micGain, 0x0B, F::micGain},
        {"compressor level", RadioLevel::compressorLevel, 0x0E, F::compressorLevel},
        {"key speed", RadioLevel::keySpeed, 0x0C, F::keySpeed},
        {"CW pitch", RadioLevel::cwPitch, 0x09, F::cwPitch},
        {"break-in delay", RadioLevel::breakInDelay, 0x0F, F::breakInDelay},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A level travels as four decimal digits packed two to a byte: 128 is 0128, hence 0x01
        // 0x28 and not the single byte 0x80.
        EXPECT_EQ(wire(civ::setLevel(c.level, 128)),
                  (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x14, c.sub, 0x01, 0x28, 0xFD}));
        // The read is the same command and sub-command with no value after them.
        EXPECT_EQ(wire(civ::readLevel(c.level)),
                  (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x14, c.sub, 0xFD}));
        EXPECT_EQ(decoded({c.sub, 0x02, 0x55}, 0x14, RadioModel::ic7300),
                  (std::vector<StateUpdate>{{c.field, 255}}));
        // 0x02 0x56 is well-formed packed decimal for 256, so it is the range and not the digits
        // that makes this answer damaged.
        EXPECT_TRUE(
            decodeReply({0xE0, 0x94, 0x14, {c.sub, 0x02, 0x56}}, RadioModel::ic7300).isDamaged())
            << "no level is above 255";
    }
}

// Each row carries its own command byte because the tuner lives under 0x1C and the other switches
// under 0x16. Unlike a level, a switch's value is one plain byte.
TEST(FrontPanelFunctions, EachSetsReadsAndFillsItsOwnFieldUpToItsHighestChoice) {
    const struct {
        const char *name;
        RadioFunction function;
        std::uint8_t command;
        std::uint8_t sub;
        F field;
        // The last valid choice: 1 for an on/off switch, 2 where there are three states. Both the
        // clamping checks and the range of good answers below are derived from it.
        std::uint8_t highest;
    } cases[] = {
        {"noise blanker", RadioFunction::noiseBlanker, 0x16, 0x22, F::noiseBlanker, 1},
        {"noise reduction", RadioFunction::noiseReduction, 0x16, 0x40, F::noiseReduction, 1},
        {"auto notch", RadioFunction::autoNotch, 0x16, 0x41, F::autoNotch, 1},
        {"manual notch", RadioFunction::manualNotch, 0x16, 0x48, F::manualNotch, 1},
        {"compressor", RadioFunction::compressor, 0x16, 0x44, F::compressor, 1},
        {"VOX", RadioFunction::vox, 0x16, 0x46, F::vox, 1},
        {"break-in off, semi, full", RadioFunction::breakIn, 0x16, 0x47, F::breakIn, 2},
        {"tuner off, on, tuning", RadioFunction::tuner, 0x1C, 0x01, F::tuner, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup from the wire back to the function needs both bytes, since a sub-command
        // means something only under its command.
        EXPECT_EQ(functionOfCode(c.command, c.sub), c.function);
        EXPECT_EQ(wire(civ::readFunction(c.function)),
                  (Bytes{0xFE, 0xFE, 0x94, 0xE0, c.command, c.sub, 0xFD}));
        EXPECT_EQ(wire(civ::setFunction(c.function, 1)),
                  (Bytes{0xFE, 0xFE, 0x94, 0xE0, c.command, c.sub, 0x01, 0xFD}));
        // A set clamps where a decoded answer does not: 9 is sent as 1 or 2, and -1 just below as
        // 0, while an answer past the highest choice is rejected as damage.
        EXPECT_EQ(civ::setFunction(c.function, 9).payload, (Bytes{c.sub, c.highest}))
            << "held to the highest choice";
        EXPECT_EQ(civ::setFunction(c.function, -1).payload, (Bytes{c.sub, 0x00}));
        for (std::uint8_t value = 0; value <= c.highest; ++value)
            EXPECT_EQ(decoded({c.sub, value}, c.command, RadioModel::ic7300),
                      (std::vector<StateUpdate>{{c.field, value}}));
        // The sum is an int, and a braced list of bytes refuses a narrowing that is not constant,
        // so the cast is needed.
        const Bytes beyond = {c.sub, static_cast<std::uint8_t>(c.highest + 1)};
        const Bytes shortOne = {c.sub};
        EXPECT_TRUE(decodeReply({0xE0, 0x94, c.command, beyond}, RadioModel::ic7300).isDamaged());
        // An answer that stops after the sub-command has no value to fill a field with, so it
        // counts as damage and not as zero.
        EXPECT_TRUE(decodeReply({0xE0, 0x94, c.command, shortOne}, RadioModel::ic7300).isDamaged());
    }
}

// The IC-705 has no tuner and refuses the command, so an answer that says otherwise is damage.
TEST(FrontPanelFunctions, OnlyAModelWithATunerAnswersForIt) {
    // Running over allRadioModels means a newly added model is checked too, and is expected to
    // have a tuner unless the condition below is extended.
    for (const auto model : allRadioModels) {
        SCOPED_TRACE(std::string(rawValue(model)));
        const bool tuner = model != RadioModel::ic705;
        EXPECT_EQ(hasInternalTuner(model), tuner);
        // The same answer, tuner on, goes to every model; only the model passed to the decoder
        // decides whether it yields one update or is damaged with none.
        const auto updates = decodeReply({0xE0, 0x94, 0x1C, {0x01, 0x01}}, model);
        EXPECT_EQ(updates.isDamaged(), !tuner);
        EXPECT_EQ(updates.size(), tuner ? 1U : 0U);
    }
}

// Two answers under command 0x15 with different shapes: sub-command 0x01 carries one byte that
// must be 0 or 1, while 0x14 carries a two-byte packed decimal, so 0x01 0x20 reads as 120. A
// payload of the wrong length is damage in either case.
TEST(FrontPanelMeters, SquelchStateIsOneByteAndCompressionALevel) {
    const struct {
        const char *name;
        Bytes payload;
        std::vector<StateUpdate> updates;
        bool damaged;
    } cases[] = {
        {"squelch closed", {0x01, 0x00}, {{F::squelchOpen, 0}}, false},
        {"squelch open", {0x01, 0x01}, {{F::squelchOpen, 1}}, false},
        {"squelch neither", {0x01, 0x02}, {}, true},
        {"squelch as a level", {0x01, 0x00, 0x01}, {}, true},
        {"compression", {0x14, 0x01, 0x20}, {{F::compressionMeter, 120}}, false},
        {"compression short", {0x14, 0x01}, {}, true},
    };
    for (const auto &c : cases) {
        const auto updates = decodeReply({0xE0, 0x94, 0x15, c.payload}, RadioModel::ic7300);
        // Updates and damage are checked separately, since a damaged answer must also leave no
        // update behind.
        EXPECT_EQ(std::vector<StateUpdate>(updates.begin(), updates.end()), c.updates) << c.name;
        EXPECT_EQ(updates.isDamaged(), c.damaged) << c.name;
    }
    EXPECT_EQ(wire(civ::readSquelchStatus()), (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x15, 0x01, 0xFD}));
    EXPECT_EQ(wire(civ::readMeter(RadioMeter::compression)),
              (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x15, 0x14, 0xFD}));
}

// The text follows command 0x17 directly, with no sub-command between them. Stopping uses the same
// command with the single byte 0xFF in place of text.
TEST(FrontPanelKeyer, TextGoesAsItsBytesAndStopIsFF) {
    EXPECT_EQ(wire(civ::sendMorse("CQ DE")),
              (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x17, 'C', 'Q', ' ', 'D', 'E', 0xFD}));
    EXPECT_EQ(wire(civ::stopMorse()), (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x17, 0xFF, 0xFD}));
    // The keyer's messages replace nothing queued before them: each is a frame of its own.
    EXPECT_EQ(civ::sendMorse("A").key(), (CommandKey{0x17, std::nullopt}));
}

// The radio's CW scales: 0 is 6 wpm and 255 is 48; 0 is 300 Hz and 255 is 900 Hz.
TEST(FrontPanelLevels, KeySpeedAndPitchFollowTheRadiosScales) {
    // Both scales are linear over 255 steps and rounded: level 128 gives 6 + 128 * 42 / 255 =
    // 27.08, so 27 wpm, and 300 + 128 * 600 / 255 = 601.2, so 601 Hz. Levels of -4 and 300 are
    // held to the ends.
    const struct {
        std::int64_t level;
        std::int64_t wpm;
        std::int64_t hertz;
    } cases[] = {{0, 6, 300}, {255, 48, 900}, {128, 27, 601}, {-4, 6, 300}, {300, 48, 900}};
    for (const auto &c : cases) {
        EXPECT_EQ(keySpeedWpm(c.level), c.wpm) << c.level;
        EXPECT_EQ(cwPitchHz(c.level), c.hertz) << c.level;
    }
    EXPECT_EQ(keySpeedLevel(6), 0);
    EXPECT_EQ(keySpeedLevel(48), 255);
    EXPECT_EQ(keySpeedLevel(100), 255);
    // 600 Hz lies at 300 * 255 / 600 = 127.5, which rounds up to 128; reading 128 back gives 601
    // Hz, so pitch does not survive the round trip exactly as speed does.
    EXPECT_EQ(cwPitchLevel(600), 128);
    EXPECT_EQ(cwPitchLevel(200), 0);
    // One wpm spans about six levels (255 / 42), so rounding to the nearest level shifts the speed
    // by less than a tenth of a wpm and the way back rounds to the same number.
    for (std::int64_t wpm = 6; wpm <= 48; ++wpm)
        EXPECT_EQ(keySpeedWpm(keySpeedLevel(wpm)), wpm) << "every speed the radio has survives";
}

// Unknown values and values outside a switch's choices both show as a dash. The signs in the PBT
// texts are a plain plus and the typographic minus U+2212, so a hyphen in the formatter would fail
// here.
TEST(FrontPanelText, EachValueAsTheWindowShowsIt) {
    RadioState usb24; // USB with the 2.4 kHz filter: PBT moves an edge up to 1.2 kHz
    usb24.modeCode = 0x01;
    // Index 28 gives 600 + (28 - 10) * 100 = 2400 Hz. Half of that, 1200 Hz, is spread over 128
    // steps from the centre: 192 is 64 steps up, or 600 Hz, and 100 is 28 steps down, or 262.5 Hz,
    // shown as 262.
    usb24.filterWidthIndex = 28;
    RadioState fm;
    // FM has no adjustable width, so a knob position has nothing to be a share of and the text is
    // a dash.
    fm.modeCode = 0x05;
    const char *dash = "\u2014";
    const struct {
        const char *name;
        std::string text;
        const char *expected;
    } cases[] = {
        {"key speed slowest", keySpeedText(0), "6 wpm"},
        {"key speed 20", keySpeedText(85), "20 wpm"},
        {"key speed unknown", keySpeedText(std::nullopt), dash},
        {"pitch highest", cwPitchText(255), "900 Hz"},
        {"pitch middle", cwPitchText(128), "601 Hz"},
        {"break-in off", breakInText(0), "Off"},
        {"break-in semi", breakInText(1), "Semi"},
        {"break-in full", breakInText(2), "Full"},
        {"break-in of no choice", breakInText(3), dash},
        {"tuner tuning", tunerText(2), "Tuning"},
        {"tuner unknown", tunerText(std::nullopt), dash},
        {"switch on", onOffText(1), "On"},
        {"switch of no choice", onOffText(-1), dash},
        {"PBT centre", pbtText(usb24, 128), "0 Hz"},
        {"PBT up a quarter", pbtText(usb24, 192), "+600 Hz"},
        {"PBT down a little", pbtText(usb24, 100), "\u2212262 Hz"},
        {"PBT lowest", pbtText(usb24, 0), "\u22121.2 kHz"},
        {"PBT in FM", pbtText(fm, 192), dash},
        {"PBT unknown", pbtText(usb24, std::nullopt), dash},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

} // namespace
} // namespace orvane
