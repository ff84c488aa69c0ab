#include "RigctlCommands.h"

#include "RigctlValues.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

namespace {

using rigctl::Error;

/// One value in an answer, with the key the extended form shows before it.
struct Value {
    std::string key;
    std::string text;
};

struct Outcome {
    std::vector<Value> values;
    std::optional<Error> error;
    /// A multi-line block sent as it is (the capabilities), plain form or not.
    std::string block;
    bool closes = false;
    bool waits = false;
};

Outcome failed(Error error) {
    Outcome outcome;
    outcome.error = error;
    return outcome;
}

Outcome done() {
    return {};
}

Outcome values(std::vector<Value> list) {
    Outcome outcome;
    outcome.values = std::move(list);
    return outcome;
}

using Arguments = std::vector<std::string_view>;

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer(std::string_view text) {
    const auto value = number(text);
    if (!value || std::abs(*value) > 1e15)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*value));
}

using rigctl::Receiver;
using rigctl::Vfo;

/// What a client's VFO name asks for.
struct VfoTarget {
    /// The selected VFO, whichever it is.
    bool isCurrent = false;
    std::optional<Vfo> vfo;
    std::optional<Receiver> receiver;
};

/// "VFOA", "Sub" and the like. On a radio without a sub receiver Main and Sub are VFO A and B,
/// as clients of the single-receiver models take them.
std::optional<VfoTarget> vfoTarget(std::string_view name, const RigctlRadio &radio) {
    if (name == "currVFO" || name == "VFO" || name == "RX")
        return VfoTarget{true, std::nullopt, std::nullopt};
    if (name == "VFOA" || name == "A")
        return VfoTarget{false, Vfo::a, std::nullopt};
    if (name == "VFOB" || name == "B")
        return VfoTarget{false, Vfo::b, std::nullopt};
    const bool isMain = name == "Main" || name == "MAIN";
    const bool isSub = name == "Sub" || name == "SUB";
    if (!isMain && !isSub)
        return std::nullopt;
    if (radio.hasSubReceiver())
        return VfoTarget{false, std::nullopt, isMain ? Receiver::main : Receiver::sub};
    return VfoTarget{false, isMain ? Vfo::a : Vfo::b, std::nullopt};
}

std::string_view vfoName(Vfo vfo) {
    return vfo == Vfo::a ? "VFOA" : "VFOB";
}

Vfo otherVfo(Vfo vfo) {
    return vfo == Vfo::a ? Vfo::b : Vfo::a;
}

/// The VFO the radio shows; A until it has said, as after power-on.
Vfo selected(const RigctlRadio &radio) {
    return radio.selectedVfo().value_or(Vfo::a);
}

bool isSplit(const RigctlRadio &radio) {
    return radio.state().split.value_or(false);
}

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

std::variant<std::int64_t, Error> tunable(std::string_view text, RadioModel model);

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
    const auto dataMode = radio.state().dataMode.value_or(0);
    if (mode->isPacket && dataMode != 1)
        radio.setDataMode(1);
    else if (!mode->isPacket && dataMode != 0 && canTransmitComputerAudio(mode->mode))
        radio.setDataMode(0);
    // 0 asks for the mode's usual width and -1 for no change: the radio keeps its own.
    if (passband && *passband > 0) {
        if (mode->mode == OperatingMode::fm)
            radio.setFilter(rigctl::nearestFMFilter(*passband));
        else if (const auto index = rigctl::nearestWidthIndex(mode->mode, *passband))
            radio.setFilterWidth(*index);
    }
    return done();
}

Outcome getVFO(const Arguments &, RigctlRadio &radio) {
    if (radio.hasSubReceiver() && radio.selectedReceiver() == Receiver::sub)
        return values({{"VFO", "Sub"}});
    return values({{"VFO", std::string(vfoName(selected(radio)))}});
}

Outcome setVFO(const Arguments &arguments, RigctlRadio &radio) {
    const auto target = vfoTarget(arguments[0], radio);
    if (!target)
        return failed(Error::invalidArgument);
    if (target->isCurrent)
        return done();
    if (!radio.isConnected())
        return failed(Error::rejected);
    if (target->receiver) {
        if (radio.selectedReceiver() != target->receiver)
            radio.selectReceiver(*target->receiver);
    } else if (radio.selectedVfo() != target->vfo) {
        radio.selectVfo(*target->vfo);
    }
    return done();
}

Outcome getPTT(const Arguments &, RigctlRadio &radio) {
    return values({{"PTT", radio.isKeyed() ? "1" : "0"}});
}

Outcome setPTT(const Arguments &arguments, RigctlRadio &radio) {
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
    Outcome outcome;
    outcome.waits = true;
    return outcome;
}

Outcome getSplit(const Arguments &, RigctlRadio &radio) {
    const auto current = selected(radio);
    const auto transmitting = isSplit(radio) ? otherVfo(current) : current;
    return values(
        {{"Split", isSplit(radio) ? "1" : "0"}, {"TX VFO", std::string(vfoName(transmitting))}});
}

