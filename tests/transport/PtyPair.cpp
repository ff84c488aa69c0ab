/*
 * Gives tests a real pseudo-terminal, with the radio's end on the master and the device under test
 * on the slave. The constructor opens both ends, and the helpers then move bytes through the
 * master or inspect the slave through the pair's own descriptor. System call failures in setup,
 * writing and the line settings are reported as test failures rather than thrown, so a test runs
 * on after them. The descriptor counts find the slave by device number, which still works after
 * closeMaster().
 */
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test {

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The slave cannot be opened until the master has been granted and unlocked. On failure the
    // destructor still closes a master that was opened.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return;
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ADD_FAILURE() << "ptsname_r: " << std::strerror(errno);
        return;
    }
    slavePath_ = name;
    // While this descriptor stays open, the code under test can close its own without the master
    // seeing a hangup.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        ADD_FAILURE() << "open " << slavePath_ << ": " << std::strerror(errno);
}

PtyPair::~PtyPair() {
    closeMaster();
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyPair::writeToMaster(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(master_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        // The master is a blocking descriptor, so a full line makes write() wait instead of
        // failing.
        if (count < 0) {
            ADD_FAILURE() << "write to master: " << std::strerror(errno);
            return;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
}

Bytes PtyPair::readFromMaster(std::size_t count, std::chrono::milliseconds timeout) {
    Bytes received;
    // One deadline covers all the reads, so bytes that trickle in do not extend the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::uint8_t> buffer(65536);
    while (received.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitForMasterReadable(left))
            break;
        // Asking for no more than is still wanted leaves further bytes in the line for the next
        // call.
        const ssize_t n =
            ::read(master_, buffer.data(), std::min(buffer.size(), count - received.size()));
        if (n <= 0)
            break;
        received.insert(received.end(), buffer.begin(), buffer.begin() + n);
    }
    return received;
}

bool PtyPair::waitForMasterReadable(std::chrono::milliseconds timeout) {
    pollfd watched{master_, POLLIN, 0};
    // poll() also returns 1 for a hangup alone, so the readable bit is checked as well.
    return ::poll(&watched, 1, static_cast<int>(timeout.count())) == 1 &&
           (watched.revents & POLLIN) != 0;
}

bool PtyPair::isFull() const {
    // The slave is writable while the line has room for one more byte.
    pollfd watched{slave_, POLLOUT, 0};
    return ::poll(&watched, 1, 0) == 0;
}

void PtyPair::closeMaster() {
    if (master_ >= 0)
        ::close(master_);
    // Makes a second call harmless, such as the destructor's after a test has hung up.
    master_ = -1;
}

termios PtyPair::slaveSettings() const {
    termios settings{};
    EXPECT_EQ(::tcgetattr(slave_, &settings), 0) << std::strerror(errno);
    return settings;
}

void PtyPair::setSlaveSettings(const termios &settings) {
    // TCSANOW applies the settings at once, without waiting for unread output to drain.
    EXPECT_EQ(::tcsetattr(slave_, TCSANOW, &settings), 0) << std::strerror(errno);
}

namespace {

/// Counts this process's descriptors on the same device as `own` that `counts` accepts.
template <typename Accept> int countSlaveDescriptors(int own, Accept counts) {
    namespace fs = std::filesystem;
    struct stat ownStat {};
    // -1 cannot be mistaken for a count.
    if (::fstat(own, &ownStat) != 0)
        return -1;
    // Compared by device, not by name: the name goes away once the master is closed.
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/fd", error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        struct stat other {};
        if (::stat(it->path().c_str(), &other) == 0 && S_ISCHR(other.st_mode) &&
            other.st_rdev == ownStat.st_rdev && counts(std::atoi(it->path().filename().c_str())))
            ++count;
    }
    return count;
}

} // namespace

int PtyPair::slaveOpenCount() const {
    return countSlaveDescriptors(slave_, [](int) { return true; });
}

int PtyPair::slaveInheritedCount() const {
    return countSlaveDescriptors(slave_, [this](int fd) {
        // A descriptor without FD_CLOEXEC survives exec, so a started program would inherit it.
        const int flags = ::fcntl(fd, F_GETFD);
        return fd != slave_ && flags >= 0 && (flags & FD_CLOEXEC) == 0;
    });
}

std::size_t PtyPair::capacity() {
    PtyPair pair;
    // Raw mode turns off output processing, so each byte written takes up one byte of the line.
    termios raw = pair.slaveSettings();
    ::cfmakeraw(&raw);
    pair.setSlaveSettings(raw);
    ::fcntl(pair.slave_, F_SETFL, ::fcntl(pair.slave_, F_GETFL) | O_NONBLOCK);
    const std::vector<std::uint8_t> block(1024);
    std::size_t total = 0;
    for (;;) {
        const ssize_t count = ::write(pair.slave_, block.data(), block.size());
        // Nobody reads the master, so the line fills up and the non-blocking write fails, which
        // ends the count.
        if (count <= 0)
            return total;
        total += static_cast<std::size_t>(count);
    }
}

} // namespace orvane::test
