// A build without the radio simulator refuses --simulator in one line that says why, and takes
// every other command line as a build with it does.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace orvane::app {
namespace {

// Feeds argument lists to parseCommandLine() and compares what comes back: the outcome, the
// simulator's model, the ports to search, the wish to connect and the text. The version and
// whether the build has a simulator are passed in as arguments, so one test program covers both
// kinds of build. The first table sets the two builds against each other, a single test takes the
// search for radios, and the last table mixes Qt's own options with the program's. Nothing is
// started; only the parsed result is looked at.
const QString noSimulator = QStringLiteral(
    "orvane: --simulator: this build has no radio simulator (it was built without the tools)");

// One command line given to one kind of build, with the result expected of it. The name becomes
// part of the test's name, so it must be unique in its table and hold only letters, digits and
// underscores.
struct BuildCase {
    const char *name;
    QStringList arguments;
    bool hasSimulator;
    CommandLine::Outcome outcome;
    // Empty both when no simulator was asked for and when the build refused it; the outcome tells
    // the two apart.
    std::optional<RadioModel> simulator;
    /// The whole text for an error; otherwise found in it.
    QString text;
};

// GoogleTest finds this through the namespace of the argument's type, so it must stay beside the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const BuildCase &c, std::ostream *out) {
    *out << c.name;
}

class CommandLineBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(CommandLineBuild, TakesTheSimulatorOnlyWhereTheBuildHasIt) {
    const auto &c = GetParam();
    // The program is named by its full path here, yet the refusal is still expected to begin with
    // plain "orvane:".
    const auto parsed =
        parseCommandLine(QStringList{QStringLiteral("/usr/bin/orvane")} + c.arguments,
                         QStringLiteral("1.2.3"), c.hasSimulator);
    EXPECT_EQ(parsed.outcome, c.outcome) << parsed.text.toStdString();
    EXPECT_EQ(parsed.simulator, c.simulator);
    // An error is compared to the letter, so rewording the refusal means changing noSimulator too.
    // The help is long and only searched for a piece; a case with QString() as its text asks
    // nothing of it.
    if (c.outcome == CommandLine::Outcome::error)
        EXPECT_EQ(parsed.text, c.text);
    else
        EXPECT_TRUE(parsed.text.contains(c.text)) << parsed.text.toStdString();
}

using Outcome = CommandLine::Outcome;

// The refusal does not depend on what comes with the option: a named model or --reset-settings
// gives the same line. A bare --simulator means ic7300 where the build has one. The help names
// --simulator <MODEL> even in a build without it, and the version text carries the 1.2.3 that the
// test passed in.
INSTANTIATE_TEST_SUITE_P(Builds, CommandLineBuild,
                         ::testing::Values(BuildCase{"simulator",
                                                     {QStringLiteral("--simulator")},
                                                     true,
                                                     Outcome::run,
                                                     RadioModel::ic7300,
                                                     QString()},
                                           BuildCase{"simulator_without_one",
                                                     {QStringLiteral("--simulator")},
                                                     false,
                                                     Outcome::error,
                                                     std::nullopt,
                                                     noSimulator},
                                           BuildCase{"named_model_without_one",
                                                     {QStringLiteral("--simulator=ic705")},
                                                     false,
                                                     Outcome::error,
                                                     std::nullopt,
                                                     noSimulator},
                                           BuildCase{"reset_of_its_settings_without_one",
                                                     {QStringLiteral("--simulator"),
                                                      QStringLiteral("--reset-settings")},
                                                     false,
                                                     Outcome::error,
                                                     std::nullopt,
                                                     noSimulator},
                                           BuildCase{"connect_without_one",
                                                     {QStringLiteral("--connect")},
                                                     false,
                                                     Outcome::run,
                                                     std::nullopt,
                                                     QString()},
                                           BuildCase{"help_without_one",
                                                     {QStringLiteral("--help")},
                                                     false,
                                                     Outcome::help,
                                                     std::nullopt,
                                                     QStringLiteral("--simulator <MODEL>")},
                                           BuildCase{"version_without_one",
                                                     {QStringLiteral("--version")},
                                                     false,
                                                     Outcome::version,
                                                     std::nullopt,
                                                     QStringLiteral("Orvane 1.2.3\n")}),
                         [](const auto &info) { return std::string(info.param.name); });

