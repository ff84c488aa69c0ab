/*
 * Checks, splits and times text for a Morse keyer, all from one table of signs. Long text is first
 * cut into messages; a message is then spelled out as key-down and key-up entries, one per dot of
 * time, and its duration is the count of those entries scaled by the speed. The space has no table
 * entry, so each function that meets one handles it apart.
 */
#include "MorseText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvane {

namespace {

struct MorseSign {
    char character;
    std::string_view elements;
};

// The international code for what the keyer sends.
constexpr std::array<MorseSign, 41> signs = {{
    {'A', ".-"},     {'B', "-..."},  {'C', "-.-."},   {'D', "-.."},    {'E', "."},
    {'F', "..-."},   {'G', "--."},   {'H', "...."},   {'I', ".."},     {'J', ".---"},
    {'K', "-.-"},    {'L', ".-.."},  {'M', "--"},     {'N', "-."},     {'O', "---"},
    {'P', ".--."},   {'Q', "--.-"},  {'R', ".-."},    {'S', "..."},    {'T', "-"},
    {'U', "..-"},    {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},   {'Y', "-.--"},
    {'Z', "--.."},   {'0', "-----"}, {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},  {'5', "....."}, {'6', "-...."},  {'7', "--..."},  {'8', "---.."},
    {'9', "----."},  {'/', "-..-."}, {'?', "..--.."}, {',', "--..--"}, {'.', ".-.-.-"},
    {'-', "-....-"},
}};

// toupper is undefined for negative values other than EOF, which a plain char above 127 can be,
// hence the cast to unsigned char first.
char capital(char character) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
}

// Gives a pointer into the constant table, so it stays valid for the whole run; null for a space
// as for an unknown character.
const MorseSign *sign(char character) {
    const char wanted = capital(character);
    const auto found = std::find_if(signs.begin(), signs.end(),
                                    [wanted](const MorseSign &s) { return s.character == wanted; });
    return found == signs.end() ? nullptr : &*found;
}

} // namespace

bool isMorseCharacter(char character) {
    return character == ' ' || sign(character) != nullptr;
}

std::string unsendableCharacters(std::string_view text) {
    std::string found;
    for (const char character : text) {
        // The result doubles as the record of what was seen: "#a#" gives "#". The comparison is by
        // byte, so a multi-byte UTF-8 character is reported as its separate bytes.
        if (!isMorseCharacter(character) && found.find(character) == std::string::npos)
            found.push_back(character);
    }
    return found;
}

std::vector<std::string> morseMessages(std::string_view text) {
    // Capitals, one space between words, none at the ends.
    std::string words;
    for (const char character : text) {
        if (character == ' ') {
            // Looking at the last character kept drops both leading and repeated spaces; at most
            // one trailing space is left for the step after the loop.
            if (!words.empty() && words.back() != ' ')
                words.push_back(' ');
        } else {
            words.push_back(capital(character));
        }
    }
    if (!words.empty() && words.back() == ' ')
        words.pop_back();

    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t length = std::min(morseMessageLength, words.size() - start);
        std::size_t next = start + length;
        if (next < words.size()) {
            // The last space that ends a full message, which may be the one just after it.
            const auto space = words.rfind(' ', next);
            // With a 30-letter word and a space at index 30, the message keeps all 30 letters and
            // the next starts at 31. In a longer word the search may find nothing or a space
            // before start, which would make the length wrap around, so the full-length cut
            // stands.
            if (space != std::string::npos && space > start) {
                length = space - start;
                next = space + 1;
            }
        }
        messages.push_back(words.substr(start, length));
        start = next;
    }
    return messages;
}

std::vector<std::uint8_t> morseKeying(std::string_view message) {
    std::vector<std::uint8_t> keying;
    const auto pause = [&keying](int dots) { keying.insert(keying.end(), dots, 0); };
    bool afterCharacter = false;
    for (const char character : message) {
        if (character == ' ') {
            // A word gap of seven takes the place of the character gap of three.
            if (afterCharacter)
                pause(7);
            // Clearing the flag keeps the next character from adding its own three dots to the
            // seven, and makes a second or leading space add nothing.
            afterCharacter = false;
            continue;
        }
        const auto *found = sign(character);
        if (found == nullptr)
            continue;
        // The gap goes in before a character, not after it, so the last one leaves none behind. A
        // character without a sign is skipped above with the flag untouched, so its neighbours
        // stay one gap apart.
        if (afterCharacter)
            pause(3);
        for (std::size_t i = 0; i < found->elements.size(); ++i) {
            if (i > 0)
                pause(1);
            keying.insert(keying.end(), found->elements[i] == '-' ? 3 : 1, 1);
        }
        afterCharacter = true;
    }
    return keying;
}

std::chrono::milliseconds morseDuration(std::string_view message, std::int64_t wordsPerMinute) {
    // The lower bound also keeps the division below from meeting zero.
    const auto wpm = std::clamp<std::int64_t>(wordsPerMinute, 6, 48);
    const auto dots = static_cast<std::int64_t>(morseKeying(message).size());
    // "E T" is 1 + 7 + 3 = 11 dots, so 660 ms at 20 words a minute. Dividing last rounds down once
    // for the message, not once per dot.
    return std::chrono::milliseconds(dots * 1200 / wpm);
}

} // namespace orvane
