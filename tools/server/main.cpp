// orvane-server: a radio on USB served on the network with the radio's own protocol.

#include "PasswordHash.h"
#include "ServerConfig.h"
#include "StationServer.h"

#include "runtime/QtClock.h"
#include "transport/SerialTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace orvane::server;

constexpr const char *usage =
    "Usage: orvane-server [options]\n"
    "Serves a radio on its USB serial port to Orvane elsewhere, with the radio's own network\n"
    "protocol: Orvane connects to it as to a network radio. The configuration is\n"
    "$XDG_CONFIG_HOME/Orvane/server.conf (normally ~/.config/Orvane/server.conf).\n"
    "\n"
    "Options:\n"
    "  --config FILE     Read the configuration from FILE instead.\n"
    "  --add-user NAME   Ask for NAME's password on the terminal, store its salted hash in\n"
    "                    the configuration and exit; NAME may then listen.\n"
    "  --transmit        With --add-user: NAME may also key the radio.\n"
    "  -h, --help        Show this help and exit.\n";

// GenericConfigLocation adds no organisation or application name, so the path stays
// ~/.config/Orvane/server.conf whatever name main gives the application. The --config option
// replaces it.
QString defaultConfigPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvane/server.conf");
}

void writeLog(LogLevel level, const std::string &line) {
    // Under systemd the journal reads the priority from a <N> prefix; on a terminal, a name.
    static const bool toJournal = std::getenv("JOURNAL_STREAM") != nullptr;
    // An error with the text "no users" goes to the journal as "<3>no users" and elsewhere as
    // "orvane-server: no users", where the level is not shown. The environment is looked up on the
    // first call only.
    if (toJournal)
        std::fprintf(stderr, "<%d>%s\n", static_cast<int>(level), line.c_str());
    else
        std::fprintf(stderr, "orvane-server: %s\n", line.c_str());
}

/// One line from standard input, without echo when it is a terminal.
std::optional<std::string> readSecret(const char *prompt) {
    // Decides both the prompt and the echo handling: with piped input there are no terminal
    // settings to change, and the line is simply read.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Clears the echo bit alone in a copy, so that the untouched settings in saved can be put
        // back afterwards. TCSAFLUSH also discards input typed before the prompt but not yet read.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the line was not echoed, so the cursor is moved on here before
        // anything else is printed.
        std::fprintf(stderr, "\n");
    }
    // End of input without a line gives nullopt, while a bare Enter gives an empty string. The
    // caller has to check for the first before it looks at the text.
    if (!read)
        return std::nullopt;
    return line;
}

// Returns the exit code for main: 0 once the user is stored, 2 for a refused name or password, 1
// when the file cannot be read or written. Name and password are settled before the file is
// touched, so a refusal leaves the configuration as it was.
int addUser(const QString &path, const std::string &name, bool mayTransmit) {
    if (!isValidUserName(name)) {
        std::fprintf(stderr, "orvane-server: a user name is 1 to 16 printable ASCII characters "
                             "without spaces\n");
        return 2;
    }
    const auto password = readSecret("Password: ");
    if (!password || !isValidPassword(*password)) {
        std::fprintf(stderr, "orvane-server: a password is 1 to 16 printable ASCII characters, "
                             "as the radio's login carries no more\n");
        return 2;
    }
    // Only a person typing blind needs the second entry. A script that pipes in a single line is
    // asked once, as a second read would find no more input.
    if (isatty(STDIN_FILENO) != 0) {
        const auto again = readSecret("Again: ");
        if (!again || *again != *password) {
            std::fprintf(stderr, "orvane-server: the passwords differ; nothing changed\n");
            return 2;
        }
    }
    QString old;
    // Only a missing file counts as an empty configuration. One that exists but cannot be read
    // ends the run, because going on with empty text would replace its settings and other users.
    if (QFile file(path); file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "orvane-server: cannot read %s: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
            return 1;
        }
        old = QString::fromUtf8(file.readAll());
    }
    const std::string text =
        withUser(old.toStdString(), ServerUser{name, PasswordHash::make(*password), mayTransmit});
    // A first user may come before the directory exists, and QSaveFile does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any
    // step below leaves the old configuration whole. The permissions are set before the text is
    // written, so the hashes never sit in a file with wider ones.
    QSaveFile file(path);
    // Only its owner reads the file: the hashes are slow to guess, not impossible.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        std::fprintf(stderr, "orvane-server: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    std::fprintf(stderr, "orvane-server: %s %s in %s\n", name.c_str(),
                 mayTransmit ? "may transmit" : "may listen", qPrintable(path));
    return 0;
}

