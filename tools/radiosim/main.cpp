// orvane-radiosim: a simulated radio on a pseudo-terminal and on the LAN protocol, until
// SIGINT or SIGTERM.

#include "radiosim/CommandLine.h"
#include "radiosim/RadioSimulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTime>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// End 0 is watched by the event loop and end 1 is written by the signal handler. They are global
// because a handler receives nothing but the signal number.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop learns of the signal from the pipe.
void onSignal(int) {
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

// Flushed after each line, since stdout into a pipe or file is block-buffered and a reader would
// otherwise see the lines late.
void printLine(const QString &line) {
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orvane-radiosim");

    const auto commandLine = orvane::sim::parseCommandLine(app.arguments());
    if (commandLine.outcome == orvane::sim::CommandLine::Outcome::help) {
        std::fprintf(stdout, "%s", commandLine.text.toLocal8Bit().constData());
        return 0;
    }
    // Exit status 2 means a bad command line; 1 means that the socket pair or the simulator could
    // not be set up.
    if (commandLine.outcome == orvane::sim::CommandLine::Outcome::error) {
        std::fprintf(stderr, "orvane-radiosim: %s\n", commandLine.text.toLocal8Bit().constData());
        return 2;
    }

    // The pair must exist before the handlers are installed, because the handler writes to it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::perror("orvane-radiosim: socketpair");
        return 1;
    }
    // The byte is never read back: the first activation quits the loop, so one is enough. A signal
    // that comes before the loop runs leaves its byte waiting here and still ends the program.
    QSocketNotifier stopRequest(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopRequest, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    // Both listeners are set before start(), so that lines reported while starting are printed
    // too.
    orvane::sim::RadioSimulator simulator(commandLine.options);
    simulator.setEventListener(
        [](const std::string &line) { printLine(QString::fromStdString(line)); });
    if (commandLine.options.verbose) {
        simulator.setTrafficListener([](const std::string &line) {
            printLine(QTime::currentTime().toString("HH:mm:ss.zzz") + " " +
                      QString::fromStdString(line));
        });
    }
    // start() gives an error text on failure and nothing on success.
    if (const auto error = simulator.start()) {
        std::fprintf(stderr, "orvane-radiosim: %s\n", error->toLocal8Bit().constData());
        return 1;
    }
    for (const auto &line : orvane::sim::startupReport(simulator))
        printLine(line);

    const int status = QCoreApplication::exec();
    simulator.stop();
    return status;
}
