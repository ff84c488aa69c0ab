/*
 * Runs a child process with its standard streams on pipes and serves them from the event loop
 * through socket notifiers. Input is queued and written as the pipe takes it; output is collected
 * by the notifiers, by the read methods and while waiting for the end. The exit status is
 * collected in one place, reap, which then forgets the process id, so a positive pid_ means a
 * child not yet collected. The pipes stay open after the child's end, so its last output can still
 * be read, until the next start or destruction.
 */
#include "TestProcess.h"

#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace orvane::testing {

namespace {

// Leaves -1 behind, so that closing twice is harmless and cannot hit a number the system has since
// given to another file.
void closeDescriptor(int &descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

void setNonBlocking(int descriptor) {
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

} // namespace

TestProcess::TestProcess() {
    // A write to a child that has gone must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
}

TestProcess::~TestProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Waits for the killed child, which would otherwise stay as a zombie until this process
        // ends.
        reap(true);
    }
    closeAll();
}

void TestProcess::setProcessEnvironment(const QProcessEnvironment &environment) {
    environment_ = environment;
}

void TestProcess::start(const QString &program, const QStringList &arguments) {
    if (pid_ > 0)
        return;
    closeAll();
    exitCode_ = 0;
    pendingInput_.clear();
    closeInputWhenWritten_ = false;
    output_.data.clear();
    error_.data.clear();

    // Everything the child needs is made before the fork: after it, only dup2 and exec.
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    // No process id is set on this or the other early returns, so the caller learns of the failure
    // from state().
    if (path.isEmpty())
        return;
    std::vector<std::string> texts{path.toStdString()};
    for (const auto &argument : arguments)
        texts.push_back(argument.toStdString());
    // Pointers are taken only once `texts` is complete: a growing vector may move its strings and
    // leave earlier pointers dangling.
    std::vector<char *> argv;
    for (auto &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts;
    std::vector<char *> environmentPointers;
    char **envp = environ;
    if (environment_) {
        for (const auto &entry : environment_->toStringList())
            environmentTexts.push_back(entry.toStdString());
        for (auto &text : environmentTexts)
            environmentPointers.push_back(text.data());
        environmentPointers.push_back(nullptr);
        envp = environmentPointers.data();
    }
    const bool forwardErrors = channelMode_ == ForwardedErrorChannel;

    std::array<int, 2> toChild{-1, -1};
    std::array<int, 2> fromChild{-1, -1};
    std::array<int, 2> errorsFromChild{-1, -1};
    // Works however many of the pipes were made, as those not made are still -1.
    const auto closePipes = [&] {
        for (auto *pipe : {&toChild, &fromChild, &errorsFromChild}) {
            closeDescriptor((*pipe)[0]);
            closeDescriptor((*pipe)[1]);
        }
    };
    // O_CLOEXEC keeps the pipe ends out of the executed program; the copies dup2 makes do not
    // carry the flag. A child that inherited the write end of its own input would never see that
    // input end.
    if (::pipe2(toChild.data(), O_CLOEXEC) != 0 || ::pipe2(fromChild.data(), O_CLOEXEC) != 0 ||
        ::pipe2(errorsFromChild.data(), O_CLOEXEC) != 0) {
        closePipes();
        return;
    }
    const pid_t pid = ::fork();
    // The child is killed by the kernel when the thread that forked it ends. If exec fails it ends
    // with 127, through _exit so that the parent's exit handlers and copied output buffers do not
    // run here.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child gets the default for the signal this process ignores.
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        // With forwarded errors the child keeps this process's stderr; the error pipe then has no
        // writer after the exec and simply reads as ended.
        if (!forwardErrors)
            ::dup2(errorsFromChild[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    if (pid < 0) {
        closePipes();
        return;
    }
    pid_ = pid;
    // The child's ends must go: while this process held a write end, reading the output would
    // never report its end.
    closeDescriptor(toChild[0]);
    closeDescriptor(fromChild[1]);
    closeDescriptor(errorsFromChild[1]);
    input_ = toChild[1];
    output_.descriptor = fromChild[0];
    error_.descriptor = errorsFromChild[0];

    setNonBlocking(input_);
    inputNotifier_ = std::make_unique<QSocketNotifier>(input_, QSocketNotifier::Write);
    // Off until input waits, because a pipe with room is writable all the time and would wake the
    // loop without pause.
    inputNotifier_->setEnabled(false);
    QObject::connect(inputNotifier_.get(), &QSocketNotifier::activated, [this] { flushInput(); });
    // Non-blocking, so that readInto can read until nothing is left without stalling the test.
    for (auto *stream : {&output_, &error_}) {
        setNonBlocking(stream->descriptor);
        stream->notifier =
            std::make_unique<QSocketNotifier>(stream->descriptor, QSocketNotifier::Read);
        QObject::connect(stream->notifier.get(), &QSocketNotifier::activated,
                         [this, stream] { readInto(*stream); });
    }
}

// Asks the system each time, so a child that has ended is collected here even if nobody waited for
// it.
TestProcess::ProcessState TestProcess::state() const {
    return pid_ > 0 && !reap(false) ? Running : NotRunning;
}

// Returns the full size even when part of the data is only queued. Gives -1 when the child is gone
// and 0 once the channel is closed or closing.
qint64 TestProcess::write(const QByteArray &data) {
    if (state() != Running)
        return -1;
    if (input_ < 0 || closeInputWhenWritten_)
        return 0;
    pendingInput_ += data;
    flushInput();
    return data.size();
}

// The pipe closes only after the queued input is written, so a write followed by this loses
// nothing.
void TestProcess::closeWriteChannel() {
    closeInputWhenWritten_ = true;
    flushInput();
}

// Reads the pipe directly as well, so output not yet delivered by the notifier is included.
QByteArray TestProcess::readAllStandardOutput() {
    readInto(output_);
    return std::exchange(output_.data, {});
}

QByteArray TestProcess::readAllStandardError() {
    readInto(error_);
    return std::exchange(error_.data, {});
}

// Only sends the signal; pid_ stays set until reap collects the child.
void TestProcess::kill() {
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

// A negative `msecs` waits without limit. Returns false when there is no child left to wait for,
// also when state() has already collected it.
bool TestProcess::waitForFinished(int msecs) {
    if (pid_ <= 0)
        return false;
    // The child's end is waited for on a descriptor of its own, together with its output, so
    // that a child blocked on a full pipe goes on.
    const int childDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (childDescriptor < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    bool ended = false;
    for (;;) {
        // Checked before the time limit, so a child that has already ended counts even with
        // `msecs` 0.
        if (reap(false)) {
            ended = true;
            break;
        }
        int timeout = -1;
        if (msecs >= 0) {
            // Worked out anew each round, since output also wakes the poll: with 500 ms allowed
            // and output after 200, the next poll gets about 300.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            timeout = static_cast<int>(left.count());
        }
        // poll skips a descriptor of -1. A stream at its end would otherwise report a hang-up at
        // once, and the loop would spin until the child ends.
        std::array<pollfd, 3> watched{{{childDescriptor, POLLIN, 0},
                                       {output_.ended ? -1 : output_.descriptor, POLLIN, 0},
                                       {error_.ended ? -1 : error_.descriptor, POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
            break;
        readInto(output_);
        readInto(error_);
    }
    ::close(childDescriptor);
    return ended;
}

qint64 TestProcess::processId() const {
    return state() == Running ? pid_ : 0;
}

// Returns true when no child is left to wait for, false while it runs. The exit code is the
// child's own, or the signal's number if a signal ended it: 9 after SIGKILL.
bool TestProcess::reap(bool wait) const {
    if (pid_ <= 0)
        return true;
    int status = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    if (got == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
    // Forgotten at once, because the system may give the number to another process, which a later
    // kill would hit.
    pid_ = -1;
    return true;
}

void TestProcess::readInto(Stream &stream) {
    if (stream.descriptor < 0 || stream.ended)
        return;
    std::array<char, 4096> buffer{};
    for (;;) {
        const auto got = ::read(stream.descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        // An error here is mostly an empty pipe with the child still writing, so only a read of 0
        // marks the stream as ended.
        if (got <= 0) {
            if (got == 0) {
                // The child closed the stream: nothing more comes, and a poll would only
                // report the end again and again. The notifier may be the caller.
                stream.ended = true;
                stream.notifier->setEnabled(false);
            }
            return;
        }
        stream.data.append(buffer.data(), got);
    }
}

// Writes until the queue is empty or the pipe is full. If the pipe takes 65536 of 100000 bytes,
// the other 34464 wait, and the notifier calls this again when there is room.
void TestProcess::flushInput() {
    while (!pendingInput_.isEmpty() && input_ >= 0) {
        const auto written = ::write(input_, pendingInput_.constData(),
                                     static_cast<std::size_t>(pendingInput_.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (written < 0) {
            pendingInput_.clear(); // the child stopped reading for good
            break;
        }
        pendingInput_.remove(0, written);
    }
    // On only while input waits, which keeps the idle pipe from waking the loop.
    if (inputNotifier_)
        inputNotifier_->setEnabled(!pendingInput_.isEmpty());
    // Closing the last write end is what lets the child read the end of its input.
    if (pendingInput_.isEmpty() && closeInputWhenWritten_ && input_ >= 0) {
        // Not from inside the notifier's own signal: it goes once the loop is back.
        if (inputNotifier_)
            inputNotifier_.release()->deleteLater();
        closeDescriptor(input_);
    }
}

// Each notifier goes before its descriptor, so that none watches a closed or reused number.
// `ended` is reset for the next child's pipes; collected output is kept.
void TestProcess::closeAll() {
    inputNotifier_.reset();
    closeDescriptor(input_);
    for (auto *stream : {&output_, &error_}) {
        stream->notifier.reset();
        closeDescriptor(stream->descriptor);
        stream->ended = false;
    }
}

} // namespace orvane::testing