Outcome setSplit(const Arguments &arguments, RigctlRadio &radio) {
    const auto value = integer(arguments[0]);
    if (!value || (*value != 0 && *value != 1))
        return failed(Error::invalidArgument);
    const bool on = *value == 1;
    if (on && arguments.size() > 1) {
        // The radio transmits on the VFO it does not show: a client naming the shown one asks
        // for what it cannot do.
        const auto target = vfoTarget(arguments[1], radio);
        if (!target || target->receiver)
            return failed(Error::invalidArgument);
        if (target->vfo == selected(radio))
            return failed(Error::rejected);
    }
    if (radio.state().split != on)
        radio.setSplit(on);
    return done();
}

/// The frequency and mode that will be transmitted on: the other VFO's with split on.
struct Transmitting {
    std::optional<std::int64_t> frequency;
    std::optional<std::uint8_t> modeCode;
    std::optional<std::int64_t> dataMode;
    std::int64_t passband = 0;
};

Transmitting vfoReading(RigctlRadio &radio, bool isOther) {
    if (!isOther) {
        const auto &state = radio.state();
        return {state.frequency, state.modeCode, state.dataMode, rigctl::passbandWidth(state)};
    }
    const auto other = radio.otherVfo();
    const auto mode = other.modeCode ? operatingMode(*other.modeCode) : std::nullopt;
    return {other.frequency, other.modeCode, other.dataMode,
            mode ? rigctl::defaultFilterWidth(*mode, other.filter.value_or(1)) : 0};
}

std::optional<std::string> modeName(const Transmitting &reading) {
    RadioState picture;
    picture.modeCode = reading.modeCode;
    picture.dataMode = reading.dataMode;
    const auto name = rigctl::clientModeName(picture);
    if (!name)
        return std::nullopt;
    return std::string(*name);
}

Outcome getSplitFrequency(const Arguments &, RigctlRadio &radio) {
    const auto reading = vfoReading(radio, isSplit(radio));
    if (!reading.frequency)
        return failed(Error::rejected);
    return values({{"TX Frequency", std::to_string(*reading.frequency)}});
}

/// A frequency within the model's range, or the error for it.
std::variant<std::int64_t, Error> tunable(std::string_view text, RadioModel model) {
    const auto asked = number(text);
    if (!asked || *asked < 0 || *asked > 1e12)
        return Error::invalidArgument;
    // The operator's controls hold a wish at the model's edge; a program is told, as the radio
    // itself would tell it, instead of transmitting later on a frequency it never asked for.
    const auto hertz = static_cast<std::int64_t>(std::llround(*asked));
    if (hertz < minimumFrequency || hertz > maximumFrequency(model))
        return Error::rejected;
    return hertz;
}

Outcome setSplitFrequency(const Arguments &arguments, RigctlRadio &radio) {
    const auto hertz = tunable(arguments[0], radio.model());
    if (const auto *error = std::get_if<Error>(&hertz))
        return failed(*error);
    radio.setOtherFrequency(std::get<std::int64_t>(hertz));
    return done();
}

Outcome getSplitMode(const Arguments &, RigctlRadio &radio) {
    const auto reading = vfoReading(radio, isSplit(radio));
    const auto name = modeName(reading);
    if (!name)
        return failed(Error::rejected);
    return values({{"TX Mode", *name}, {"TX Passband", std::to_string(reading.passband)}});
}

Outcome setSplitMode(const Arguments &arguments, RigctlRadio &radio) {
    const auto mode = rigctl::clientMode(arguments[0]);
    if (!mode)
        return failed(Error::invalidArgument);
    if (arguments.size() > 1 && !integer(arguments[1]))
        return failed(Error::invalidArgument);
    // The other VFO keeps its filter: the radio takes a filter number there, not a width.
    const auto other = radio.otherVfo();
    const std::int64_t dataMode = mode->isPacket ? 1 : 0;
    if (other.modeCode != code(mode->mode) || other.dataMode != dataMode)
        radio.setOtherMode(mode->mode, dataMode);
    return done();
}

Outcome getVfoInfo(const Arguments &arguments, RigctlRadio &radio) {
    const auto target = vfoTarget(arguments[0], radio);
    if (!target || target->receiver)
        return failed(Error::invalidArgument);
    const bool isOther = !target->isCurrent && target->vfo != selected(radio);
    const auto reading = vfoReading(radio, isOther);
    const auto name = modeName(reading);
    if (!reading.frequency || !name)
        return failed(Error::rejected);
    return values({{"Freq", std::to_string(*reading.frequency)},
                   {"Mode", *name},
                   {"Width", std::to_string(reading.passband)},
                   {"Split", isSplit(radio) ? "1" : "0"},
                   {"SatMode", "0"}});
}

Outcome getOffset(const Arguments &, RigctlRadio &radio, const char *key) {
    const auto hertz = radio.offsets().hertz;
    if (!hertz)
        return failed(Error::rejected);
    return values({{key, std::to_string(*hertz)}});
}

Outcome getRit(const Arguments &arguments, RigctlRadio &radio) {
    return getOffset(arguments, radio, "RIT");
}

Outcome getXit(const Arguments &arguments, RigctlRadio &radio) {
    return getOffset(arguments, radio, "XIT");
}

