#include "SerialSide.h"

#include "RadioFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/kcmp.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace orvane::sim {

namespace {

// More than this waiting for a controller that does not read, and it gets nothing more until
// it catches up.
constexpr std::size_t pendingLimit = 256 * 1024;

// Reads errno, so the message has to be built before fail() runs close(), whose system calls may
// overwrite it.
QString systemError(const QString &what) {
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SerialSide::SerialSide(SerialOptions options, Clock &clock, std::function<void(ByteView)> onFrame,
                       std::function<void(const std::string &)> onEvent)
    : options_(std::move(options))
    , clock_(clock)
    , onFrame_(std::move(onFrame))
    , onEvent_(std::move(onEvent))
    , random_(options_.seed ^ 0x5E41ULL) {}

SerialSide::~SerialSide() {
    close();
    hangUpTimer_.reset();
}

bool SerialSide::start(QString *error) {
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return fail(systemError("Couldn't create a pseudo-terminal"));
    char name[PATH_MAX];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0)
        return fail(systemError("Couldn't prepare the pseudo-terminal"));
    path_ = QString::fromLocal8Bit(name);

    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0)
        return fail(systemError("Couldn't open " + path_));
    termios attributes{};
    if (::tcgetattr(slave_, &attributes) != 0)
        return fail(systemError("Couldn't read the line settings of " + path_));
    ::cfmakeraw(&attributes);
    // CI-V is binary, so the terminal must neither translate nor echo bytes; CLOCAL makes it
    // ignore modem control lines, which a pseudo-terminal does not have.
    attributes.c_cflag |= CS8 | CREAD | CLOCAL;
    if (::tcsetattr(slave_, TCSANOW, &attributes) != 0)
        return fail(systemError("Couldn't set raw mode on " + path_));

    // Opened after our own slave descriptor, so only controllers' opens and closes count.
    watcher_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_CLOSE stands for closes after read-only and after writable access, so the mode in which a
    // controller opens the line does not matter.
    if (watcher_ < 0 || ::inotify_add_watch(watcher_, name, IN_OPEN | IN_CLOSE) < 0)
        return fail(systemError("Couldn't watch " + path_));

    if (!options_.linkPath.isEmpty()) {
        const QFileInfo existing(options_.linkPath);
        // Tested before exists(), which follows the link: a stale link to a vanished terminal
        // would count as missing, and symlink() would then fail because the name is taken.
        if (existing.isSymLink())
            QFile::remove(options_.linkPath);
        else if (existing.exists())
            return fail(options_.linkPath + " exists and is not a symbolic link");
        if (::symlink(name, QFile::encodeName(options_.linkPath).constData()) != 0)
            return fail(systemError("Couldn't link " + options_.linkPath));
        // Set only once the link is our own, so that close() never deletes the file that made
        // start() fail.
        linked_ = true;
    }

    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { readable(); });
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // The master is writable nearly all the time, so an enabled notifier would fire without pause;
    // flush() enables it only while bytes are waiting.
    writeNotifier_->setEnabled(false);
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { flush(); });
    watchNotifier_ = std::make_unique<QSocketNotifier>(watcher_, QSocketNotifier::Read);
    QObject::connect(watchNotifier_.get(), &QSocketNotifier::activated,
                     [this] { notifications(); });

    if (options_.hangUpAfterSeconds > 0.0) {
        hangUpTimer_ = clock_.makeTimer([this] { hangUp(); });
        hangUpTimer_->start(clock_.now() +
                            std::chrono::duration_cast<Duration>(
                                std::chrono::duration<double>(options_.hangUpAfterSeconds)));
    }
    return true;
}

bool SerialSide::atRadioSpeed() const {
    if (options_.baudRate <= 0)
        return true;
    // The controller sets the speed on its side; a pseudo-terminal's master reads the same
    // settings.
    termios attributes{};
    if (::tcgetattr(master_, &attributes) != 0)
        return true;
    const speed_t speed = ::cfgetospeed(&attributes);
    struct Rate {
        int rate;
        speed_t constant;
    };
    static constexpr Rate rates[] = {{4800, B4800},   {9600, B9600},   {19200, B19200},
                                     {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const auto &rate : rates) {
        if (rate.constant == speed)
            return rate.rate == options_.baudRate;
    }
    return false;
}

// Draws no random number when losses are off. unit() stays below 1, so a probability of 1 loses
// every byte.
bool SerialSide::lost() {
    return options_.dropProbability > 0.0 && random_.unit() < options_.dropProbability;
}

void SerialSide::readable() {
    // A controller's open is noticed before its first bytes, so that the answer reaches it.
    notifications();
    std::uint8_t buffer[4096];
    while (master_ >= 0) {
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0)
            break; // EAGAIN: drained; EIO cannot happen while our slave descriptor is open
        counters_.bytesReceived += count;
        if (!atRadioSpeed()) {
            // What arrives at the wrong speed never makes a frame on a real line either.
            counters_.bytesDropped += count;
            continue;
        }
        Bytes kept;
        kept.reserve(static_cast<std::size_t>(count));
        for (ssize_t i = 0; i < count; ++i) {
            if (lost())
                ++counters_.bytesDropped;
            else
                kept.push_back(buffer[i]);
        }
        isParsing_ = true;
        parser_.parse(kept, [this](const CIVFrame &frame) {
            Bytes body(frame.payload.size() + 1);
            body[0] = frame.command;
            std::copy(frame.payload.begin(), frame.payload.end(), body.begin() + 1);
            const auto bytes = radioFrame(frame.to, frame.from, body);
            if (options_.echo)
                write(bytes);
            onFrame_(bytes);
        });
        isParsing_ = false;
        // A close noticed while answering (writes look for it) resets the parser only now.
        if (std::exchange(resetsParser_, false))
            parser_ = CIVParser{};
    }
}

