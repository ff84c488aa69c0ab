/*
 * Turns configuration text into a `ServerConfig` plus a list of problems, and edits the user lines
 * of such a text. Parsing cuts the text into lines, splits each at its first equals sign and hands
 * the trimmed value to the branch for its key; a bad value adds a problem and leaves the field as
 * it was. `userLine` writes the form that the parser's user branch reads, and `withUser` puts that
 * line into an existing text while carrying the other lines over.
 */
#include "ServerConfig.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace orvane::server {

namespace {

std::string_view trimmed(std::string_view text) {
    // The carriage return is here for files with CRLF line ends, as lines are cut at the newline
    // alone.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The words are views into `text`, so they are good only as long as its characters live. Runs of
// blanks count as one separator, and no empty word comes out.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto begin = text.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        auto end = text.find_first_of(" \t", begin);
        if (end == std::string_view::npos)
            end = text.size();
        found.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return found;
}

std::optional<long> number(std::string_view text, long lowest, long highest) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: `80x` stops early and is refused, as are an empty text,
    // a leading plus sign and a value too large for a long.
    if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        return std::nullopt;
    return value;
}

bool isPrintableAscii(std::string_view text) {
    // Bytes from 128 up fail whether char is signed or not: they are either below 0 or above 126.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

/// The user name of a `user = NAME ...` line, if it is one.
std::optional<std::string_view> userNameOf(std::string_view line) {
    const auto equals = line.find('=');
    // A commented-out line such as `# user = anna` has the key `# user` and so does not count.
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "user")
        return std::nullopt;
    const auto parts = words(line.substr(equals + 1));
    if (parts.empty())
        return std::nullopt;
    return parts[0];
}

} // namespace

// The pointer goes into `users`, so adding a user may leave it dangling. Null when there is no
// such name; the comparison is case-sensitive.
const ServerUser *ServerConfig::user(std::string_view name) const {
    const auto found = std::find_if(users.begin(), users.end(),
                                    [&](const ServerUser &user) { return user.name == name; });
    return found != users.end() ? &*found : nullptr;
}

bool isValidUserName(std::string_view name) {
    return !name.empty() && name.size() <= 16 && isPrintableAscii(name) &&
           name.find(' ') == std::string_view::npos;
}

// Spaces are allowed here, unlike in a user name, because the password itself is not written to
// the config line.
bool isValidPassword(std::string_view password) {
    return !password.empty() && password.size() <= 16 && isPrintableAscii(password);
}

ParsedConfig parseServerConfig(std::string_view text) {
    ParsedConfig parsed;
    ServerConfig &config = parsed.config;
    int lineNumber = 0;
    std::size_t at = 0;
    // Runs once more when `at` equals the size, which gives an empty last line that is skipped. An
    // empty text therefore yields the defaults and no problems.
    while (at <= text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const auto line = trimmed(text.substr(at, end - at));
        // Past the last line this is the size plus one, which ends the loop.
        at = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const auto problem = [&](std::string message) {
            parsed.problems.push_back({lineNumber, std::move(message)});
        };
        // Only the first equals sign separates, so a value may contain more of them, such as the
        // padding of a base64 hash.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem("expected key = value");
            continue;
        }
        const std::string key(trimmed(line.substr(0, equals)));
        const auto value = trimmed(line.substr(equals + 1));
        // Stores through the reference only when the number is in range; otherwise the port keeps
        // its default or the value from an earlier line.
        const auto port = [&](std::uint16_t &into) {
            if (const auto n = number(value, 1, 65535))
                into = static_cast<std::uint16_t>(*n);
            else
                problem(key + ": a port from 1 to 65535");
        };
        if (key == "listen") {
            if (value.empty())
                problem("listen: an address");
            else
                config.listenAddress = std::string(value);
        } else if (key == "control-port") {
            port(config.controlPort);
        } else if (key == "civ-port") {
            port(config.civPort);
        } else if (key == "audio-port") {
            port(config.audioPort);
        } else if (key == "serial-port") {
            if (value.empty())
                problem("serial-port: the radio's serial device");
            else
                config.serialPort = std::string(value);
        } else if (key == "baud-rate") {
            if (const auto n = number(value, 1200, 4000000))
                config.baudRate = static_cast<int>(*n);
            else
                problem("baud-rate: bits per second, such as 115200");
        } else if (key == "radio-name") {
            if (value.empty() || value.size() > 32 || !isPrintableAscii(value))
                problem("radio-name: 1 to 32 printable ASCII characters");
            else
                config.radioName = std::string(value);
        } else if (key == "audio-input" || key == "audio-output") {
            if (value.empty())
                problem(key + ": a PulseAudio device name");
            else
                (key == "audio-input" ? config.audioInput : config.audioOutput) =
                    std::string(value);
        } else if (key == "clients") {
            if (const auto n = number(value, 1, 8))
                config.clients = static_cast<int>(*n);
            else
                problem("clients: from 1 to 8 (one in control, the others listening)");
        } else if (key == "hold") {
            if (const auto n = number(value, 1, 3600))
                config.holdSeconds = static_cast<int>(*n);
            else
                problem("hold: seconds from 1 to 3600");
        } else if (key == "user") {
            const auto parts = words(value);
            // A third word is accepted only if it is `transmit`, so further down three words are
            // enough to mean that the user may transmit.
            const bool flagOk = parts.size() == 2 || (parts.size() == 3 && parts[2] == "transmit");
            if (!flagOk) {
                problem("user: NAME HASH, optionally followed by transmit");
            } else if (!isValidUserName(parts[0])) {
                problem("user: a name of 1 to 16 printable ASCII characters without spaces");
            } else if (config.user(parts[0]) != nullptr) {
                problem("user: " + std::string(parts[0]) + " is given twice");
            } else {
                config.users.push_back(
                    {std::string(parts[0]), std::string(parts[1]), parts.size() == 3});
            }
        } else {
            problem("unknown key " + key);
        }
    }
    return parsed;
}

std::string userLine(const ServerUser &user) {
    return "user = " + user.name + " " + user.passwordHash + (user.mayTransmit ? " transmit" : "");
}

// Works on the raw text instead of a parsed configuration, so comments, blank lines, order and
// lines with problems survive the edit.
std::string withUser(std::string_view text, const ServerUser &user) {
    std::string result;
    bool replaced = false;
    std::size_t at = 0;
    // Stops at the size, unlike the parser's loop: a text that ends in a newline must not gain an
    // empty line with each edit.
    while (at < text.size()) {
        auto end = text.find('\n', at);
        const bool hasNewline = end != std::string_view::npos;
        if (!hasNewline)
            end = text.size();
        const auto line = text.substr(at, end - at);
        at = end + 1;
        // Only the first line with the name is replaced. A line that is no user line gives an
        // empty optional, which equals no name.
        if (!replaced && userNameOf(line) == std::string_view(user.name)) {
            result += userLine(user);
            replaced = true;
        } else {
            result += line;
        }
        // Also closes a last line that had no newline, so that an appended user starts on a line
        // of its own.
        result += '\n';
    }
    if (!replaced)
        result += userLine(user) + "\n";
    return result;
}

} // namespace orvane::server
