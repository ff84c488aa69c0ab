/*
 * Turns Unix signals into a Qt signal. The handler may only do what is async-signal-safe, so it
 * writes the signal's number as one byte to a socket pair; the notifier wakes the event loop,
 * which reads the bytes and emits them as ordinary code. The descriptors are file-wide, so one
 * instance at a time can use them.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::app {

namespace {

// The handler's only state: the end it writes to. -1 while no instance exists.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

void onSignal(int signalNumber) {
    // write() may change errno under the code that was interrupted.
    const int savedErrno = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe means a signal is already waiting to be read; dropping this one is fine.
        (void)!::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent) {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    // Both ends are set before any handler is installed, so no signal finds them missing.
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this,
                     &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!isValid())
        return;
    // The old handlers return first; only then is the descriptor withdrawn and closed.
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &previous_[i], nullptr);
    const int fd = writeEnd;
    writeEnd = -1;
    delete notifier_;
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readPending() {
    unsigned char bytes[64];
    for (;;) {
        const auto n = ::read(readEnd, bytes, sizeof bytes);
        // The socket does not block, so an emptied one ends the loop here.
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(bytes[i]);
    }
}

} // namespace orvane::app
