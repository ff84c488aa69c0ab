#pragma once

#include "support/TestProcess.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::testing {

/// A program run as a child of the test: its standard output read line by line, as this
/// thread's event loop turns and on every look at the lines, its standard error shared with
/// the test's. Started with fork and exec, as TestProcess starts one, so that ThreadSanitizer
/// follows it.
class ChildProcess {
public:
    /// Starts `program` with `arguments`, with this process's environment and `environment`
    /// (name, value) on top.
    ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                 const std::vector<std::pair<std::string, std::string>> &environment);

    /// Every whole line the child has printed so far, blanks at either end trimmed.
    const QStringList &lines() const;
    /// Writes to the child's standard input.
    void write(std::string_view text);
    /// Sends `signal` and waits for the child to end.
    void killAndWait(int signal);

private:
    mutable TestProcess process_;
    mutable QByteArray partial_;
    mutable QStringList lines_;
};

} // namespace orvane::testing
