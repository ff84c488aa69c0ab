/*
 * Checks how the station server's settings text is read and edited, which names and passwords it
 * accepts, and how password hashes are made and matched. parseServerConfig returns a config
 * together with a list of problems, so a bad line costs its own setting and leaves the others
 * standing. withUser edits the same text, and one case feeds its result back through the parser.
 * The parser takes a user's hash as given, so short strings such as h1 do there, while the hash
 * format has a case of its own. The cases share no state.
 */
#include "ServerConfig.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace orvane::server {
namespace {

// Parses a text with nothing wrong first, where padding, a missing space around the equals sign, a
// blank line, a remark and a CR LF ending must not matter. Then it parses one good line followed
// by the table of bad ones and pairs the problems with the lines in order.
TEST(ServerConfig, ReadsEveryKeyAndReportsEachBadLineByNumberKeepingTheRest) {
    const auto parsed = parseServerConfig("# the station\n"
                                          "listen = 192.0.2.1\n"
                                          "control-port = 50101\n"
                                          "civ-port=50102\n"
                                          "  audio-port =  50103  \n"
                                          "\n"
                                          "serial-port = /dev/ttyUSB0\n"
                                          "baud-rate = 19200\n"
                                          "radio-name = IC-7300\n"
                                          "audio-input = alsa_input.usb-codec\n"
                                          "audio-output = alsa_output.usb-codec\n"
                                          "clients = 3\n"
                                          "hold = 30\n"
                                          "user = alice pbkdf2-sha256:1:AA==:BB== transmit\n"
                                          "user = bob pbkdf2-sha256:1:CC==:DD==\r\n");
    EXPECT_TRUE(parsed.problems.empty());
    const auto &config = parsed.config;
    EXPECT_EQ(config.listenAddress, "192.0.2.1");
    EXPECT_EQ(config.controlPort, 50101);
    EXPECT_EQ(config.civPort, 50102);
    EXPECT_EQ(config.audioPort, 50103);
    EXPECT_EQ(config.serialPort, "/dev/ttyUSB0");
    EXPECT_EQ(config.baudRate, 19200);
    EXPECT_EQ(config.radioName, "IC-7300");
    EXPECT_EQ(config.audioInput, "alsa_input.usb-codec");
    EXPECT_EQ(config.audioOutput, "alsa_output.usb-codec");
    EXPECT_EQ(config.holdSeconds, 30);
    EXPECT_EQ(config.clients, 3);
    ASSERT_EQ(config.users.size(), 2u);
    EXPECT_EQ(config.users[0].passwordHash, "pbkdf2-sha256:1:AA==:BB==");
    EXPECT_TRUE(config.users[0].mayTransmit);
    // Bob's line ends in CR LF, so this equality also shows that the CR does not stick to the
    // hash. Without the third word the right to transmit stays off.
    EXPECT_EQ(config.user("bob")->passwordHash, "pbkdf2-sha256:1:CC==:DD==");
    EXPECT_FALSE(config.user("bob")->mayTransmit);
    EXPECT_EQ(config.user("carol"), nullptr);

    struct Case {
        const char *line;
        const char *problem; // the start of the message
    };
    const Case bad[] = {
        {"control-port = 0", "control-port: a port"},
        {"civ-port = 65536", "civ-port: a port"},
        {"audio-port = 5x", "audio-port: a port"},
        {"baud-rate = fast", "baud-rate:"},
        {"hold = 0", "hold:"},
        {"clients = 9", "clients: from 1 to 8"},
        {"serial-port =", "serial-port:"},
        {"audio-output =", "audio-output: a PulseAudio device"},
        {"no equals sign", "expected key = value"},
        {"colour = red", "unknown key colour"},
        {"user = alice", "user: NAME HASH"},
        {"user = alice hash listen", "user: NAME HASH"},
        {"user = an-overly-long-user-name hash", "user: a name"},
        {"user = dup h1", ""}, // the first of two is fine
        {"user = dup h2", "user: dup is given twice"},
    };
    std::string text = "serial-port = /dev/ttyACM0\n";
    for (const auto &c : bad)
        text += std::string(c.line) + "\n";
    const auto withProblems = parseServerConfig(text);
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        // An entry with no expected message must not use up a problem, so next stays where it is
        // and falls behind i from here on.
        if (*bad[i].problem == '\0')
            continue;
        // Stops the test before the index below runs past the end when fewer problems came back
        // than expected.
        ASSERT_LT(next, withProblems.problems.size()) << bad[i].line;
        const auto &problem = withProblems.problems[next++];
        EXPECT_EQ(problem.line, static_cast<int>(i) + 2) << bad[i].line;
        // rfind with position 0 can match only at the start, so this is a test for a prefix and
        // the rest of the message may change freely.
        EXPECT_EQ(problem.message.rfind(bad[i].problem, 0), 0u)
            << bad[i].line << ": " << problem.message;
    }
    EXPECT_EQ(next, withProblems.problems.size()) << "no other line was reported";
    EXPECT_EQ(withProblems.config.serialPort, "/dev/ttyACM0") << "the good lines still count";
    EXPECT_EQ(withProblems.config.controlPort, 50001) << "a bad value leaves the default";
    // Of the two dup lines the first wins: the second is reported and does not overwrite h1. The
    // other bad user lines add nobody.
    ASSERT_EQ(withProblems.config.users.size(), 1u);
    EXPECT_EQ(withProblems.config.users[0].passwordHash, "h1");
}

