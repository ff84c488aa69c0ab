/*
 * Turns one text line into a reply: the line is split into words, the first word picks an entry of
 * the command table, and that entry's function returns an Outcome, which is only then formatted.
 * The functions write no RPRT codes or separators themselves; they fill in values, an error, a
 * block or a flag, and answerRigctl renders these in the plain or the extended form. Nothing is
 * kept here between calls, so a line whose key is still pending can be passed in again whole. The
 * number readers at the top are shared with the other command files through the kit header.
 */
#include "RigctlCommands.h"

#include "RigctlCommandKit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::rigctl::kit {

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto *end = text.data() + text.size();
    // from_chars skips no leading blank or plus sign, so "+5" fails while "1e3" reads as 1000. It
    // stops at the first character it cannot use, hence the test that ptr reached the end: "12x"
    // is refused, not read as 12. "inf" and "nan" do parse and are caught by isfinite.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer(std::string_view text) {
    const auto value = number(text);
    // The limit must come before the rounding, since llround has no defined result for a value its
    // type cannot hold. Within it a double still holds every whole number exactly. Halves round
    // away from zero: "2.5" gives 3.
    if (!value || std::abs(*value) > 1e15)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*value));
}

/// A frequency within the model's range, or the error for it.
std::variant<std::int64_t, Error> tunable(std::string_view text, RadioModel model) {
    const auto asked = number(text);
    if (!asked || *asked < 0 || *asked > 1e12)
        return Error::invalidArgument;
    // The operator's controls hold a wish at the model's edge; a program is told, as the radio
    // itself would tell it, instead of transmitting later on a frequency it never asked for.
    const auto hertz = static_cast<std::int64_t>(std::llround(*asked));
    // The rounded value is tested, so the frequency handed back lies within the limits itself,
    // both ends included. Text that is no usable number has already failed with invalidArgument;
    // only a real frequency out of range is rejected.
    if (hertz < minimumFrequency || hertz > maximumFrequency(model))
        return Error::rejected;
    return hertz;
}

} // namespace orvane::rigctl::kit