/// RIT and XIT share the radio's one offset: setting either sets both.
Outcome setOffset(const Arguments &arguments, RigctlRadio &radio) {
    const auto hertz = integer(arguments[0]);
    if (!hertz || std::llabs(*hertz) > 9'999)
        return failed(Error::invalidArgument);
    if (radio.offsets().hertz != *hertz)
        radio.setOffset(*hertz);
    return done();
}

Outcome getLevel(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Levels", rigctl::levelNames(false)}});
    const auto level = rigctl::level(arguments[0]);
    if (!level)
        return failed(Error::notAvailable);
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
    return static_cast<std::int64_t>(std::lround(*value * 255.0));
}

Outcome setLevel(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Levels", rigctl::levelNames(true)}});
    const auto level = rigctl::level(arguments[0]);
    if (!level || !rigctl::isSettable(*level))
        return failed(Error::notAvailable);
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
        if (!value || std::none_of(choices.begin(), choices.end(),
                                   [&](const LevelChoice &c) { return c.value == *value; }))
            return failed(Error::invalidArgument);
        radio.setPreamp(*value);
        return done();
    }
    case rigctl::Level::att: {
        const auto value = integer(text);
        const auto steps = attenuatorSteps(radio.model());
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

Outcome getFunction(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Funcs", rigctl::functionNames()}});
    const auto function = rigctl::function(arguments[0]);
    if (!function || (function->control == rigctl::Panel::tuner && !radio.hasTuner()))
        return failed(Error::notAvailable);
    std::optional<bool> on;
    if (function->control) {
        if (const auto value = radio.panel(*function->control))
            on = function->control == rigctl::Panel::breakIn ? *value == function->onValue
                                                             : *value != 0;
    } else {
        const auto offsets = radio.offsets();
        on = function->name == "RIT" ? offsets.rit : offsets.xit;
    }
    if (!on)
        return failed(Error::rejected);
    return values({{"Func Status", *on ? "1" : "0"}});
}

Outcome setFunction(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"Funcs", rigctl::functionNames()}});
    const auto function = rigctl::function(arguments[0]);
    if (!function || (function->control == rigctl::Panel::tuner && !radio.hasTuner()))
        return failed(Error::notAvailable);
    if (arguments.size() < 2)
        return failed(Error::invalidArgument);
    const auto value = integer(arguments[1]);
    if (!value || (*value != 0 && *value != 1))
        return failed(Error::invalidArgument);
    const bool on = *value == 1;
    if (!function->control) {
        if (function->name == "RIT")
            radio.setRit(on);
        else
            radio.setXit(on);
        return done();
    }
    // VOX would key the transmitter on any sound in the room; it is only ever switched off.
    if (function->control == rigctl::Panel::vox && on)
        return failed(Error::rejected);
    radio.setPanel(*function->control, on ? function->onValue : 0);
    return done();
}

Outcome vfoOperation(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"VFO Ops", rigctl::vfoOperationNames()}});
    const auto operation = rigctl::vfoOperation(arguments[0]);
    if (!operation)
        return failed(Error::invalidArgument);
    switch (*operation) {
    case rigctl::VfoOperation::copy:
        radio.equalizeVfos();
        break;
    case rigctl::VfoOperation::exchange:
        radio.swapVfos();
        break;
    case rigctl::VfoOperation::toggle:
        radio.selectVfo(otherVfo(selected(radio)));
        break;
    case rigctl::VfoOperation::tune:
        if (!radio.hasTuner())
            return failed(Error::notAvailable);
        if (!radio.startTuning())
            return failed(Error::rejected);
        break;
    }
    return done();
}

Outcome sendMorse(const Arguments &arguments, RigctlRadio &radio) {
    std::string text;
    for (const auto &word : arguments) {
        if (!text.empty())
            text.push_back(' ');
        text.append(word);
    }
    return radio.sendMorse(text) ? done() : failed(Error::rejected);
}

Outcome stopMorse(const Arguments &, RigctlRadio &radio) {
    radio.stopMorse();
    return done();
}

Outcome dumpState(const Arguments &, RigctlRadio &radio) {
    Outcome outcome;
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

Arguments split(std::string_view text) {
    Arguments words;
    std::size_t i = 0;
    while (i < text.size()) {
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
    text.append(std::to_string(error ? -static_cast<int>(*error) : 0));
    return text;
}

/// A punctuation character before the command asks for the extended form, records ended by
/// that character ('+' ends them with a newline).
std::optional<char> extendedSeparator(std::string_view line) {
    if (line.empty())
        return std::nullopt;
    const char first = line.front();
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
    if (words.front().front() == '#')
        return {};

    const Command *command = find(words.front());
    const Arguments arguments(words.begin() + 1, words.end());
    Outcome outcome;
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
    if (outcome.waits)
        return {{}, false, true};

    std::string text;
    if (!separator) {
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
    text = command ? command->longName : words.front();
    text.push_back(':');
    for (const auto &argument : arguments)
        text.append(1, ' ').append(argument);
    text.push_back(end);
    if (!outcome.error) {
        if (!outcome.block.empty()) {
            text += outcome.block;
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
