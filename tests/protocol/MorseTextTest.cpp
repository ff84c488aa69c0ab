// The keyer's text: what it can send, how long text is cut into its messages, and how long a
// message takes.

#include "protocol/MorseText.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The result lists the characters that cannot be sent, each once and in order of first appearance,
// so an empty string means the whole text can go. Small letters count as sendable; tab and newline
// do not count as spaces.
TEST(MorseText, TheKeyerSendsLettersDigitsAFewSignsAndSpaces) {
    EXPECT_EQ(unsendableCharacters("cq CQ de 0123456789 /?,.-"), "");
    EXPECT_EQ(unsendableCharacters("CQ @ #5 @!"), "@#!") << "each once, in order";
    EXPECT_EQ(unsendableCharacters("A\tB\n"), "\t\n");
}

// Words are packed into a message while they fit, and the space at a cut is dropped. In the call
// example the third OE1XYZ would bring 25 characters to 32, so it opens the next message. Only a
// word longer than thirty is split: 36 characters become 30 and 6.
TEST(MorseText, LongTextIsCutAtSpacesIntoMessagesOfAtMostThirty) {
    const struct {
        const char *name;
        const char *text;
        std::vector<std::string> messages;
    } cases[] = {
        {"short, in capitals", "cq test", {"CQ TEST"}},
        {"spaces gathered and trimmed", "  cq   de  ", {"CQ DE"}},
        {"blank", "   ", {}},
        {"exactly thirty", "ABCDEFGHIJ ABCDEFGHIJ ABCDEFGH", {"ABCDEFGHIJ ABCDEFGHIJ ABCDEFGH"}},
        {"a word that would cross the end moves on",
         "CQ CQ CQ DE OE1XYZ OE1XYZ OE1XYZ K",
         {"CQ CQ CQ DE OE1XYZ OE1XYZ", "OE1XYZ K"}},
        {"a cut on the space just past thirty",
         "ABCDEFGHIJ ABCDEFGHIJ ABCDEFGH K",
         {"ABCDEFGHIJ ABCDEFGHIJ ABCDEFGH", "K"}},
        {"one word longer than a message",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "456789"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto messages = morseMessages(c.text);
        EXPECT_EQ(messages, c.messages);
        for (const auto &message : messages)
            EXPECT_LE(message.size(), morseMessageLength);
    }
}

// PARIS is the standard word of fifty dots: at 20 wpm a dot is 60 ms.
TEST(MorseText, DurationFollowsTheStandardTiming) {
    // A dot lasts 1200 ms divided by the speed, so 20 wpm gives 60 ms.
    EXPECT_EQ(morseDuration("PARIS", 20), 43 * 60ms) << "fifty dots less the closing word gap";
    EXPECT_EQ(morseDuration("E", 20), 60ms);
    EXPECT_EQ(morseDuration("T", 12), 300ms) << "a dash is three dots of 100 ms";
    // A gap between words is seven dots, standing between two letters of one dot each.
    EXPECT_EQ(morseDuration("E E", 20), (1 + 7 + 1) * 60ms);
    EXPECT_EQ(morseDuration("E", 100), 25ms) << "held to 48 wpm";
    EXPECT_EQ(morseDuration("E", 0), 200ms) << "held to 6 wpm";
    EXPECT_EQ(morseDuration("", 20), 0ms);
}

// One entry per dot length, 1 for key down and 0 for key up: a dash is three ones, with one zero
// inside a letter, three between letters and seven between words. No gap follows the last sign, so
// "?" takes 8 dots of tone for its six signs... and 5 gaps plus the dashes, 15 in all.
TEST(MorseText, KeyingSpellsTheCodeInDots) {
    using K = std::vector<std::uint8_t>;
    EXPECT_EQ(morseKeying("A"), (K{1, 0, 1, 1, 1}));
    EXPECT_EQ(morseKeying("EE"), (K{1, 0, 0, 0, 1}));
    EXPECT_EQ(morseKeying("E T"), (K{1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(morseKeying("?").size(), 15U) << "..--..";
}

} // namespace
} // namespace orvane
