/*
 * Runs the simulator executable as a separate process and checks what a user or a script sees of
 * it: the help text, the start-up lines, the exit on SIGTERM and the verbose log. Each test starts
 * its own QProcess; the ones that need live output collect whole lines until the expected number
 * has arrived. The verbose test takes the pseudo-terminal path from a printed line and talks to
 * the program through it, so the order and wording of the start-up lines are fixed here.
 */
#include "PtyClient.h"

#include "protocol/CIVFrame.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The macro has to be defined when this file is compiled and to name the executable that is run.
const QString program = ORVANE_RADIOSIM_PROGRAM;

TEST(Program, HelpExplainsEveryOption) {
    QProcess process;
    process.start(program, {"--help"});
    ASSERT_TRUE(process.waitForFinished(10'000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Each name is looked up with a space after it, so a longer option that merely begins with it
    // does not count. A name followed directly by a comma or a line break fails too.
    for (const char *option : {"--model",
                               "--address",
                               "--frequency",
                               "--seed",
                               "--scope-rate",
                               "--retune-every",
                               "--silent",
                               "--answer-every",
                               "--scope-stops-after",
                               "--no-serial",
                               "--link",
                               "--no-echo",
                               "--serial-drop",
                               "--hang-up-after",
                               "--no-lan",
                               "--lan-address",
                               "--control-port",
                               "--civ-port",
                               "--audio-port",
                               "--user",
                               "--password",
                               "--hold",
                               "--refuse-control",
                               "--disconnect-after",
                               "--loss-to-client",
                               "--loss-from-client",
                               "--duplicate",
                               "--reorder",
                               "--delay",
                               "--verbose"})
        EXPECT_TRUE(help.contains(QString(option) + " ")) << option;
}

TEST(Program, PrintsWhereItListensAndStopsCleanlyOnSigterm) {
    QTemporaryDir directory;
    const auto link = directory.filePath("radio");
    QStringList arguments = {"--link", link};
    // Port 0 asks the system for free ports, so the test cannot collide with ports already in use.
    arguments << "--control-port"
              << "0"
              << "--civ-port"
              << "0"
              << "--audio-port"
              << "0";
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10'000));
    QStringList lines;
    const int expected = 4;
    // One notification may bring part of a line or several lines, so the inner loop takes whole
    // lines only. The ten seconds apply to each wait, not to the loop as a whole.
    while (lines.size() < expected && process.waitForReadyRead(10'000)) {
        while (process.canReadLine())
            lines << QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ASSERT_EQ(lines.size(), expected) << process.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], "Radio: IC-705 at CI-V address A4h");
    EXPECT_TRUE(lines[1].startsWith("Serial: /dev/pts/")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("(also at " + link + ")"));
    if (expected == 4) {
        EXPECT_TRUE(lines[2].startsWith("UDP: 127.0.0.1, control port ")) << lines[2].toStdString();
        EXPECT_EQ(lines[3], "User: orvane");
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(10'000));
    // A process that SIGTERM kills outright is reported as CrashExit, so NormalExit shows that the
    // program handled the signal itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

TEST(Program, VerboseTellsEachCommandAndItsAnswerWithATimestamp) {
    QProcess process;
    process.start(program, {"--verbose", "--no-lan", "--model", "IC-705"});
    ASSERT_TRUE(process.waitForStarted(10'000));
    QStringList lines;
    // The count is the total since the start, not the number of further lines, because `lines`
    // keeps growing.
    const auto readUntil = [&](int count) {
        while (lines.size() < count && process.waitForReadyRead(10'000)) {
            while (process.canReadLine())
                lines << QString::fromLocal8Bit(process.readLine()).trimmed();
        }
        return lines.size() >= count;
    };
    ASSERT_TRUE(readUntil(2)) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(lines[1].startsWith("Serial: ")) << lines[1].toStdString();
    {
        // Dropping the 8 characters of "Serial: " leaves the bare path, as no link is asked for
        // here.
        orvane::sim::testing::PtyClient client(lines[1].mid(8));
        using orvane::Bytes;
        client.send(orvane::encodeFrame(0xA4, 0x05, Bytes{0x00, 0x40, 0x07, 0x14, 0x00}));
        // 250 MHz, where the IC-705 does not tune
        client.send(orvane::encodeFrame(0xA4, 0x05, Bytes{0x00, 0x00, 0x00, 0x50, 0x02}));
        ASSERT_TRUE(readUntil(4));
    }
    const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ");
    EXPECT_TRUE(stamp.match(lines[2]).hasMatch()) << lines[2].toStdString();
    // The stamp takes 12 characters and a space, so the text starts at 13. The bytes 00 40 07 14
    // 00 carry the lowest digits first: reversed they read 0014074000, or 14.074.000.
    EXPECT_EQ(lines[2].mid(13), "05 set frequency 14.074.000 -> FB");
    EXPECT_EQ(lines[3].mid(13), "05 set frequency 250.000.000 -> FA");
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10'000));
}

} // namespace
