/*
 * Talks to the pseudo-terminal with plain POSIX calls. Reading happens in fill alone: it waits
 * with poll, drains the descriptor into the parser and queues whole frames in `ready_`, from which
 * next and frames take them. The calls that wait fix one deadline at the start and pass it to each
 * fill, so the limit covers the whole call, however many reads it takes. Once `ended_` is set it
 * stays set, and fill reads no more.
 */
#include "PtyClient.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orvane::sim::testing {

// A speed other than 9600 is set as 115200. After a failed open the descriptor stays negative, and
// the other methods check for that.
PtyClient::PtyClient(const QString &path, int baudRate) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        openError_ = errno;
        return;
    }
    (void)::ioctl(fd_, TIOCEXCL);
    termios attributes{};
    ::tcgetattr(fd_, &attributes);
    ::cfmakeraw(&attributes);
    attributes.c_cflag |= CS8 | CREAD | CLOCAL;
    ::cfsetspeed(&attributes, static_cast<speed_t>(baudRate == 9600 ? B9600 : B115200));
    ::tcsetattr(fd_, TCSANOW, &attributes);
    ::tcflush(fd_, TCIOFLUSH);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0)
        ::close(fd_);
}

void PtyClient::send(ByteView bytes) {
    std::size_t written = 0;
    while (fd_ >= 0 && written < bytes.size()) {
        const ssize_t count = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (errno == EAGAIN || errno == EINTR) {
            // The terminal's buffer is full or a signal came in between. The 100 ms bound this one
            // wait, not the whole send.
            pollfd ready{fd_, POLLOUT, 0};
            ::poll(&ready, 1, 100);
        } else {
            return;
        }
    }
}

bool PtyClient::fill(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0 || ended_)
        return false;
    // The cast cuts off fractions, so less than a millisecond left counts as time up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    // poll reports a hang-up even though only POLLIN is asked for, so the end of the line wakes it
    // as well.
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
        return false;
    std::uint8_t buffer[4096];
    while (true) {
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            for (auto &frame : parser_.parse(ByteView(buffer, static_cast<std::size_t>(count))))
                ready_.push_back(std::move(frame));
            continue;
        }
        // On Linux, reading a pseudo-terminal whose other end has closed fails with EIO. The count
        // is tested first because errno means nothing after a read that returned 0.
        if (count == 0 || errno == EIO || errno == ENXIO) {
            ended_ = true;
            return false;
        }
        return true; // EAGAIN: drained for now
    }
}

std::optional<CIVFrame> PtyClient::next(std::function<bool(const CIVFrame &)> wanted,
                                        std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        while (!ready_.empty()) {
            auto frame = std::move(ready_.front());
            // Frames that are not wanted are dropped for good; a later call cannot find them.
            ready_.pop_front();
            if (wanted(frame))
                return frame;
        }
        if (!fill(deadline))
            return std::nullopt;
    }
}

std::vector<CIVFrame> PtyClient::frames(std::size_t count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<CIVFrame> result;
    while (result.size() < count) {
        if (!ready_.empty()) {
            result.push_back(std::move(ready_.front()));
            ready_.pop_front();
        } else if (!fill(deadline)) {
            break;
        }
    }
    return result;
}

bool PtyClient::waitForHangUp(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // fill also returns when data arrives, so the loop goes on until the line ends; frames read
    // meanwhile stay queued.
    while (!ended_ && std::chrono::steady_clock::now() < deadline)
        fill(deadline);
    return ended_;
}

} // namespace orvane::sim::testing
