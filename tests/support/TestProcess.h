#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <sys/types.h>

namespace orvane::testing {

/// A program run as a child of the test, with the names and meanings of the part of QProcess
/// the tests use, so that a test changes only the type: its standard input written, its
/// standard output and error kept apart, each read as this thread's event loop turns and again
/// on every read, so that none waits for a turn of the loop.
///
/// Started with fork and exec, not QProcess: QProcess starts a child with vfork semantics, and
/// what the child calls before its exec runs in this process's memory, through
/// ThreadSanitizer's hooks, on the state it keeps of this process's own threads. After one such
/// start ThreadSanitizer sees races between threads that Qt orders correctly. A fork it follows.
class TestProcess {
public:
    enum ProcessState { NotRunning, Starting, Running };
    /// Whether the child's standard error is kept here or goes to this process's own.
    enum ProcessChannelMode { SeparateChannels, ForwardedErrorChannel };

    TestProcess();
    /// Kills the child if it still runs, and waits for it, as QProcess does.
    ~TestProcess();

    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    /// For the children started from now on; this process's environment until set.
    void setProcessEnvironment(const QProcessEnvironment &environment);
    void setProcessChannelMode(ProcessChannelMode mode) { channelMode_ = mode; }

    /// Starts `program`, found on PATH unless it names a file, with `arguments`. A program that
    /// cannot be started leaves the state NotRunning.
    void start(const QString &program, const QStringList &arguments = {});
    /// Running until the child has ended; whether it has is asked without waiting.
    ProcessState state() const;
    /// Queues `data` for the child's standard input and writes what the pipe takes now; the
    /// rest goes as the event loop turns. Returns the size queued, 0 once the input is closed,
    /// or -1 without a child.
    qint64 write(const QByteArray &data);
    qint64 write(const char *data) { return write(QByteArray(data)); }
    qint64 write(const char *data, qint64 size) { return write(QByteArray(data, size)); }
    /// Closes the child's standard input once what is queued for it has gone.
    void closeWriteChannel();
    /// What the child printed on each stream since the last call.
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();
    /// The child's exit status, or the signal that ended it.
    int exitCode() const { return exitCode_; }
    /// Sends SIGKILL; the child is reaped by a later state(), waitForFinished() or the end.
    void kill();
    /// Waits up to `msecs` (forever when negative) for the child to end, reading its output
    /// meanwhile; false when it still runs or had ended before the call.
    bool waitForFinished(int msecs = 30000);
    /// The child's process id while it runs, else 0.
    qint64 processId() const;

private:
    struct Stream {
        int descriptor = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray data;
        bool ended = false;
    };

    bool reap(bool wait) const;
    void readInto(Stream &stream);
    void flushInput();
    void closeAll();

    std::optional<QProcessEnvironment> environment_;
    ProcessChannelMode channelMode_ = SeparateChannels;
    mutable pid_t pid_ = -1;
    mutable int exitCode_ = 0;
    int input_ = -1;
    std::unique_ptr<QSocketNotifier> inputNotifier_;
    QByteArray pendingInput_;
    bool closeInputWhenWritten_ = false;
    Stream output_;
    Stream error_;
};

} // namespace orvane::testing