namespace orvane {

namespace {

using namespace rigctl::kit;
using rigctl::Error;

// `arguments` is the least number of words after the command, not the exact one: extra words still
// reach `run`, which may index below that count without checking. A `shortName` of '\0' marks a
// command that has only its long name.
struct Command {
    char shortName;
    std::string_view longName;
    std::size_t arguments;
    bool needsRadio;
    Outcome (*run)(const Arguments &, RigctlRadio &);
};

Outcome getFrequency(const Arguments &, RigctlRadio &radio) {
    const auto &frequency = radio.state().frequency;
    if (!frequency)
        return failed(Error::rejected);
    return values({{"Frequency", std::to_string(*frequency)}});
}

Outcome setFrequency(const Arguments &arguments, RigctlRadio &radio) {
    const auto hertz = tunable(arguments[0], radio.model());
    if (const auto *error = std::get_if<Error>(&hertz))
        return failed(*error);
    radio.setFrequency(std::get<std::int64_t>(hertz));
    return done();
}

Outcome getMode(const Arguments &, RigctlRadio &radio) {
    const auto name = rigctl::clientModeName(radio.state());
    if (!name)
        return failed(Error::rejected);
    return values({{"Mode", std::string(*name)},
                   {"Passband", std::to_string(rigctl::passbandWidth(radio.state()))}});
}

// Both words are read before anything is sent, so a bad passband leaves the radio as it was. The
// changes then go out in the order mode, data mode, filter.
Outcome setMode(const Arguments &arguments, RigctlRadio &radio) {
    const auto mode = rigctl::clientMode(arguments[0]);
    if (!mode)
        return failed(Error::invalidArgument);
    std::optional<std::int64_t> passband;
    if (arguments.size() > 1) {
        passband = integer(arguments[1]);
        if (!passband)
            return failed(Error::invalidArgument);
    }
    const auto &state = radio.state();
    if (state.modeCode != code(mode->mode))
        radio.setMode(mode->mode);
    // A data mode not yet reported counts as 0: a packet mode then still sends 1, while a plain
    // mode sends nothing. Packet wants exactly 1, so a radio in data mode 2 is moved to 1 as well.
    const auto dataMode = radio.state().dataMode.value_or(0);
    if (mode->isPacket && dataMode != 1)
        radio.setDataMode(1);
    else if (!mode->isPacket && dataMode != 0 && canTransmitComputerAudio(mode->mode))
        radio.setDataMode(0);
    // 0 asks for the mode's usual width and -1 for no change: the radio keeps its own.
    if (passband && *passband > 0) {
        // FM picks one of the filters, the other modes an index into their widths. Where no index
        // is found the filter stays as it is and the command still succeeds.
        if (mode->mode == OperatingMode::fm)
            radio.setFilter(rigctl::nearestFMFilter(*passband));
        else if (const auto index = rigctl::nearestWidthIndex(mode->mode, *passband))
            radio.setFilterWidth(*index);
    }
    return done();
}

Outcome getPTT(const Arguments &, RigctlRadio &radio) {
    return values({{"PTT", radio.isKeyed() ? "1" : "0"}});
}

Outcome setPTT(const Arguments &arguments, RigctlRadio &radio) {
    // The values 1, 2 and 3 all key in the same way. Rounding comes first, so "0.4" counts as 0
    // and unkeys.
    const auto value = integer(arguments[0]);
    if (!value || *value < 0 || *value > 3)
        return failed(Error::invalidArgument);
    if (*value == 0) {
        radio.unkey();
        return done();
    }
    switch (radio.key()) {
    case RigctlRadio::KeyAnswer::accepted:
        return done();
    case RigctlRadio::KeyAnswer::refused:
        return failed(Error::rejected);
    case RigctlRadio::KeyAnswer::pending:
        break;
    }
    // Neither success nor failure is known yet. The caller keeps the line and has it answered
    // again later, which runs this function from the start and asks key() once more.
    Outcome outcome;
    outcome.waits = true;
    return outcome;
}

Outcome getLevel(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Levels", rigctl::levelNames(false)}});
    const auto level = rigctl::level(arguments[0]);
    if (!level)
        return failed(Error::notAvailable);
    // Levels that belong to a panel control are read through panel(), the rest from the radio
    // state. In both cases a missing value means rejected, while an unknown name is notAvailable.
    if (const auto control = rigctl::panelOf(*level)) {
        const auto value = radio.panel(*control);
        if (!value)
            return failed(Error::rejected);
        return values({{"Level Value", rigctl::panelLevelText(*level, *value)}});
    }
    auto text = rigctl::levelText(*level, radio.state());
    if (!text)
        return failed(Error::rejected);
    return values({{"Level Value", std::move(*text)}});
}

/// A 0...1 fraction as the radio's 0...255 level.
std::optional<std::int64_t> fractionLevel(std::string_view text) {
    const auto value = number(text);
    if (!value || *value < 0 || *value > 1)
        return std::nullopt;
    // The ends map exactly, 0 to 0 and 1 to 255; in between, 0.5 gives 127.5 and is rounded to
    // 128.
    return static_cast<std::int64_t>(std::lround(*value * 255.0));
}

Outcome setLevel(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Levels", rigctl::levelNames(true)}});
    const auto level = rigctl::level(arguments[0]);
    if (!level || !rigctl::isSettable(*level))
        return failed(Error::notAvailable);
    // The table asks for only one argument so that "?" can stand alone; the value has to be
    // checked for here, before arguments[1] is read.
    if (arguments.size() < 2)
        return failed(Error::invalidArgument);
    const auto &text = arguments[1];
    if (const auto control = rigctl::panelOf(*level)) {
        const auto asked = number(text);
        const auto value = asked ? rigctl::panelLevelValue(*level, *asked) : std::nullopt;
        if (!value)
            return failed(Error::invalidArgument);
        radio.setPanel(*control, *value);
        return done();
    }
    switch (*level) {
    case rigctl::Level::rfPower:
    case rigctl::Level::af:
    case rigctl::Level::rf: {
        const auto value = fractionLevel(text);
        if (!value)
            return failed(Error::invalidArgument);
        if (*level == rigctl::Level::rfPower)
            radio.setLevel(RadioLevel::powerLevel, *value);
        else if (*level == rigctl::Level::af)
            radio.setLevel(RadioLevel::afGain, *value);
        else
            radio.setLevel(RadioLevel::rfGain, *value);
        return done();
    }
    case rigctl::Level::preamp: {
        const auto value = integer(text);
        const auto choices = preampChoices();
        // Only a value from the list is taken. There is no rounding to the nearest choice, unlike
        // the passband in setMode.
        if (!value || std::none_of(choices.begin(), choices.end(),
                                   [&](const LevelChoice &c) { return c.value == *value; }))
            return failed(Error::invalidArgument);
        radio.setPreamp(*value);
        return done();
    }
    case rigctl::Level::att: {
        const auto value = integer(text);
        const auto steps = attenuatorSteps(radio.model());
        // The steps depend on the model, so the same attenuation can be valid on one radio and an
        // invalid argument on another.
        if (!value || std::find(steps.begin(), steps.end(), *value) == steps.end())
            return failed(Error::invalidArgument);
        radio.setAttenuator(*value);
        return done();
    }
    case rigctl::Level::agc: {
        const auto value = integer(text);
        const auto agc = value ? rigctl::radioAGC(*value) : std::nullopt;
        if (!agc)
            return failed(Error::invalidArgument);
        radio.setAGC(*agc);
        return done();
    }
    default:
        return failed(Error::notAvailable);
    }
}

Outcome dumpState(const Arguments &, RigctlRadio &radio) {
    Outcome outcome;
    // The text goes into `block`, which the plain form sends without keys or a closing RPRT line.
    // The command works without a connection, as it needs only the model and whether there is a
    // tuner.
    outcome.block = rigctl::dumpState(radio.model(), radio.hasTuner());
    return outcome;
}

Outcome dumpCaps(const Arguments &, RigctlRadio &radio) {
    Outcome outcome;
    outcome.block = rigctl::dumpCaps(radio.model(), radio.hasTuner());
    return outcome;
}

Outcome checkVFO(const Arguments &, RigctlRadio &) {
    // Clients then name no VFO in their commands.
    return values({{"ChkVFO", "0"}});
}

// Its table entry must not require the radio, or a disconnected one would give an error instead of
// "0".
Outcome getPowerStatus(const Arguments &, RigctlRadio &radio) {
    return values({{"Power Status", radio.isConnected() ? "1" : "0"}});
}

Outcome getInfo(const Arguments &, RigctlRadio &radio) {
    std::string info = "Orvane ";
    info.append(rawValue(radio.model()));
    return values({{"Info", std::move(info)}});
}

Outcome getLockMode(const Arguments &, RigctlRadio &) {
    // Clients ask before every mode change and change nothing when the answer is an error.
    return values({{"Locked", "0"}});
}

Outcome quit(const Arguments &, RigctlRadio &) {
    Outcome outcome;
    outcome.closes = true;
    return outcome;
}

// Lookup takes the first match, so short names must be unique; "quit" appears twice only to give
// it two letters. Each count must cover what the function indexes unchecked. RIT and XIT share
// setOffset because they share one offset.
constexpr std::array<Command, 34> commands{{
    {'f', "get_freq", 0, true, getFrequency},
    {'F', "set_freq", 1, true, setFrequency},
    {'m', "get_mode", 0, true, getMode},
    {'M', "set_mode", 1, true, setMode},
    {'v', "get_vfo", 0, false, getVFO},
    {'V', "set_vfo", 1, false, setVFO},
    {'t', "get_ptt", 0, true, getPTT},
    {'T', "set_ptt", 1, true, setPTT},
    {'s', "get_split_vfo", 0, true, getSplit},
    {'S', "set_split_vfo", 1, true, setSplit},
    {'i', "get_split_freq", 0, true, getSplitFrequency},
    {'I', "set_split_freq", 1, true, setSplitFrequency},
    {'x', "get_split_mode", 0, true, getSplitMode},
    {'X', "set_split_mode", 1, true, setSplitMode},
    {'\0', "get_vfo_info", 1, true, getVfoInfo},
    {'j', "get_rit", 0, true, getRit},
    {'J', "set_rit", 1, true, setOffset},
    {'z', "get_xit", 0, true, getXit},
    {'Z', "set_xit", 1, true, setOffset},
    {'u', "get_func", 1, true, getFunction},
    {'U', "set_func", 1, true, setFunction},
    {'l', "get_level", 1, true, getLevel},
    {'L', "set_level", 1, true, setLevel},
    {'G', "vfo_op", 1, true, vfoOperation},
    {'b', "send_morse", 1, true, sendMorse},
    {'\0', "stop_morse", 0, true, stopMorse},
    {'\0', "dump_state", 0, false, dumpState},
    {'1', "dump_caps", 0, false, dumpCaps},
    {'\0', "chk_vfo", 0, false, checkVFO},
    {'\0', "get_powerstat", 0, false, getPowerStatus},
    {'_', "get_info", 0, false, getInfo},
    {'\0', "get_lock_mode", 0, false, getLockMode},
    {'q', "quit", 0, false, quit},
    {'Q', "quit", 0, false, quit},
}};

// The words are views into `text`, which must outlive them. Runs of blanks count as one, and a
// blank line gives no words.
Arguments split(std::string_view text) {
    Arguments words;
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters: isspace is undefined for a negative char, and any byte may arrive from
        // a client.
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const auto start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A long name needs its backslash: "\get_freq" and "f" are found, a bare "get_freq" is not. The
// pointer refers to the constant table and stays valid.
const Command *find(std::string_view word) {
    if (word.size() > 1 && word.front() == '\\') {
        const auto name = word.substr(1);
        for (const auto &command : commands)
            if (command.longName == name)
                return &command;
        return nullptr;
    }
    if (word.size() != 1)
        return nullptr;
    for (const auto &command : commands)
        if (command.shortName != '\0' && command.shortName == word.front())
            return &command;
    return nullptr;
}

std::string report(std::optional<Error> error) {
    std::string text = "RPRT ";
    // Errors are sent negated, success as "RPRT 0".
    text.append(std::to_string(error ? -static_cast<int>(*error) : 0));
    return text;
}

/// A punctuation character before the command asks for the extended form, records ended by
/// that character ('+' ends them with a newline).
std::optional<char> extendedSeparator(std::string_view line) {
    if (line.empty())
        return std::nullopt;
    const char first = line.front();
    // The backslash, '_' and '#' already have a meaning at the start of a line: a long name,
    // get_info and a comment. Only the very first byte is looked at, so a blank before '+' leaves
    // the line in plain form.
    if (!std::ispunct(static_cast<unsigned char>(first)) || first == '\\' || first == '?' ||
        first == '_' || first == '#')
        return std::nullopt;
    return first == '+' ? '\n' : first;
}

} // namespace

RigctlReply answerRigctl(std::string_view line, RigctlRadio &radio) {
    const auto separator = extendedSeparator(line);
    if (separator)
        line.remove_prefix(1);
    const auto words = split(line);
    if (words.empty())
        return {};
    // A comment line gets an empty reply, for which nothing is sent, not even an error.
    if (words.front().front() == '#')
        return {};

    const Command *command = find(words.front());
    const Arguments arguments(words.begin() + 1, words.end());
    Outcome outcome;
    // The order decides which error is seen: a missing argument is reported even when the radio is
    // disconnected. The count check must stay ahead of `run`, whose functions index their
    // arguments directly.
    if (command == nullptr)
        outcome = failed(Error::notImplemented);
    else if (arguments.size() < command->arguments)
        outcome = failed(Error::invalidArgument);
    else if (command->needsRadio && !radio.isConnected())
        outcome = failed(Error::rejected);
    else
        outcome = command->run(arguments, radio);

    if (outcome.closes)
        return {{}, true};
    // No text may go out for a waiting line, as its full answer is built when it is passed in
    // again.
    if (outcome.waits)
        return {{}, false, true};

    std::string text;
    if (!separator) {
        // The plain form has a status line only where there is nothing else to send: "f" answers
        // just "14074000", a successful "F 14074000" answers "RPRT 0", and a failure answers its
        // code alone.
        if (outcome.error)
            return {report(outcome.error).append(1, '\n'), false};
        text = outcome.block;
        for (const auto &value : outcome.values)
            text += value.text + "\n";
        if (outcome.values.empty() && outcome.block.empty())
            text = report(std::nullopt).append(1, '\n');
        return {std::move(text), false};
    }

    const char end = *separator;
    // The long name is echoed even for a short command, and an unknown word as it was typed. So
    // "+f" gives "get_freq:", "Frequency: 14074000" and "RPRT 0" on three lines; ";f" gives the
    // same on one line, parted by semicolons.
    text = command ? command->longName : words.front();
    text.push_back(':');
    for (const auto &argument : arguments)
        text.append(1, ' ').append(argument);
    text.push_back(end);
    if (!outcome.error) {
        if (!outcome.block.empty()) {
            text += outcome.block;
            // Newlines inside the block become the separator too, so that the only newline left is
            // the one ending the reply.
            if (end != '\n')
                std::replace(text.begin(), text.end(), '\n', end);
        }
        for (const auto &value : outcome.values)
            text.append(value.key).append(": ").append(value.text).append(1, end);
    }
    text.append(report(outcome.error)).append(1, '\n');
    return {std::move(text), false};
}

} // namespace orvane
