/*
 * Turns the program's arguments into SimulatorOptions through one table: each row holds an
 * option's name, its help text and the function that checks its value and stores it.
 * parseCommandLine registers the rows with QCommandLineParser, then runs the function of each
 * option that was given and stops at the first error. Help and errors go back to the caller as an
 * outcome with a text; nothing is printed here. startupReport goes the other way and puts a
 * simulator's options into words, with the path and ports the simulator itself gives.
 */
#include "CommandLine.h"

#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <QCommandLineParser>

#include <functional>
#include <vector>

namespace orvane::sim {

namespace {

// Used both in the help text and for the starting values in parseCommandLine, so the two agree.
constexpr auto defaultUser = "orvane";
constexpr auto defaultPassword = "orvane";

// One option: how it is written and described, and what its value does to the options.
// `apply` returns an error text for a value it cannot take, or nothing.
struct Option {
    QString name;
    QString valueName; // empty: a switch
    QString description;
    // For a switch the value has no meaning, and the functions of the switches ignore it.
    std::function<QString(SimulatorOptions &, const QString &)> apply;
};

QString notA(const QString &option, const QString &value, const QString &what) {
    // One call fills in all three and does not look for placeholders in the inserted texts, so a
    // value typed as "%3" is quoted as it stands. Chained calls would replace it.
    return QString("--%1: \"%2\" is not %3").arg(option, value, what);
}

// Builds an `apply` that parses a number, checks it against the two limits, which are themselves
// allowed, and hands it to `store`. On a refusal `store` is not called, so the options keep what
// they had.
std::function<QString(SimulatorOptions &, const QString &)>
number(QString name, double lowest, double highest, const QString &what,
       std::function<void(SimulatorOptions &, double)> store) {
    // Captured by value, because the function outlives this call and with it the parameters, the
    // text that `what` refers to included.
    return [=](SimulatorOptions &options, const QString &text) {
        bool ok = false;
        // Reads a point as the decimal sign whatever the system's locale is; text left over, as in
        // "5s", clears `ok`.
        const double value = text.toDouble(&ok);
        if (!ok || value < lowest || value > highest)
            return notA(name, text, what);
        store(options, value);
        return QString();
    };
}

// Zero passes, as several of these options take it for never.
auto seconds(QString name, std::function<void(SimulatorOptions &, double)> store) {
    return number(name, 0.0, 1e9, "a number of seconds (0 or more)", std::move(store));
}

// Both ends are allowed; 1.5 is refused with the option's name and the text as typed.
auto probability(QString name, std::function<void(SimulatorOptions &, double)> store) {
    return number(name, 0.0, 1.0, "a probability from 0 to 1", std::move(store));
}

// One function serves the three ports, the member pointer telling which field of `network` to
// fill. The limits are those of quint16, so the value fits the cast, and 0 passes as the request
// for any free port.
auto port(QString name, quint16 LanOptions::*field) {
    return number(
        name, 0, 65535, "a port number (0 to 65535)",
        [field](SimulatorOptions &o, double v) { o.network.*field = static_cast<quint16>(v); });
}

// The order of the rows is the order in the help and the order in which parseCommandLine applies
// them. A new option needs a row here and no change to the parsing. Each function writes only to
// its own fields, so the others keep their values.
std::vector<Option> allOptions() {
    using O = SimulatorOptions;
    return {
        {"model", "model", "Radio model: IC-705 (default), IC-7300, IC-7300MK2 or IC-7760.",
         [](O &o, const QString &text) {
             // Names are compared without case, so "ic-7300" is taken. A model added to
             // allRadioModels is accepted here at once, but the model lists in the help texts and
             // in the error below are written by hand.
             for (const auto model : allRadioModels) {
                 if (text.compare(QString::fromUtf8(rawValue(model)), Qt::CaseInsensitive) == 0) {
                     o.radio.model = model;
                     return QString();
                 }
             }
             return notA("model", text, "a model (IC-705, IC-7300, IC-7300MK2, IC-7760)");
         }},
        {"address", "hex", "CI-V address in hexadecimal, such as A4 (default: the model's own).",
         [](O &o, const QString &text) {
             bool ok = false;
             // Works on a copy, since remove changes the string in place; "0xA4" and "A4" both
             // give 164.
             const uint value = QString(text).remove("0x", Qt::CaseInsensitive).toUInt(&ok, 16);
             // The limits also keep the value within one byte for the cast below.
             if (!ok || value < 0x01 || value > 0xDF)
                 return notA("address", text, "a CI-V address from 01 to DF");
             o.radio.civAddress = static_cast<std::uint8_t>(value);
             return QString();
         }},
        {"baud", "rate",
         "Understand CI-V only at this line speed (4800, 9600, 19200, 38400, 57600 or 115200), "
         "as a radio whose CI-V USB baud rate is set to it: a controller at another speed is "
         "heard as noise (default: any speed).",
         [](O &o, const QString &text) {
             bool ok = false;
             const int value = text.toInt(&ok);
             // Only these rates are taken: 19200 matches, 19201 falls through to the error. The
             // same list is written out in the help and in the error text, so all three must
             // change together.
             for (const int rate : {4800, 9600, 19200, 38400, 57600, 115200}) {
                 if (ok && value == rate) {
                     o.serialLine.baudRate = rate;
                     return QString();
                 }
             }
             return notA("baud", text, "a line speed (4800, 9600, 19200, 38400, 57600, 115200)");
         }},
        {"frequency", "Hz",
         "Frequency at power-on in Hz (default 14200000); the band's stations are placed "
         "around it and in every amateur band.",
         number("frequency", 30'000, 470'000'000, "a frequency in Hz",
                [](O &o, double v) { o.radio.initialFrequency = static_cast<std::int64_t>(v); })},
        {"seed", "number",
         "Seed for the band's stations, the noise, the keying and every random fault "
         "(default 1).",
         number("seed", 0, 9e15, "a whole number",
                [](O &o, double v) {
                    // 9e15 lies below 2^53, so whole numbers up to the limit pass through the
                    // double unchanged.
                    const auto seed = static_cast<std::uint64_t>(v);
                    // One seed goes to the radio, the serial line and the network alike, so a
                    // single number covers all three.
                    o.radio.seed = o.serialLine.seed = o.network.seed = seed;
                })},
        {"scope-rate", "per-second",
         "Scope sweeps per second while the scope's data output is on (default 20).",
         number("scope-rate", 0.0, 1000.0, "a rate from 0 to 1000",
                [](O &o, double v) { o.radio.scopeRate = v; })},
        {"retune-every", "seconds",
         "Retune on the front panel every so many seconds, visiting the stations nearby; "
         "reported as transceive frames (default 0: never).",
         seconds("retune-every", [](O &o, double v) { o.radio.retuneEverySeconds = v; })},
        {"silent", "", "Fault: never answer CI-V at all, as a radio set to another address.",
         [](O &o, const QString &) {
             o.radio.answersCIV = false;
             return QString();
         }},
        {"answer-every", "N",
         "Fault: hear and answer only every Nth CI-V request; the others are neither carried "
         "out nor answered (default 1: all).",
         number("answer-every", 1, 1'000'000, "a whole number of 1 or more",
                [](O &o, double v) { o.radio.answerEveryNth = static_cast<int>(v); })},
        {"scope-stops-after", "seconds",
         "Fault: the scope stops sending for good after so many seconds (default 0: never).",
         seconds("scope-stops-after", [](O &o, double v) { o.radio.scopeStopsAfterSeconds = v; })},
        {"verbose", "",
         "Print each CI-V command the radio gets and its answer, decoded, and each LAN login, "
         "token and disconnect, one timestamped line each.",
         [](O &o, const QString &) {
             o.verbose = true;
             return QString();
         }},
        {"no-serial", "", "Do not offer the radio on a pseudo-terminal.",
         [](O &o, const QString &) {
             o.serial = false;
             return QString();
         }},
        {"link", "path",
         "Also make the pseudo-terminal reachable at this path, as a symbolic link (an old "
         "link there is replaced).",
         [](O &o, const QString &text) {
             o.serialLine.linkPath = text;
             return QString();
         }},
        {"no-echo", "", "Do not echo received frames on the serial line, as a radio on USB does.",
         [](O &o, const QString &) {
             o.serialLine.echo = false;
             return QString();
         }},
        {"serial-drop", "probability",
         "Fault: lose each byte on the serial line, in either direction, with this probability "
         "(default 0).",
         probability("serial-drop", [](O &o, double v) { o.serialLine.dropProbability = v; })},
        {"hang-up-after", "seconds",
         "Fault: unplug the serial line after so many seconds; the controller sees it end "
         "(default 0: never).",
         seconds("hang-up-after", [](O &o, double v) { o.serialLine.hangUpAfterSeconds = v; })},
        {"no-lan", "", "Do not offer the radio on the LAN protocol.",
         [](O &o, const QString &) {
             // With this false, startupReport leaves out the UDP line and the user name.
             o.lan = false;
             return QString();
         }},
        {"lan-address", "address", "Loopback address the LAN side listens on (default 127.0.0.1).",
         [](O &o, const QString &text) {
             // Loopback only: the simulator is for this machine, not for the network.
             const QHostAddress address(text);
             // The text must be a numeric address: QHostAddress looks no names up, so "localhost"
             // gives a null address and is refused.
             if (address.isNull() || !address.isLoopback())
                 return notA("lan-address", text, "a loopback address");
             o.network.address = address;
             return QString();
         }},
        {"control-port", "port", "UDP control port (default 50001; 0: any free port).",
         port("control-port", &LanOptions::controlPort)},
        {"civ-port", "port", "UDP CI-V port the radio announces (default 50002; 0: any free port).",
         port("civ-port", &LanOptions::civPort)},
        {"audio-port", "port",
         "UDP audio port the radio announces (default 50003; 0: any free port).",
         port("audio-port", &LanOptions::audioPort)},
        {"user", "name",
         QString("User name a LAN client must log in with (default %1).").arg(defaultUser),
         [](O &o, const QString &text) {
             o.network.username = text;
             return QString();
         }},
        {"password", "text",
         QString("Password a LAN client must log in with (default %1).").arg(defaultPassword),
         [](O &o, const QString &text) {
             o.network.password = text;
             return QString();
         }},
        {"hold", "seconds",
         "How long a LAN client that vanished without a goodbye keeps the radio busy "
         "(default 60).",
         seconds("hold", [](O &o, double v) { o.network.holdSeconds = v; })},
        {"cooldown", "seconds",
         "After a LAN client vanished (see --hold), refuse logins as busy, with CI-V and audio "
         "ports of 0, for so many seconds more (default 0).",
         seconds("cooldown", [](O &o, double v) { o.network.cooldownSeconds = v; })},
        {"refuse-control", "", "Fault: refuse every LAN client as if the radio were busy.",
         [](O &o, const QString &) {
             o.network.refuseControl = true;
             return QString();
         }},
        {"no-repeat-replies", "",
         "Fault: send each control reply once and repeat it only when the LAN client asks for it "
         "as a lost packet.",
         [](O &o, const QString &) {
             o.network.repeatReplies = false;
             return QString();
         }},
        {"resend-garbage", "",
         "Fault: answer a LAN client's request for a lost idle packet with bytes that are no "
         "packet.",
         [](O &o, const QString &) {
             o.network.resendsGarbage = true;
             return QString();
         }},
        {"no-resend-requests", "",
         "Fault: never ask a LAN client for its lost packets, and take its packets as they come.",
         [](O &o, const QString &) {
             o.network.asksForLost = false;
             return QString();
         }},
        {"lose-goodbye", "",
         "Fault: lose a LAN client's goodbye: the radio is freed, but the old control stream "
         "lingers for 10 seconds, sending on to the newest socket at the client's address.",
         [](O &o, const QString &) {
             o.network.losesGoodbye = true;
             return QString();
         }},
        {"disconnect-after", "seconds",
         "Fault: send the LAN client a disconnect after so many seconds (default 0: never).",
         seconds("disconnect-after", [](O &o, double v) { o.network.disconnectAfterSeconds = v; })},
        {"loss-to-client", "probability",
         "Fault: lose each datagram to the LAN client with this probability (default 0).",
         probability("loss-to-client", [](O &o, double v) { o.network.lossToClient = v; })},
        {"loss-from-client", "probability",
         "Fault: lose each datagram from the LAN client with this probability (default 0).",
         probability("loss-from-client", [](O &o, double v) { o.network.lossFromClient = v; })},
        {"duplicate", "probability",
         "Fault: send each datagram, either way, twice with this probability (default 0).",
         probability("duplicate", [](O &o, double v) { o.network.duplicate = v; })},
        {"reorder", "probability",
         "Fault: hold each datagram back behind the next with this probability (default 0).",
         probability("reorder", [](O &o, double v) { o.network.reorder = v; })},
        {"delay", "ms",
         "Fault: delay every datagram, either way, by so many milliseconds "
         "(default 0).",
         number("delay", 0, 60'000, "a delay from 0 to 60000 ms",
                [](O &o, double v) { o.network.delayMs = static_cast<int>(v); })},
        {"jitter", "ms",
         "Fault: vary each datagram's delay, either way, uniformly by up to so many "
         "milliseconds more or less than --delay, never below none (default 0).",
         number("jitter", 0, 60'000, "a jitter from 0 to 60000 ms",
                [](O &o, double v) { o.network.jitterMs = static_cast<int>(v); })},
    };
}

} // namespace

// The checks run in a fixed order: unknown options or missing values, then help, then stray
// arguments, then the values. So --help with a bad --baud value still shows the help, while --help
// with an unknown option is an error.
CommandLine parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A simulated radio for Orvane: an IC-705, IC-7300, IC-7300MK2 or IC-7760 answering CI-V "
        "on a pseudo-terminal and on the LAN protocol, with a band of stations, a scope, a "
        "transmitter and faults to order. Stop it with Ctrl+C.\n\n"
        "Orvane finds it as it finds a radio on USB, by asking for the transceiver ID (19 00), "
        "once it knows where to look: a pseudo-terminal is no USB port, so give Orvane the "
        "path, as in\n"
        "  orvane-radiosim --model IC-7300 --link /tmp/orvane-radio\n"
        "  orvane --find-radios /tmp/orvane-radio\n"
        "or choose the path as the serial port in Settings > Connection before Find Radio. "
        "It answers at --address (default: the model's own) and at --baud (default: any).");
    const auto helpOption = parser.addHelpOption();
    const auto options = allOptions();
    for (const auto &option : options) {
        // The parser takes a value after an option only if a value name is given, so an empty name
        // makes a switch.
        if (option.valueName.isEmpty())
            parser.addOption(QCommandLineOption(option.name, option.description));
        else
            parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    }

    CommandLine result;
    // Set before the options are applied, so that --user and --password can replace them.
    result.options.network.username = defaultUser;
    result.options.network.password = defaultPassword;
    // parse only reports a failure; process would print the message and end the program itself.
    if (!parser.parse(arguments)) {
        result.outcome = CommandLine::Outcome::error;
        result.text = parser.errorText();
        return result;
    }
    if (parser.isSet(helpOption)) {
        result.outcome = CommandLine::Outcome::help;
        result.text = parser.helpText();
        return result;
    }
    // A word that belongs to no option ends up here, such as a model name typed without --model.
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = CommandLine::Outcome::error;
        result.text = "Unexpected argument: " + parser.positionalArguments().first();
        return result;
    }
    // Goes through the table, not the command line, so with several bad values the one whose row
    // comes first is reported: --baud 1 --model X complains about the model.
    for (const auto &option : options) {
        // Without this test the switches not given would be applied too, and --silent would be on
        // in every run.
        if (!parser.isSet(option.name))
            continue;
        // When an option is repeated, the parser gives its last value: --seed 1 --seed 2 uses 2.
        const auto error = option.apply(result.options, parser.value(option.name));
        if (!error.isEmpty()) {
            // Options of earlier rows may already be stored, so `options` can be half filled and
            // is not to be used after an error.
            result.outcome = CommandLine::Outcome::error;
            result.text = error;
            return result;
        }
    }
    return result;
}

