#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// The most characters the radio's keyer takes in one message (CI-V 17).
inline constexpr std::size_t morseMessageLength = 30;

/// Whether the radio's keyer sends this character: letters (either case; sent as capitals),
/// digits, `/ ? , . -` and the space.
bool isMorseCharacter(char character);

/// The characters of `text` that the keyer cannot send, each once, in the order they first
/// appear; empty when it sends all of them.
std::string unsendableCharacters(std::string_view text);

/// The text in capitals, cut into messages of at most `morseMessageLength` characters, in order.
/// A cut falls at a space where the message has one, so words stay whole, and takes that space
/// (the sender leaves the word gap between messages). Runs of spaces count as one, and spaces
/// at either end are dropped, so blank text gives no message. A word longer than a message is
/// cut where the message is full. Expects only characters the keyer sends.
std::vector<std::string> morseMessages(std::string_view text);

/// How long the keyer takes to send `message` at `wordsPerMinute` (held to 6...48), by the
/// standard timing: a dot is 1200 / wpm ms, a dash three dots, one dot between the elements of
/// a character, three between characters and seven between words.
std::chrono::milliseconds morseDuration(std::string_view message, std::int64_t wordsPerMinute);

/// The message as the key moves: one entry per dot of time, 1 key down and 0 key up, by the
/// timing of `morseDuration`, without a gap after the last character.
std::vector<std::uint8_t> morseKeying(std::string_view message);

} // namespace orvane
