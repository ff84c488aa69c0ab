/*
 * Holds the steps around starting the program: reading its arguments, naming it, answering on the
 * terminal, and making the application object for the windows. Messages go through one function
 * that encodes and flushes them, so they also work before a QApplication exists.
 */
#include "ProgramStart.h"

#include "app/ApplicationIcon.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcessEnvironment>

namespace orvane::app {

QStringList argumentsOf(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void say(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int answer(const CommandLine &commandLine) {
    if (commandLine.outcome == CommandLine::Outcome::error) {
        say(stderr, commandLine.text + QLatin1Char('\n'));
        return CommandLine::usageError;
    }
    // Unlike the error line, this text is printed as it is, with no newline added.
    say(stdout, commandLine.text);
    return 0;
}

void nameTheProgram(const QString &version) {
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(version);
}

std::unique_ptr<QApplication> startWindows(int &argc, char **argv) {
    // Checked first because Qt ends the process when QApplication finds no platform to start on.
    if (!hasDisplay(QProcessEnvironment::systemEnvironment())) {
        say(stderr, noDisplayMessage() + QLatin1Char('\n'));
        return nullptr;
    }
    // The desktop file's name: Wayland's app id, and what docks match the window to.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    std::unique_ptr<QApplication> application;
    {
        // The block limits the guard to the constructor, so it is gone before the icon is set.
        const PlatformStartGuard guard(CommandLine::usageError);
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setWindowIcon(applicationIcon());
    return application;
}

} // namespace orvane::app