// The path and the ports are asked of the simulator and not taken from the options, because a port
// given as 0 stands for any free one and would say nothing about where to connect.
QStringList startupReport(const RadioSimulator &simulator) {
    const auto &options = simulator.options();
    // An address that was not set falls back to the one of the model.
    const auto address = options.radio.civAddress.value_or(defaultCIVAddress(options.radio.model));
    QStringList lines;
    // The address is padded to two digits and put in capitals in a string of its own, so that
    // toUpper touches neither the model name nor the closing h: 164 becomes "A4h".
    lines << QString("Radio: %1 at CI-V address %2h")
                 .arg(QString::fromUtf8(rawValue(options.radio.model)),
                      QString("%1").arg(address, 2, 16, QChar('0')).toUpper());
    if (options.serial) {
        QString line = "Serial: " + simulator.serialPath();
        if (!options.serialLine.linkPath.isEmpty())
            line += " (also at " + options.serialLine.linkPath + ")";
        lines << line;
    }
    if (options.lan) {
        lines << QString("UDP: %1, control port %2, CI-V port %3, audio port %4")
                     .arg(options.network.address.toString())
                     .arg(simulator.controlPort())
                     .arg(simulator.civPort())
                     .arg(simulator.audioPort());
        // The user name is printed without the password.
        lines << "User: " + options.network.username;
    }
    return lines;
}

} // namespace orvane::sim