// The input lacks a final newline on purpose: both the replaced and the extended text must end in
// one, and an appended line must not run into the last. Replacing alice with false also drops her
// transmit word.
TEST(ServerConfig, AddingAUserReplacesItsLineInPlaceOrAppendsOneAndKeepsTheRest) {
    const std::string text = "# mine\nuser = alice old transmit\nserial-port = /dev/ttyUSB0";
    EXPECT_EQ(withUser(text, {"alice", "new", false}),
              "# mine\nuser = alice new\nserial-port = /dev/ttyUSB0\n");
    EXPECT_EQ(
        withUser(text, {"bob", "h", true}),
        "# mine\nuser = alice old transmit\nserial-port = /dev/ttyUSB0\nuser = bob h transmit\n");
    EXPECT_EQ(withUser("", {"bob", "h", false}), "user = bob h\n");
    const auto reread = parseServerConfig(withUser(text, {"bob", "h", true}));
    EXPECT_TRUE(reread.problems.empty());
    EXPECT_TRUE(reread.config.user("bob")->mayTransmit);
}

// The limit is 16 bytes: the 16-character text passes and the 17-character one fails. A space is
// allowed in a password but not in a name, where it would split the user line; bytes outside ASCII
// and control characters are refused in both.
TEST(ServerConfig, NamesAndPasswordsAreWhatTheLoginPacketCarriesUnchanged) {
    struct Case {
        std::string text;
        bool name, password;
    };
    const Case cases[] = {
        {"alice", true, true},
        {"", false, false},
        {"sixteen-chars-ok", true, true},
        {"seventeen-chars-x", false, false},
        {"two words", false, true},
        {"caf\xC3\xA9", false, false},
        {"tab\there", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isValidUserName(c.text), c.name) << c.text;
        EXPECT_EQ(isValidPassword(c.text), c.password) << c.text;
    }
}

TEST(PasswordHash, AHashIsSaltedAndOnlyItsOwnPasswordMatchesIt) {
    // 1000 iterations keep the test quick; the count is written into the hash, so verify needs no
    // other setting.
    const auto hash = PasswordHash::make("correct horse", 1000);
    EXPECT_EQ(hash.find("correct"), std::string::npos) << "no clear text in it";
    EXPECT_TRUE(PasswordHash::isWellFormed(hash));
    EXPECT_TRUE(PasswordHash::verify("correct horse", hash));
    EXPECT_FALSE(PasswordHash::verify("correct hors", hash));
    EXPECT_FALSE(PasswordHash::verify("", hash));
    EXPECT_NE(PasswordHash::make("correct horse", 1000), hash) << "a new salt each time";

    // Apart from the first two, each entry breaks one part: a missing key, another algorithm, a
    // zero or overflowing iteration count, a short key, an unreadable salt. Where the key is not
    // at fault it is cut from the real hash after the last colon, so its length is right.
    const std::string damaged[] = {
        "",
        "plain",
        "pbkdf2-sha256:1000:c2FsdA==",
        "md5:1000:c2FsdA==:AA==",
        "pbkdf2-sha256:0:c2FsdA==:" + hash.substr(hash.rfind(':') + 1),
        "pbkdf2-sha256:99999999999:c2FsdA==:" + hash.substr(hash.rfind(':') + 1),
        "pbkdf2-sha256:1000:c2FsdA==:c2hvcnQ=", // a key of the wrong length
        "pbkdf2-sha256:1000:!!!:" + hash.substr(hash.rfind(':') + 1)};
    // Damaged text must give a plain false from verify as well, since a login may meet it in a
    // settings file edited by hand.
    for (const auto &text : damaged) {
        EXPECT_FALSE(PasswordHash::isWellFormed(text)) << text;
        EXPECT_FALSE(PasswordHash::verify("correct horse", text)) << text;
    }
}

} // namespace
} // namespace orvane::server
