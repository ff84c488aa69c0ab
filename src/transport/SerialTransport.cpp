#include "SerialTransport.h"

#include "runtime/HandedOff.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orvane {

namespace {

/// How long a write waits for room before it tries again anyway.
constexpr std::chrono::milliseconds roomRecheckInterval{10};

/// The termios speed constant for a rate in bits per second; none where Linux has no constant.
std::optional<speed_t> speedConstant(int rate) {
    struct Speed {
        int rate;
        speed_t constant;
    };
    // clang-format off
    static constexpr Speed speeds[] = {
        {0, B0}, {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
        {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
        {4000000, B4000000},
    };
    // clang-format on
    for (const auto &speed : speeds) {
        if (speed.rate == rate)
            return speed.constant;
    }
    return std::nullopt;
}

std::string systemMessage(int error) {
    return std::strerror(error);
}

} // namespace

TransportError serialOpenError(const std::string &path, int errorNumber) {
    // Serial devices belong to the dialout group on Linux desktops, and a new user is not in
    // it: the bare "Permission denied" leaves them with no idea what to change, so this one
    // failure names the command that fixes it.
    if (errorNumber == EACCES)
        return TransportError::openFailed(
            "Permission denied opening " + path +
            ". Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in "
            "again.");
    return TransportError::openFailed(path + ": " + systemMessage(errorNumber));
}

/// The open device and its read-readiness notifier. Every member function but `requestStop`
/// runs on the transport's thread, so the state needs no lock.
class SerialLine {
public:
    /// Where the line delivers what it read; called on the transport's thread.
    struct Sink {
        std::function<void(Bytes)> chunk;
        std::function<void()> finished;
    };

    SerialLine(std::string path, int baudRate, std::chrono::milliseconds writePatience,
               QObject *context, Sink sink);
    ~SerialLine();

    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    OpenResult open();
    void write(ByteView bytes);
    /// Stops reading, closes the device and ends the incoming stream (once). Idempotent.
    void shutdown();
    /// Callable from any thread: a write waiting for room gives up its message at once.
    void requestStop();

private:
    void drain();
    /// Waits until the device takes more, the stop is requested or `deadline` passes; true in
    /// the first case.
    bool waitForRoom(std::chrono::steady_clock::time_point deadline);

    const std::string path_;
    const int baudRate_;
    const std::chrono::milliseconds writePatience_;
    QObject *const context_;
    const Sink sink_;

    // Wakes a write waiting in poll when the stop is requested: [0] is polled, [1] written.
    std::array<int, 2> wake_{-1, -1};
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    bool closed_ = false;
    bool finished_ = false;
    std::atomic<bool> stopping_{false};
};

SerialLine::SerialLine(std::string path, int baudRate, std::chrono::milliseconds writePatience,
                       QObject *context, Sink sink)
    : path_(std::move(path))
    , baudRate_(baudRate)
    , writePatience_(writePatience)
    , context_(context)
    , sink_(std::move(sink)) {
    // Without the pipe a stop still ends a waiting write, only at its deadline.
    if (::pipe(wake_.data()) == 0) {
        for (const int end : wake_) {
            (void)::fcntl(end, F_SETFL, O_NONBLOCK);
            (void)::fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    } else {
        wake_ = {-1, -1};
    }
}

SerialLine::~SerialLine() {
    for (const int end : wake_) {
        if (end >= 0)
            ::close(end);
    }
}

void SerialLine::requestStop() {
    stopping_ = true;
    if (wake_[1] >= 0) {
        const std::uint8_t byte = 1;
        (void)!::write(wake_[1], &byte, 1);
    }
}

OpenResult SerialLine::open() {
    if (closed_)
        return OpenResult::cancelled();

    // Close-on-exec from the start: a program we start must never hold the radio's port.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return OpenResult::failed(serialOpenError(path_, errno));
    }

    // Keeps other programs off the line while we use it; not every device supports it.
    (void)::ioctl(fd, TIOCEXCL);

    termios settings{};
    // A failure leaves the zeroed record, which tcsetattr then rejects with the reason.
    (void)::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | CREAD | PARENB | CRTSCTS | CLOCAL);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;

    int result = -1;
    if (const auto speed = speedConstant(baudRate_))
        result = ::cfsetspeed(&settings, *speed);
    else
        errno = EINVAL;
    if (result == 0)
        result = ::tcsetattr(fd, TCSANOW, &settings);
    if (result != 0) {
        const std::string message = systemMessage(errno);
        ::close(fd);
        return OpenResult::failed(
            TransportError::openFailed("Couldn't configure " + path_ + ": " + message));
    }

    // Result ignored: a line without modem control lines (a pseudo-terminal) refuses it.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIS, &lines);
    ::tcflush(fd, TCIOFLUSH);

    fd_ = fd;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, context_);
    QObject::connect(notifier_, &QSocketNotifier::activated, context_, [this] { drain(); });
    return OpenResult::opened();
}

