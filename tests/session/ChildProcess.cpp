/*
 * Starts a program with extra environment variables and gathers its standard output into whole
 * lines. lines() does the gathering on demand and carries an unfinished last line over in partial_
 * until its newline arrives; killAndWait() calls it once more after the end.
 */
#include "ChildProcess.h"

#include <QProcessEnvironment>
#include <QString>

#include <csignal>

#include <sys/types.h>

namespace orvane::testing {

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                           const std::vector<std::pair<std::string, std::string>> &environment) {
    auto childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        childEnvironment.insert(QString::fromStdString(name), QString::fromStdString(value));
    process_.setProcessEnvironment(childEnvironment);
    process_.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
    QStringList argumentTexts;
    for (const auto &argument : arguments)
        argumentTexts << QString::fromStdString(argument);
    process_.start(QString::fromStdString(program), argumentTexts);
}

const QStringList &ChildProcess::lines() const {
    partial_ += process_.readAllStandardOutput();
    for (auto end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
        // Decoding waits for the newline, so a UTF-8 character split between two reads is joined
        // first.
        lines_ << QString::fromUtf8(partial_.constData(), end).trimmed();
        partial_.remove(0, end + 1);
    }
    return lines_;
}

void ChildProcess::write(std::string_view text) {
    process_.write(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void ChildProcess::killAndWait(int signal) {
    // The check matters: kill() with pid 0 would signal the test's own process group.
    if (const auto pid = static_cast<pid_t>(process_.processId()); pid > 0) {
        ::kill(pid, signal);
        process_.waitForFinished(-1);
    }
    lines();
}

} // namespace orvane::testing
