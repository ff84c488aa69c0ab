/*
 * Feeds parseCommandLine argument lists shaped like a real command line, program name first, and
 * checks what it reports: run with filled SimulatorOptions, help with its text, or error with a
 * message. One table pairs option text with a predicate over the options; another lists input that
 * has to be turned away. The tests start no simulator, so a failure here points at the parsing
 * alone.
 */
#include "radiosim/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::sim {
namespace {

// Each option lands in its own field: a value wired to the wrong one would mislead every test
// that starts the program with it.
struct WiringCase {
    // Without the program name: the loop puts it in front, because the parser takes the first
    // entry for the program.
    QStringList arguments;
    // Called with const options, so the generic lambdas in the table deduce a const reference and
    // can look but not change.
    std::function<bool(const SimulatorOptions &)> holds;
};

// The pairs that switch a link off also check that the other link stays on, so --no-serial cannot
// pass by disabling both. Fractions are compared with == because the text "0.1" and the literal
// 0.1 round to the same double.
TEST(CommandLine, EachOptionSetsItsOwnField) {
    const std::vector<WiringCase> cases = {
        {{"--model", "ic-7760"}, [](auto &o) { return o.radio.model == RadioModel::ic7760; }},
        {{"--address", "0x70"}, [](auto &o) { return o.radio.civAddress == 0x70; }},
        {{"--frequency", "7074000"}, [](auto &o) { return o.radio.initialFrequency == 7'074'000; }},
        {{"--seed", "9"},
         [](auto &o) {
             // One number seeds the radio and both links; if one of them kept its own seed, a run
             // could not be repeated from the command line.
             return o.radio.seed == 9 && o.serialLine.seed == 9 && o.network.seed == 9;
         }},
        {{"--scope-rate", "5"}, [](auto &o) { return o.radio.scopeRate == 5.0; }},
        {{"--retune-every", "3"}, [](auto &o) { return o.radio.retuneEverySeconds == 3.0; }},
        {{"--silent"}, [](auto &o) { return !o.radio.answersCIV; }},
        {{"--answer-every", "4"}, [](auto &o) { return o.radio.answerEveryNth == 4; }},
        {{"--scope-stops-after", "2.5"},
         [](auto &o) { return o.radio.scopeStopsAfterSeconds == 2.5; }},
        {{"--verbose"}, [](auto &o) { return o.verbose; }},
        {{"--no-serial"}, [](auto &o) { return !o.serial && o.lan; }},
        {{"--link", "/tmp/r"}, [](auto &o) { return o.serialLine.linkPath == "/tmp/r"; }},
        {{"--no-echo"}, [](auto &o) { return !o.serialLine.echo; }},
        {{"--baud", "19200"}, [](auto &o) { return o.serialLine.baudRate == 19200; }},
        {{"--serial-drop", "0.1"}, [](auto &o) { return o.serialLine.dropProbability == 0.1; }},
        {{"--hang-up-after", "7"}, [](auto &o) { return o.serialLine.hangUpAfterSeconds == 7.0; }},
        {{"--no-lan"}, [](auto &o) { return !o.lan && o.serial; }},
        {{"--lan-address", "127.0.0.2"},
         [](auto &o) { return o.network.address == QHostAddress("127.0.0.2"); }},
        {{"--control-port", "0"}, [](auto &o) { return o.network.controlPort == 0; }},
        {{"--civ-port", "50012"}, [](auto &o) { return o.network.civPort == 50012; }},
        {{"--audio-port", "50013"}, [](auto &o) { return o.network.audioPort == 50013; }},
        {{"--user", "op"}, [](auto &o) { return o.network.username == "op"; }},
        {{"--password", "pw"}, [](auto &o) { return o.network.password == "pw"; }},
        {{"--hold", "5"}, [](auto &o) { return o.network.holdSeconds == 5.0; }},
        {{"--cooldown", "30"}, [](auto &o) { return o.network.cooldownSeconds == 30.0; }},
        {{"--refuse-control"}, [](auto &o) { return o.network.refuseControl; }},
        {{"--resend-garbage"}, [](auto &o) { return o.network.resendsGarbage; }},
        {{"--no-resend-requests"}, [](auto &o) { return !o.network.asksForLost; }},
        {{"--lose-goodbye"}, [](auto &o) { return o.network.losesGoodbye; }},
        {{"--disconnect-after", "4"},
         [](auto &o) { return o.network.disconnectAfterSeconds == 4.0; }},
        {{"--loss-to-client", "0.1"}, [](auto &o) { return o.network.lossToClient == 0.1; }},
        {{"--loss-from-client", "0.2"}, [](auto &o) { return o.network.lossFromClient == 0.2; }},
        {{"--duplicate", "0.3"}, [](auto &o) { return o.network.duplicate == 0.3; }},
        {{"--reorder", "0.4"}, [](auto &o) { return o.network.reorder == 0.4; }},
        {{"--delay", "25"}, [](auto &o) { return o.network.delayMs == 25; }},
        {{"--jitter", "15"}, [](auto &o) { return o.network.jitterMs == 15; }},
    };
    for (const auto &c : cases) {
        const auto parsed = parseCommandLine(QStringList{"orvane-radiosim"} + c.arguments);
        // EXPECT rather than ASSERT, so one broken option does not hide those after it; the joined
        // arguments name the entry that failed.
        EXPECT_EQ(parsed.outcome, CommandLine::Outcome::run) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(c.holds(parsed.options)) << c.arguments.join(' ').toStdString();
    }
}

// With nothing but the program name given, these are the values a user gets without asking. The
// last check covers both links and the serial echo, which --no-serial, --no-lan and --no-echo
// switch off.
TEST(CommandLine, DefaultsAreAnIc705ForUserOrvane) {
    const auto parsed = parseCommandLine({"orvane-radiosim"});
    ASSERT_EQ(parsed.outcome, CommandLine::Outcome::run);
    EXPECT_EQ(parsed.options.radio.model, RadioModel::ic705);
    EXPECT_EQ(parsed.options.network.username, "orvane");
    EXPECT_EQ(parsed.options.network.password, "orvane");
    EXPECT_TRUE(parsed.options.serial && parsed.options.lan && parsed.options.serialLine.echo);
}

// A user who starts the simulator to try the finder learns from --help where Orvane looks.
TEST(CommandLine, HelpSaysHowOrvaneFindsIt) {
    const auto parsed = parseCommandLine({"orvane-radiosim", "--help"});
    // The outcome decides what the text means, so it is settled before the text is searched.
    ASSERT_EQ(parsed.outcome, CommandLine::Outcome::help);
    EXPECT_TRUE(parsed.text.contains("orvane --find-radios")) << parsed.text.toStdString();
    EXPECT_TRUE(parsed.text.contains("Find Radio"));
}

TEST(CommandLine, RefusesValuesItCannotUse) {
    // The first list has to name its type: the element type is deduced from it, and the bare
    // braces of the others then convert to QStringList.
    for (const QStringList &arguments : {QStringList{"--model", "IC-9999"},
                                         {"--address", "E0"},
                                         {"--serial-drop", "1.5"},
                                         {"--answer-every", "0"},
                                         {"--baud", "12345"},
                                         {"--control-port", "70000"},
                                         {"--hold", "-1"},
                                         {"--cooldown", "-1"},
                                         {"--lan-address", "radio"},
                                         {"--lan-address", "0.0.0.0"},
                                         {"--bogus"},
                                         {"extra"}}) {
        const auto parsed = parseCommandLine(QStringList{"orvane-radiosim"} + arguments);
        EXPECT_EQ(parsed.outcome, CommandLine::Outcome::error) << arguments.join(' ').toStdString();
        // A refusal without a message would leave the user guessing which argument was wrong.
        EXPECT_FALSE(parsed.text.isEmpty());
    }
}

} // namespace
} // namespace orvane::sim