// The signal handler writes to end 1 and the notifier in main watches end 0. Both are -1 until
// main makes the pair, which is why it does so before installing the handler.
int stopPipe[2] = {-1, -1};

// Runs in signal context, where logging or calling Qt is not allowed but write is. The byte's
// value carries nothing; its arrival wakes the event loop, which does the actual stopping.
void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(stopPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-server"));
    QString configPath = defaultConfigPath();
    std::optional<std::string> userToAdd;
    bool mayTransmit = false;
    const QStringList arguments = app.arguments();
    // Starts at 1 to pass over the program's name, and an option with a value takes the next word
    // by advancing i. For "--config a.conf --transmit", i goes from 1 to 2 for the value and then
    // to 3. An option whose value is missing at the end fails its size test and is reported as
    // unknown.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument == QStringLiteral("--config") && i + 1 < arguments.size()) {
            configPath = arguments[++i];
        } else if (argument == QStringLiteral("--add-user") && i + 1 < arguments.size()) {
            userToAdd = arguments[++i].toStdString();
        } else if (argument == QStringLiteral("--transmit")) {
            mayTransmit = true;
        } else {
            std::fprintf(stderr, "orvane-server: unknown option %s\n%s", qPrintable(argument),
                         usage);
            return 2;
        }
    }
    // Decided after the whole loop, so --transmit and --config count on either side of --add-user.
    // The radio is not opened on this path.
    if (userToAdd)
        return addUser(configPath, *userToAdd, mayTransmit);

    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly)) {
        writeLog(LogLevel::error, "cannot read " + configPath.toStdString() + ": " +
                                      file.errorString().toStdString() +
                                      " (add a user with --add-user NAME, and set serial-port)");
        return 1;
    }
    const QByteArray text = file.readAll();
    const auto parsed = parseServerConfig(std::string_view(text.constData(), text.size()));
    // The checks below gather into this flag instead of returning at once, so one run reports
    // everything that needs mending.
    bool usable = parsed.problems.empty();
    for (const auto &problem : parsed.problems)
        writeLog(LogLevel::error, configPath.toStdString() + ":" + std::to_string(problem.line) +
                                      ": " + problem.message);
    // One damaged hash keeps the whole server from starting, not just that user from logging in.
    for (const auto &user : parsed.config.users) {
        if (!PasswordHash::isWellFormed(user.passwordHash)) {
            writeLog(LogLevel::error, "user " + user.name +
                                          ": the password hash is damaged; set it "
                                          "again with --add-user " +
                                          user.name);
            usable = false;
        }
    }
    if (parsed.config.serialPort.empty()) {
        writeLog(LogLevel::error, "no serial-port in " + configPath.toStdString());
        usable = false;
    }
    if (parsed.config.users.empty()) {
        writeLog(LogLevel::error, "no users: add one with --add-user NAME");
        usable = false;
    }
    if (!usable)
        return 2;

    if (socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) != 0)
        return 1;
    QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] {
        writeLog(LogLevel::info, "stopping");
        QCoreApplication::exit(0);
    });
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);

    // Declared before the server, which keeps a reference to it: locals are destroyed in reverse
    // order, so the clock outlives the server.
    orvane::QtClock clock;
    auto line =
        std::make_unique<orvane::SerialTransport>(parsed.config.serialPort, parsed.config.baudRate);
    StationServer server(parsed.config, std::move(line), clock, &writeLog);
    // A lost radio exits with 1 and a stop signal with 0, so whatever started the process can tell
    // a failure from a requested stop.
    QObject::connect(&server, &StationServer::radioLost, &app, [] { QCoreApplication::exit(1); });
    server.start([](const std::string &error) {
        if (!error.empty()) {
            writeLog(LogLevel::error, error);
            QCoreApplication::exit(1);
        }
    });
    return app.exec();
}
