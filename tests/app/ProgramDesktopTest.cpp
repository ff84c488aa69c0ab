// The orvane program as a desktop user meets it: the picture it saves of its own window, the
// settings reset that asks first, and a damaged settings file that a run leaves as it was.
// Each run has a home of its own, with no keychain service and no display.

#include "ui/window/MainWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

struct DesktopRun {
    int status = -1;
    QString out;
    QString err;
};

/// Runs the program offscreen in `home`, typing `typed` on its standard input.
DesktopRun runInHome(const QTemporaryDir &home, const QStringList &arguments,
                     const QByteArray &typed = {}) {
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // No audio server here: the program says so in its banner and goes on.
    environment.insert(QStringLiteral("PULSE_SERVER"), home.filePath(QStringLiteral("no-pulse")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home.path());
    process.start(QStringLiteral(ORVANE_PROGRAM), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(typed);
    process.closeWriteChannel();
    // Generous: the picture waits for some seconds of spectrum, and a loaded machine is slow.
    if (!process.waitForFinished(240'000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QStringList filesUnder(const QString &directory) {
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(directory).relativeFilePath(it.next());
    files.sort();
    return files;
}

/// Pixels of the spectrum trace's colour (cyan); the fill under it is much darker.
int tracePixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() < 100 && colour.green() > 150 && colour.blue() > 150)
                ++count;
        }
    }
    return count;
}

TEST(ProgramScreenshot, SavesTheMainWindowWithItsSpectrumAndQuits) {
    QTemporaryDir home;
    const QString picture = home.filePath(QStringLiteral("pictures/orvane.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
    const auto finished =
        runInHome(home, {QStringLiteral("--simulator"), QStringLiteral("--screenshot"), picture});
    ASSERT_EQ(finished.status, 0) << finished.err.toStdString();

    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), MainWindow::minimumContentSize.width());
    EXPECT_GT(image.height(), MainWindow::minimumContentSize.height());
    EXPECT_GT(tracePixels(image), 500) << "no spectrum trace in the picture";
    // The settings in the configuration folder, the picture where asked; nothing else.
    EXPECT_EQ(filesUnder(home.path()), (QStringList{QStringLiteral("config/Orvane/simulator.conf"),
                                                    QStringLiteral("pictures/orvane.png")}));
}

TEST(ProgramScreenshot, SaysWhyWhenTheConnectionFails) {
    QTemporaryDir home;
    const auto finished =
        runInHome(home, {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(finished.status, 1);
    EXPECT_TRUE(finished.err.contains(
        QStringLiteral("orvane: no screenshot: the connection failed: No serial port selected.")))
        << finished.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("x.png"))));
}

struct ProgramResetCase {
    const char *name;
    QByteArray typed;
    bool resets;
};

class ProgramReset : public ::testing::TestWithParam<ProgramResetCase> {};

TEST_P(ProgramReset, AsksOnTheTerminalFirst) {
    const auto &c = GetParam();
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("config/Orvane/simulator.conf"));
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(QStringLiteral("baudRate"), 9600);
    }
    const auto finished = runInHome(
        home, {QStringLiteral("--simulator"), QStringLiteral("--reset-settings")}, c.typed);
    EXPECT_EQ(finished.status, 0) << finished.err.toStdString();
    EXPECT_TRUE(finished.out.startsWith(
        QStringLiteral("This deletes the simulator's settings (%1). Reset? [y/N] ").arg(file)))
        << finished.out.toStdString();
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("baudRate")),
              !c.resets);
    EXPECT_TRUE(finished.out.endsWith(c.resets ? QStringLiteral("Settings reset.\n")
                                               : QStringLiteral("Nothing was changed.\n")));
}

INSTANTIATE_TEST_SUITE_P(Answers, ProgramReset,
                         ::testing::Values(ProgramResetCase{"yes", "y\n", true},
                                           ProgramResetCase{"no", "n\n", false},
                                           ProgramResetCase{"closedTerminal", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The window is built, reads the file and tries to connect (there is no port, so the try ends
// the run), and the file is byte for byte what it was.
TEST(ProgramDamagedSettings, ARunLeavesAFileItCouldNotReadWholeAsItWas) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("config/Orvane/Orvane.conf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    const QByteArray contents("[General]\nrigModel=IC-9700\nbaudRate=19200\n\x01\xfe [[\n"
                              "tuningStepHz=5\nwaterfallTheme=ember\n");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    const auto finished =
        runInHome(home, {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(finished.status, 1) << finished.err.toStdString();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), contents);
}

} // namespace
} // namespace orvane::app
