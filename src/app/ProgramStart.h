#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

class QApplication;

namespace orvane::app {

struct CommandLine;

/// The program's arguments as Qt reads them, the program's name first.
QStringList argumentsOf(int argc, char **argv);

/// Writes `text` to `stream` at once, in the terminal's encoding.
void say(std::FILE *stream, const QString &text);

/// What a command line that does not run the application answers: the help or the version on
/// standard output (status 0), or its one line of error on standard error (`usageError`).
int answer(const CommandLine &commandLine);

/// The names the settings and the keychain know the program by; before any application object
/// is made.
void nameTheProgram(const QString &version);

/// The application object of the windows, with the window icon set; none, after saying so in
/// one line, when there is no display to show them on (the status is then `usageError`).
/// `argc` must outlive the application object, as Qt requires.
std::unique_ptr<QApplication> startWindows(int &argc, char **argv);

} // namespace orvane::app
