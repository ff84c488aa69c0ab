#include "VirtualCivPort.h"

#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace orvane {

VirtualCivPort::VirtualCivPort(CivMultiplexer &line, QObject *parent)
    : QObject(parent)
    , line_(line) {}

VirtualCivPort::~VirtualCivPort() {
    close();
}

QString VirtualCivPort::defaultLinkPath() {
    // Qt makes a private one under /tmp where the session has none.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir::cleanPath(runtime + QStringLiteral("/orvane/civ"));
}

std::optional<QString> VirtualCivPort::open(const QString &linkPath) {
    close();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return QStringLiteral("Cannot open a pseudo-terminal: %1").arg(std::strerror(errno));
    std::array<char, 128> name{};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name.data(), name.size()) != 0) {
        const QString why = std::strerror(errno);
        ::close(master);
        return QStringLiteral("Cannot prepare a pseudo-terminal: %1").arg(why);
    }
    // The terminal is this user's alone: grantpt lets the tty group write to it, as for a login
    // terminal, and what is written here reaches the radio.
    if (::chmod(name.data(), 0600) != 0) {
        const QString why = std::strerror(errno);
        ::close(master);
        return QStringLiteral("Cannot make the pseudo-terminal private: %1").arg(why);
    }
    // Raw until the program sets its own: no echo or line editing of the radio's bytes.
    termios attributes{};
    if (::tcgetattr(master, &attributes) == 0) {
        ::cfmakeraw(&attributes);
        ::tcsetattr(master, TCSANOW, &attributes);
    }
    if (const auto error = link_.make(linkPath.toStdString(), name.data())) {
        ::close(master);
        return QString::fromStdString(*error);
    }
    master_ = master;
    device_ = QString::fromLocal8Bit(name.data());
    reader_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(reader_.get(), &QSocketNotifier::activated, this, [this] { readable(); });
    writer_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    writer_->setEnabled(false);
    QObject::connect(writer_.get(), &QSocketNotifier::activated, this, [this] { writable(); });
    reopen_ = std::make_unique<QTimer>();
    reopen_->setInterval(reopenCheckMs);
    QObject::connect(reopen_.get(), &QTimer::timeout, this, [this] { checkReopened(); });
    join();
    return std::nullopt;
}

void VirtualCivPort::close() {
    if (master_ < 0)
        return;
    // The port may be closed from inside one of their own signals (a program's bytes that end
    // the connection): they go once those have returned, and hear nothing more meanwhile.
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    reopen_->stop();
    for (QObject *helper :
         {static_cast<QObject *>(reader_.release()), static_cast<QObject *>(writer_.release()),
          static_cast<QObject *>(reopen_.release())}) {
        helper->disconnect(this);
        helper->deleteLater();
    }
    const bool hadProgram = client_.has_value();
    if (const auto client = std::exchange(client_, std::nullopt))
        line_.removeClient(*client);
    link_.remove();
    ::close(master_);
    master_ = -1;
    device_.clear();
    pending_.clear();
    if (hadProgram)
        emit programChanged();
}

void VirtualCivPort::join() {
    // A program opening a serial port expects an echo of what it sends, as on the radio's line.
    client_ = line_.addClient(true, [this] { flush(); });
    emit programChanged();
}

void VirtualCivPort::readable() {
    std::array<std::uint8_t, 4096> buffer{};
    while (master_ >= 0) {
        const auto count = ::read(master_, buffer.data(), buffer.size());
        if (count > 0) {
            if (client_)
                line_.clientBytes(*client_,
                                  ByteView(buffer.data(), static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        // EIO: the program closed its end.
        hungUp();
        return;
    }
}

void VirtualCivPort::hungUp() {
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    pending_.clear();
    if (const auto client = std::exchange(client_, std::nullopt)) {
        line_.removeClient(*client);
        emit programChanged();
    }
    reopen_->start();
}

void VirtualCivPort::checkReopened() {
    pollfd entry{master_, POLLIN, 0};
    if (::poll(&entry, 1, 0) < 0 || (entry.revents & POLLHUP) != 0)
        return;
    reopen_->stop();
    // What the last program left unread is not the new one's.
    ::tcflush(master_, TCIOFLUSH);
    join();
    reader_->setEnabled(true);
}

void VirtualCivPort::flush() {
    if (!client_ || master_ < 0)
        return;
    if (pending_.empty())
        pending_ = line_.takeOutput(*client_, CivMultiplexer::maxUnread);
    writable();
}

void VirtualCivPort::writable() {
    while (!pending_.empty()) {
        const auto count = ::write(master_, pending_.data(), pending_.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A program that does not read fills the terminal; the rest waits, and the line keeps
            // what follows within its bound.
            writer_->setEnabled(errno == EAGAIN);
            if (errno != EAGAIN)
                pending_.clear();
            return;
        }
        pending_.erase(pending_.begin(), pending_.begin() + count);
        if (pending_.empty() && client_)
            pending_ = line_.takeOutput(*client_, CivMultiplexer::maxUnread);
    }
    writer_->setEnabled(false);
}

} // namespace orvane
