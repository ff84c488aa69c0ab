// `orvane --find-radios` run as a user runs it, against the simulator on a pseudo-terminal: the
// radio it finds printed with everything needed to connect, and without one the status 1 and
// what was tried.

#include "radiosim/RadioSimulator.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

// Both tests start a simulated radio in this process, run the real program as a child against its
// serial port, and check the exit status and the two output streams. The test waits for the child
// without running an event loop, so the simulator has to answer without one. The radio stays in a
// local variable so that it outlives the search. A status of -1 means the program crashed or ran
// out of time.
struct Ran {
    int status = -1;
    QString out;
    QString err;
};

Ran findRadios(const QStringList &ports) {
    QTemporaryDir home;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // No display is needed to search.
    for (const auto *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVANE_PROGRAM),
                  QStringList{QStringLiteral("--find-radios")} + ports);
    // After 30 seconds the child is killed and waited for, so it is gone before its temporary home
    // is deleted.
    if (!process.waitForFinished(30'000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // An exit code means something only after a normal exit; a crash becomes -1 but keeps its
    // output.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Takes a copy, so the caller can still read its own options afterwards.
std::unique_ptr<sim::RadioSimulator> started(sim::SimulatorOptions options) {
    options.lan = false;
    auto simulator = std::make_unique<sim::RadioSimulator>(std::move(options));
    // A true result means the start failed. ASSERT_FALSE cannot be used in a function that returns
    // a value.
    EXPECT_FALSE(simulator->start());
    return simulator;
}

TEST(FindRadiosProgram, PrintsTheRadioItFindsOnAPortGiven) {
    QTemporaryDir folder;
    sim::SimulatorOptions options;
    options.radio.model = RadioModel::ic7300;
    options.serialLine.baudRate = 38400;
    options.serialLine.linkPath = folder.filePath(QStringLiteral("radio"));
    const auto radio = started(options);

    // Nothing creates "gone": a port that cannot be searched is reported on standard error, yet
    // the status stays 0 because the other one has a radio.
    const auto ran = findRadios({options.serialLine.linkPath, folder.filePath("gone")});
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.startsWith(QStringLiteral("IC-7300 on %1: 38400 baud, CI-V address 94h, ")
                                       .arg(options.serialLine.linkPath)))
        << ran.out.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("Skipped %1").arg(folder.filePath("gone"))))
        << ran.err.toStdString();
}

TEST(FindRadiosProgram, SaysWhatItTriedWhenNoRadioAnswers) {
    sim::SimulatorOptions options;
    // The port still opens, so the search goes through its rates and addresses in vain.
    options.radio.answersCIV = false;
    const auto radio = started(options);

    const auto ran = findRadios({radio->serialPath()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("No radio found")));
    EXPECT_TRUE(ran.err.contains(
        radio->serialPath() + QStringLiteral(": no answer at 115200, 57600, 38400, 19200, "
                                             "9600 baud from CI-V addresses B2h, A4h, 94h, B6h")))
        << ran.err.toStdString();
}

} // namespace
} // namespace orvane::app