// The ports after --find-radios are ports to try; without it a word is still a mistake.
TEST(CommandLineFindRadios, TakesPortsOnlyWithTheSearch) {
    const auto parse = [](QStringList arguments) {
        return parseCommandLine(QStringList{QStringLiteral("orvane")} + arguments,
                                QStringLiteral("1.2.3"), true);
    };
    const auto searching = parse({QStringLiteral("--find-radios"), QStringLiteral("/tmp/radio"),
                                  QStringLiteral("/dev/pts/4")});
    // A search is not an outcome of its own: it comes back as run, with findRadios set beside it.
    EXPECT_EQ(searching.outcome, CommandLine::Outcome::run);
    EXPECT_TRUE(searching.findRadios);
    // The ports keep the order in which they were given.
    EXPECT_EQ(searching.portsToSearch,
              (QStringList{QStringLiteral("/tmp/radio"), QStringLiteral("/dev/pts/4")}));

    // Naming no port is valid and leaves the list empty, so the caller has to go by findRadios and
    // not by the list.
    const auto bare = parse({QStringLiteral("--find-radios")});
    EXPECT_TRUE(bare.findRadios);
    EXPECT_TRUE(bare.portsToSearch.isEmpty());

    // The same word that was a port above is an error once --find-radios is missing.
    const auto stray = parse({QStringLiteral("/tmp/radio")});
    EXPECT_EQ(stray.outcome, CommandLine::Outcome::error);
    EXPECT_FALSE(stray.findRadios);
}

// QApplication takes Qt's own options out of the arguments after us, so we must pass over them,
// their values with them, in every form Qt reads, and still read ours around them.
struct QtOptionCase {
    // Serves as the test's name suffix as well, under the same limits as in BuildCase.
    const char *name;
    QStringList arguments;
    Outcome outcome;
    // Written as {} in the table, which means no simulator at all and not the default model.
    std::optional<RadioModel> simulator;
    bool connectAtStart;
};

void PrintTo(const QtOptionCase &c, std::ostream *out) {
    *out << c.name;
}

class CommandLineQtOptions : public ::testing::TestWithParam<QtOptionCase> {};

TEST_P(CommandLineQtOptions, LeavesQtItsOwnOptions) {
    const auto &c = GetParam();
    const auto parsed = parseCommandLine(QStringList{QStringLiteral("orvane")} + c.arguments,
                                         QStringLiteral("1.2.3"), true);
    EXPECT_EQ(parsed.outcome, c.outcome) << parsed.text.toStdString();
    // Shows whether a word was taken for a model: in "-qwindowtitle ic705" the ic705 is the title,
    // so no simulator may come out of it.
    EXPECT_EQ(parsed.simulator, c.simulator);
    EXPECT_EQ(parsed.connectAtStart, c.connectAtStart);
}

// Splits at spaces and knows no quoting, so an argument that itself holds a space can't be written
// this way. "-style fusion" gives two arguments, "-style=fusion" one.
QStringList words(const char *line) {
    return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// An option that takes a value uses up the next word: fusion after -style is passed over, where it
// would otherwise be a stray word and an error. With an equals sign the value is already there, so
// the following --connect is still read. A flag such as -reverse uses up nothing, which leaves
// ic705 as a stray word. Names must match in full, so -styles is refused. A bare --simulator does
// not take -geometry for its model and falls back to ic7300. After "--" even -style is a plain
// word, and so an error.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineQtOptions,
    ::testing::Values(
        QtOptionCase{"style_and_its_value", words("-style fusion"), Outcome::run, {}, false},
        QtOptionCase{"style_with_equals", words("-style=fusion --connect"), Outcome::run, {}, true},
        QtOptionCase{"double_dash_platform",
                     words("--platform offscreen --connect"),
                     Outcome::run,
                     {},
                     true},
        QtOptionCase{"stylesheet_then_ours", words("-stylesheet look.qss --simulator ic705"),
                     Outcome::run, RadioModel::ic705, false},
        QtOptionCase{"geometry_after_a_bare_simulator",
                     words("--simulator -geometry 800x600+0+0 --connect"), Outcome::run,
                     RadioModel::ic7300, true},
        QtOptionCase{"flags_without_values",
                     words("-reverse -widgetcount --connect"),
                     Outcome::run,
                     {},
                     true},
        QtOptionCase{
            "a_value_is_not_our_word", words("-qwindowtitle ic705"), Outcome::run, {}, false},
        QtOptionCase{"a_flag_takes_no_value", words("-reverse ic705"), Outcome::error, {}, false},
        QtOptionCase{"a_near_name_is_not_qts", words("-styles fusion"), Outcome::error, {}, false},
        QtOptionCase{"after_the_end_of_options", words("-- -style"), Outcome::error, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::app