void SerialLine::drain() {
    std::array<std::uint8_t, 4096> buffer;
    while (fd_ >= 0) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count > 0) {
            sink_.chunk(Bytes(buffer.begin(), buffer.begin() + count));
            continue;
        }
        // End of file, EIO or ENXIO: the device went away. Anything else (EAGAIN): drained for
        // now, the next readiness event reads on.
        if (count == 0 || errno == EIO || errno == ENXIO)
            shutdown();
        return;
    }
}

void SerialLine::write(ByteView bytes) {
    if (fd_ < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + writePatience_;
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
        if (count >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || stopping_)
            return;
        // The device's buffer is full: wait for room here, holding back later work on this
        // thread, so that messages stay whole and in order. A device that takes nothing for
        // the whole patience is not coming back for this message: the rest of it is dropped
        // and later work goes on.
        if (!waitForRoom(deadline))
            return;
    }
}

bool SerialLine::waitForRoom(std::chrono::steady_clock::time_point deadline) {
    while (!stopping_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        std::array<pollfd, 2> watched{{{fd_, POLLOUT, 0}, {wake_[0], POLLIN, 0}}};
        const nfds_t count = wake_[0] >= 0 ? 2 : 1;
        // A pseudo-terminal does not always report the room its reader frees (the kernel
        // moves the reader's data on without waking writers), so the wait is cut into short
        // slices, each ending in another try of the write.
        const int ready = ::poll(watched.data(), count,
                                 static_cast<int>(std::min(left, roomRecheckInterval).count()));
        if (ready < 0 && errno != EINTR)
            return false;
        // Writable, or an error or hang-up that the next write reports; or time to try again.
        if (ready == 0 || watched[0].revents != 0)
            return true;
    }
    return false;
}

void SerialLine::shutdown() {
    closed_ = true;
    if (notifier_) {
        // Disabled before the descriptor closes; deleted later because this may run inside
        // the notifier's own signal.
        notifier_->setEnabled(false);
        QObject::disconnect(notifier_, nullptr, context_, nullptr);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!finished_) {
        finished_ = true;
        sink_.finished();
    }
}

SerialTransport::SerialTransport(std::string path, int baudRate,
                                 std::chrono::milliseconds writePatience, QObject *parent)
    : RadioTransport(parent)
    , path_(std::move(path))
    , baudRate_(baudRate)
    , thread_(QStringLiteral("Orvane.serial")) {
    // Posted events to this object are dropped when it is destroyed, so nothing the thread
    // delivers can reach a destroyed transport.
    SerialLine::Sink sink{
        [this](Bytes chunk) {
            QMetaObject::invokeMethod(
                this, HandedOff([this, chunk = std::move(chunk)] { emit incomingChunk(chunk); }),
                Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(this, HandedOff([this] { emit incomingFinished(); }),
                                      Qt::QueuedConnection);
        },
    };
    line_ = std::make_unique<SerialLine>(path_, baudRate_, writePatience, thread_.context(),
                                         std::move(sink));
    thread_.setStop([line = line_.get()] { line->shutdown(); });
}

SerialTransport::~SerialTransport() {
    line_->requestStop();
    // thread_ is destroyed next: it runs the shutdown on the thread and waits for the thread.
}

void SerialTransport::open(OpenCompletion completion) {
    thread_.post([this, line = line_.get(), completion = std::move(completion)] {
        OpenResult result = line->open();
        QMetaObject::invokeMethod(this, HandedOff([completion, result = std::move(result)] {
                                      if (completion)
                                          completion(result);
                                  }),
                                  Qt::QueuedConnection);
    });
}

void SerialTransport::send(Bytes bytes) {
    thread_.post([line = line_.get(), bytes = std::move(bytes)] { line->write(bytes); });
}

void SerialTransport::close() {
    thread_.post([line = line_.get()] { line->shutdown(); });
}

void SerialTransport::closeGracefully(std::function<void()> completion) {
    close();
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion)] {
            if (completion)
                completion();
        },
        Qt::QueuedConnection);
}

} // namespace orvane
