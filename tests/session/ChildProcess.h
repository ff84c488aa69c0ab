#pragma once

#include <QSocketNotifier>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace orvane::testing {

/// A program run as a child of the test: its standard output read line by line as this
/// thread's event loop turns, its standard error shared with the test's.
///
/// Started with fork and exec, not QProcess: QProcess starts a child with vfork semantics, and
/// what the child calls before its exec runs in this process's memory, through
/// ThreadSanitizer's hooks, on the state it keeps of this process's own threads. After one such
/// start ThreadSanitizer sees races between threads that Qt orders correctly. A fork it follows.
class ChildProcess {
public:
    /// Starts `program` with `arguments`, with this process's environment and `environment`
    /// (name, value) on top.
    ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                 const std::vector<std::pair<std::string, std::string>> &environment);
    /// Kills the child if it still runs, and waits for it.
    ~ChildProcess();

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    /// Every whole line the child has printed so far, blanks at either end trimmed.
    const QStringList &lines() const { return lines_; }
    /// Writes to the child's standard input.
    void write(std::string_view text);
    /// Sends `signal` and waits for the child to end.
    void killAndWait(int signal);

private:
    void readOutput();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string partial_;
    QStringList lines_;
};

} // namespace orvane::testing
