/*
 * Turns the program's argument list into a `CommandLine` without acting on it: nothing is printed
 * and nothing is ended here. The list is first rewritten, dropping the words Qt takes for itself
 * and joining a bare `--simulator` to its model, and then goes to a QCommandLineParser. The answer
 * is settled in order: a parse error, then help, then version, then the fields of a run, where the
 * first failure returns with its message in `text`. Models are compared in one spelling, lower
 * case without hyphens, which the model lists in help and errors use too.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace orvane::app {

namespace {

// Qt's own options, which QApplication takes out of the arguments itself: those with a value
// (`-style fusion`, `-style=fusion`) and those without.
constexpr const char *qtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
constexpr const char *qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

/// How many words Qt's option at `arguments[i]` takes, its value included; 0 for none of Qt's.
/// Qt reads `-name` and `--name` alike.
qsizetype qtOptionWords(const QStringList &arguments, qsizetype i) {
    QString word = arguments[i];
    if (!word.startsWith(QLatin1Char('-')))
        return 0;
    // One or two leading dashes go, then the name ends at the first `=`: `--style=fusion` and
    // `-style=fusion` both give `style`.
    word.remove(0, word.startsWith(QStringLiteral("--")) ? 2 : 1);
    const auto equals = word.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? word : word.left(equals);
    // A flag counts only without a value: `-reverse` is one word of Qt's, while `-reverse=1` gives
    // 0 and stays in the list for our parser.
    for (const char *flag : qtFlags) {
        if (equals < 0 && name == QLatin1String(flag))
            return 1;
    }
    for (const char *option : qtOptionsWithValue) {
        // `-style fusion` is 2 words, `-style=fusion` is 1. An option that ends the list is 1 as
        // well, so the caller never removes more words than there are.
        if (name == QLatin1String(option))
            return equals >= 0 || i + 1 >= arguments.size() ? 1 : 2;
    }
    return 0;
}

// Builds the list from the same names `modelNamed` compares with, so each name shown in the help
// or in an error is also accepted.
QString modelList() {
    QStringList names;
    for (const auto model : allRadioModels)
        names << commandLineName(model);
    return names.join(QStringLiteral(", "));
}

} // namespace

std::optional<RadioModel> modelNamed(const QString &name) {
    // Both sides are brought to the same spelling before comparing: "IC-7300MK2" becomes
    // "ic7300mk2", which is what `commandLineName` gives for that model.
    const QString wanted = QString(name).remove(QLatin1Char('-')).toLower();
    for (const auto model : allRadioModels) {
        if (commandLineName(model) == wanted)
            return model;
    }
    return std::nullopt;
}

QString commandLineName(RadioModel model) {
    // The length is passed along with the pointer, so the raw name needs no terminating zero.
    const auto raw = rawValue(model);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))
        .remove(QLatin1Char('-'))
        .toLower();
}

CommandLine parseCommandLine(const QStringList &arguments, const QString &version,
                             bool hasSimulator) {
    // Messages and the help name the program without its directory: `/usr/bin/orvane` gives
    // `orvane`. An empty list has no first word to take, so the name is fixed then.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("orvane") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Remote control for Icom transceivers (IC-7760, IC-705, IC-7300, "
                       "IC-7300MK2) over USB or the network.\n\nQt's standard options "
                       "(-platform, -style, -stylesheet, -geometry, -reverse and the others of "
                       "qt6options(7)) are taken as well."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    const QCommandLineOption simulator(
        QStringLiteral("simulator"),
        QStringLiteral("Try Orvane without a radio: run a simulated radio inside the program, "
                       "with settings of its own (your radio's settings and password stay "
                       "untouched). MODEL is one of %1; without it %2. It is set up for USB; "
                       "a model with a network side offers that too, on loopback.")
            .arg(modelList(), commandLineName(defaultSimulatorModel)),
        QStringLiteral("MODEL"));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Connect to the radio at start."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Connect, save a picture of the main window to FILE once the spectrum has "
                       "run for about ten seconds, and quit (PNG unless the name says otherwise). "
                       "Works without a display under QT_QPA_PLATFORM=offscreen."),
        QStringLiteral("FILE"));
    const QCommandLineOption reset(
        QStringLiteral("reset-settings"),
        QStringLiteral("Delete every setting and the network password, after asking on the "
                       "terminal, and exit. With --simulator, the simulator's settings only."));
    parser.addOptions({help, versionOption, simulator, connect, screenshot, reset});
    const QCommandLineOption findRadios(
        QStringLiteral("find-radios"),
        QStringLiteral("Look for radios on the USB serial ports and on each PORT given after the "
                       "options (such as the simulator's pseudo-terminal), print each one found "
                       "(model, port, baud rate, CI-V address, sound device) and exit; the "
                       "status is 1 when none was found. Ports other programs use are left "
                       "alone."));
    parser.addOption(findRadios);
    parser.addPositionalArgument(QStringLiteral("PORT"),
                                 QStringLiteral("With --find-radios: a port to try too."),
                                 QStringLiteral("[PORT...]"));

    // The model is optional: a bare --simulator means the default one, and the word after it,
    // when it is not an option, is the model (`--simulator ic705`, as --help writes it; the
    // program takes no other words). The parser knows only options with a value or without,
    // so the value is written in.
    QStringList normalised = arguments.isEmpty() ? QStringList{program} : arguments;
    // Starts after the program's name. The list shrinks while it is walked, so its size is read
    // anew on each pass.
    for (qsizetype i = 1; i < normalised.size(); ++i) {
        // After `--` each word is an argument and not an option, so the rest is left as it stands
        // for the parser.
        if (normalised[i] == QStringLiteral("--"))
            break;
        // QApplication reads these itself; our parser would read `-style` as -s -t -y -l -e.
        if (const auto words = qtOptionWords(normalised, i); words > 0) {
            // The word after the removed ones now sits at `i`, so the index steps back to meet it.
            // With `orvane -style fusion --connect`, two words go at 1, `i` becomes 0 and the
            // loop's increment brings it to 1, where `--connect` now is.
            normalised.remove(i, words);
            --i;
            continue;
        }
        // Only the bare form is rewritten; `--simulator=ic705` already carries its value and
        // passes unchanged.
        if (normalised[i] != QStringLiteral("--simulator"))
            continue;
        const bool modelFollows =
            i + 1 < normalised.size() && !normalised[i + 1].startsWith(QLatin1Char('-'));
        // `takeAt` removes the model's word as it joins it: `--simulator ic705` becomes the single
        // word `--simulator=ic705`. Left in the list, `ic705` would also count as a positional
        // argument and be refused below.
        normalised[i] =
            QStringLiteral("--simulator=") +
            (modelFollows ? normalised.takeAt(i + 1) : commandLineName(defaultSimulatorModel));
    }

    CommandLine result;
    // Returns a copy of `result`; fields filled before the failure keep their values, so a caller
    // has to look at `outcome` first. Both texts go in with one `arg` call, so a `%1` typed by the
    // user inside the message is not replaced in turn.
    auto fail = [&](const QString &message) {
        result.outcome = CommandLine::Outcome::error;
        result.text = QStringLiteral("%1: %2 (see %1 --help)").arg(program, message);
        return result;
    };
    // `parse` reports an error by returning false, where `process` would print it and end the
    // program itself.
    if (!parser.parse(normalised))
        return fail(parser.errorText());
    // Help and version come before the checks on values, so `--help --simulator=nonsense` still
    // shows the help. An unknown option has already failed in the parser.
    if (parser.isSet(help)) {
        result.outcome = CommandLine::Outcome::help;
        // Without an application object the parser cannot know the program's name.
        result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.outcome = CommandLine::Outcome::version;
        result.text = QStringLiteral("Orvane %1\n").arg(version);
        return result;
    }
    // Positional words are accepted as ports with `--find-radios` only; without it the first one
    // is named in the error.
    result.findRadios = parser.isSet(findRadios);
    if (result.findRadios)
        result.portsToSearch = parser.positionalArguments();
    else if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (parser.isSet(simulator)) {
        // Does not go through `fail`, whose hint at `--help` would not lead anywhere: the help
        // lists `--simulator` in this build too.
        if (!hasSimulator) {
            result.outcome = CommandLine::Outcome::error;
            result.text = QStringLiteral("%1: --simulator: this build has no radio simulator (it "
                                         "was built without the tools)")
                              .arg(program);
            return result;
        }
        const QString name = parser.value(simulator);
        result.simulator = modelNamed(name);
        if (!result.simulator)
            return fail(
                QStringLiteral("--simulator: \"%1\" is not a model (%2)").arg(name, modelList()));
    }
    result.resetSettings = parser.isSet(reset);
    if (parser.isSet(screenshot)) {
        // Resetting takes the place of starting, and a picture needs the window of a started
        // program.
        if (result.resetSettings)
            return fail(QStringLiteral("--screenshot and --reset-settings do not go together"));
        result.screenshotFile = parser.value(screenshot);
        // The parser is content with an empty value, as in `--screenshot=`, so it is caught here.
        if (result.screenshotFile->isEmpty())
            return fail(QStringLiteral("--screenshot needs a file name"));
    }
    result.connectAtStart = parser.isSet(connect) || result.screenshotFile.has_value();
    return result;
}

} // namespace orvane::app
