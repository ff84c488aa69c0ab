// The orvane program run as a user runs it: its command line, its answer when there is no
// display, and a simulated radio run ended by SIGTERM, each in an environment of its own.

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;

enum class Display {
    none,      ///< no X, no Wayland, no platform named
    offscreen, ///< QT_QPA_PLATFORM=offscreen
    refused    ///< the X platform asked for, on a display that is not there
};

/// An environment with nothing of the caller's display or settings in it.
QProcessEnvironment environmentWith(Display display, const QTemporaryDir &home) {
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (display == Display::offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (display == Display::refused) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876"));
    }
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    return environment;
}

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

Finished run(const QStringList &arguments, Display display) {
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(environmentWith(display, home));
    process.start(QStringLiteral(ORVANE_PROGRAM), arguments);
    if (!process.waitForFinished(30'000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

const QString noDisplayLine =
    QStringLiteral("orvane: there is no display to show the window on; run it in a desktop "
                   "session, or headless with QT_QPA_PLATFORM=offscreen or xvfb-run\n");

struct EndingCase {
    const char *name;
    QStringList arguments;
    Display display;
    int status;
    /// Found in standard output, or (when it starts with "orvane:") the whole standard error.
    QString says;
};

void PrintTo(const EndingCase &c, std::ostream *out) {
    *out << c.name;
}

class ProgramEnds : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ProgramEnds, WithItsStatusAndOneAnswer) {
    const auto &c = GetParam();
    const auto finished = run(c.arguments, c.display);
    EXPECT_EQ(finished.status, c.status) << finished.err.toStdString();
    if (c.says.startsWith(QStringLiteral("orvane:"))) {
        EXPECT_EQ(finished.err.count(QLatin1Char('\n')), 1) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.startsWith(c.says)) << finished.err.toStdString();
        EXPECT_TRUE(finished.out.isEmpty());
    } else {
        EXPECT_TRUE(finished.out.contains(c.says)) << finished.out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramEnds,
    ::testing::Values(
        EndingCase{
            "help", {QStringLiteral("--help")}, Display::none, 0, QStringLiteral("--simulator")},
        EndingCase{"short_help",
                   {QStringLiteral("-h")},
                   Display::none,
                   0,
                   QStringLiteral("Usage: orvane")},
        EndingCase{"version",
                   {QStringLiteral("--version")},
                   Display::none,
                   0,
                   QStringLiteral("Orvane " ORVANE_VERSION "\n")},
        EndingCase{"bad_model",
                   {QStringLiteral("--simulator=ic9700")},
                   Display::offscreen,
                   2,
                   QStringLiteral("orvane: --simulator: \"ic9700\" is not a model")},
        EndingCase{"bad_model_as_a_separate_word",
                   {QStringLiteral("--simulator"), QStringLiteral("ic9700")},
                   Display::offscreen,
                   2,
                   QStringLiteral("orvane: --simulator: \"ic9700\" is not a model")},
        EndingCase{"a_word_without_an_option",
                   {QStringLiteral("ic705")},
                   Display::offscreen,
                   2,
                   QStringLiteral("orvane: unexpected argument \"ic705\"")},
        EndingCase{"unknown_option",
                   {QStringLiteral("--frobnicate")},
                   Display::offscreen,
                   2,
                   QStringLiteral("orvane: Unknown option 'frobnicate'")},
        EndingCase{"screenshot_without_a_file",
                   {QStringLiteral("--screenshot")},
                   Display::offscreen,
                   2,
                   QStringLiteral("orvane: Missing value after '--screenshot'.")},
        EndingCase{"screenshot_and_reset",
                   {QStringLiteral("--screenshot=x.png"), QStringLiteral("--reset-settings")},
                   Display::offscreen,
                   2,
                   QStringLiteral("orvane: --screenshot and --reset-settings do not go together")},
        EndingCase{"no_display", {}, Display::none, 2, noDisplayLine},
        EndingCase{"no_display_with_a_simulator",
                   {QStringLiteral("--simulator")},
                   Display::none,
                   2,
                   noDisplayLine},
        EndingCase{"display_refused", {}, Display::refused, 2, noDisplayLine}),
    [](const auto &info) { return std::string(info.param.name); });

// A settings folder that cannot be made (a file stands where it would go) ends the try at once
// with the reason, instead of a window on a simulator the settings do not reach.
TEST(ProgramSimulator, EndsWhenItsSettingsCannotBeWritten) {
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess process;
    process.setProcessEnvironment(environmentWith(Display::offscreen, home));
    process.start(QStringLiteral(ORVANE_PROGRAM), {QStringLiteral("--simulator")});
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral(
        "orvane: the radio simulator could not start: its settings could not be written to ")))
        << said.toStdString();
}

struct RunningCase {
    const char *name;
    QStringList arguments;
    const char *model;
    const char *connectionType;
    /// Filled in for every model, so that the network can be switched to (for an IC-7300 the
    /// simulator plays the station server that puts it there).
    const char *host;
};

void PrintTo(const RunningCase &c, std::ostream *out) {
    *out << c.name;
}

class ProgramRuns : public ::testing::TestWithParam<RunningCase> {};

// The simulator's settings are written once it runs, in a file of their own; SIGTERM then ends
// the program through its shutdown, with status 0.
TEST_P(ProgramRuns, UnderTheSimulatorsOwnSettingsUntilSIGTERM) {
    const auto &c = GetParam();
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(environmentWith(Display::offscreen, home));
    process.start(QStringLiteral(ORVANE_PROGRAM), c.arguments);
    ASSERT_TRUE(process.waitForStarted());

    const QString file = home.filePath(QStringLiteral("config/Orvane/simulator.conf"));
    // Watched as text: QSettings would keep what it read of the file in a cache of this
    // process, and a rewrite within one tick of the file system's clock, at the size it had,
    // would never be seen. The program replaces the file whole, so a read sees all or nothing.
    const QByteArray connected = QByteArray("\nconnectionType=") + c.connectionType + '\n';
    const bool written = testing::spinUntil(
        [&] {
            QFile stored(file);
            return (stored.open(QIODevice::ReadOnly) && stored.readAll().contains(connected)) ||
                   process.state() == QProcess::NotRunning;
        },
        20s);
    EXPECT_TRUE(written) << "the program still runs; so far it said: "
                         << process.readAllStandardError().toStdString()
                         << (QFile::exists(file) ? "" : " (and there is no settings file)");
    const QSettings stored(file, QSettings::IniFormat);
    EXPECT_EQ(stored.value("rigModel").toString(), QLatin1String(c.model));
    EXPECT_EQ(stored.value("connectionType").toString(), QLatin1String(c.connectionType));
    EXPECT_EQ(stored.value("networkHost").toString(), QLatin1String(c.host));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("config/Orvane/Orvane.conf"))))
        << "the user's own settings were touched";

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramRuns,
    ::testing::Values(
        RunningCase{
            "default_model", {QStringLiteral("--simulator")}, "IC-7300", "usb", "127.0.0.1"},
        RunningCase{"ic705_connected",
                    {QStringLiteral("--simulator=ic705"), QStringLiteral("--connect")},
                    "IC-705",
                    "usb",
                    "127.0.0.1"},
        RunningCase{
            "ic7760_as_a_separate_word",
            {QStringLiteral("--simulator"), QStringLiteral("ic7760"), QStringLiteral("--connect")},
            "IC-7760",
            "usb",
            "127.0.0.1"},
        RunningCase{"ic7300mk2",
                    {QStringLiteral("--simulator=IC-7300MK2")},
                    "IC-7300MK2",
                    "usb",
                    "127.0.0.1"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::app