void SerialSide::write(ByteView bytes) {
    if (master_ < 0)
        return;
    // Brings clients_ up to date first: an open not yet seen would cost the new controller these
    // bytes, and an unseen close would queue them for nobody.
    notifications();
    if (clients_ == 0)
        return; // nobody is listening
    const auto before = pending_.size();
    for (const auto byte : bytes) {
        if (lost())
            ++counters_.bytesDropped;
        else
            pending_.push_back(byte);
    }
    // Rolls back this whole call and leaves earlier bytes queued, so the limit never cuts a frame
    // in half. With 262,140 bytes waiting and a 10-byte call that loses 1 on the line, 9 are
    // appended, exceed 262,144 and are removed; the drop count rises by 10 in all.
    if (pending_.size() > pendingLimit) {
        counters_.bytesDropped += static_cast<std::int64_t>(pending_.size() - before);
        pending_.resize(before);
    }
    flush();
}

// Writes until the queue is empty or the terminal is full (EAGAIN). The rest stays in pending_,
// and the write notifier calls back here when there is room.
void SerialSide::flush() {
    std::size_t written = 0;
    while (master_ >= 0 && written < pending_.size()) {
        const ssize_t count =
            ::write(master_, pending_.data() + written, pending_.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            written = pending_.size(); // the line is gone; what was waiting is lost with it
        break;
    }
    counters_.bytesSent += static_cast<std::int64_t>(written);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(written));
    if (writeNotifier_)
        writeNotifier_->setEnabled(master_ >= 0 && !pending_.empty());
}

void SerialSide::notifications() {
    if (watcher_ < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    bool isTouched = false;
    bool wasClosed = false;
    while (true) {
        const ssize_t count = ::read(watcher_, buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t offset = 0; offset < count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->mask & IN_OPEN)
                ++counters_.opens;
            if (event->mask & IN_CLOSE)
                wasClosed = true;
            isTouched = true;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!isTouched)
        return;
    // The kernel merges two alike notices that arrive before they are read, so they tell that
    // controllers came or went, not how many: who has the line open is counted afresh.
    clients_ = openers();
    if (wasClosed && clients_ == 0)
        lastClose();
}

int SerialSide::openers() const {
    namespace fs = std::filesystem;
    const fs::path line = path_.toStdString();
    const pid_t self = ::getpid();
    int count = 0;
    std::error_code error;
    for (auto process = fs::directory_iterator("/proc", error);
         !error && process != fs::directory_iterator(); process.increment(error)) {
        const auto name = process->path().filename().string();
        char *end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        if (end == name.c_str() || *end != '\0')
            continue;
        std::error_code inner;
        for (auto fd = fs::directory_iterator(process->path() / "fd", inner);
             !inner && fd != fs::directory_iterator(); fd.increment(inner)) {
            std::error_code link;
            if (fs::read_symlink(fd->path(), link) != line || link)
                continue;
            // Our own descriptor, also as a forked child inherits it, is no controller. Where
            // the kernel will not compare, the descriptor counts as a controller's.
            const long number = std::strtol(fd->path().filename().c_str(), nullptr, 10);
            if (::syscall(SYS_kcmp, self, static_cast<pid_t>(pid), KCMP_FILE, slave_, number) == 0)
                continue;
            ++count;
        }
    }
    return count;
}

// Works through our slave descriptor, on whose side the radio's answers are input: TCIFLUSH
// discards those and leaves the controller's bytes on their way to the master.
void SerialSide::lastClose() {
    (void)::ioctl(slave_, TIOCNXCL);
    // Answers the controller never read must not reach the next one. What it wrote before it
    // closed stays to be read: an unkey sent just before disconnecting is still carried out.
    ::tcflush(slave_, TCIFLUSH);
    pending_.clear();
    if (isParsing_)
        resetsParser_ = true;
    else
        parser_ = CIVParser{};
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
}

// Reached from the timer or from outside; once the line is closed a further call does nothing, so
// the event is reported once. The line is already closed when onEvent_ runs.
void SerialSide::hangUp() {
    if (master_ < 0)
        return;
    close();
    onEvent_("Serial line hung up (fault)");
}

void SerialSide::close() {
    // Cancelled, not destroyed: the hang-up itself runs inside this timer's callback.
    if (hangUpTimer_)
        hangUpTimer_->cancel();
    // Notifiers go before their descriptors, so the event loop never watches a number that is
    // closed or already reused.
    readNotifier_.reset();
    writeNotifier_.reset();
    watchNotifier_.reset();
    for (int *fd : {&watcher_, &slave_, &master_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (linked_) {
        QFile::remove(options_.linkPath);
        linked_ = false;
    }
    pending_.clear();
    clients_ = 0;
}

} // namespace orvane::sim
