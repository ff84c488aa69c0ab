/*
 * Tells whether a serial port is in use, from the exclusive flag on an open descriptor, from LCK..
 * files and from the descriptor links under /proc. portHolder asks the first two and returns the
 * first claim it meets as text. isHeldByThisProcessAlone walks /proc, this process first, and is
 * true only if the device is open here and in no other process it can look into.
 */
#include "PortHold.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include <csignal>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

// Signal 0 delivers nothing and only tests that the process exists; EPERM means that it does,
// under another user. Our own pid does not count as a holder.
bool isLiving(pid_t pid) {
    return pid > 0 && pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
}

/// The process a lock file names: ten ASCII digits by the convention, or the older binary int.
std::optional<pid_t> lockOwner(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Padding is skipped: in "      1234\n" start is 6, and from_chars stops at the newline with
    // 1234.
    const auto start = text.find_first_not_of(" \t");
    if (start != std::string::npos && text[start] >= '0' && text[start] <= '9') {
        pid_t pid = 0;
        const auto end = text.data() + text.size();
        if (std::from_chars(text.data() + start, end, pid).ec == std::errc())
            return pid;
        return std::nullopt;
    }
    if (text.size() == sizeof(int)) {
        int pid = 0;
        std::copy(text.begin(), text.end(), reinterpret_cast<char *>(&pid));
        return pid;
    }
    return std::nullopt;
}

} // namespace

bool isHeldByThisProcessAlone(const std::string &path, int except) {
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
        return false;
    const auto opens = [&](const std::filesystem::path &folder, bool self) {
        std::error_code error;
        // A folder this user may not open gives an empty range, so its process counts as not
        // holding the device.
        for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
            const auto name = entry.path().filename().string();
            int fd = -1;
            if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc() ||
                (self && fd == except))
                continue;
            struct stat open {};
            // stat follows the link to the open file, and comparing device numbers finds the port
            // under whatever name it was opened.
            if (::stat(entry.path().c_str(), &open) == 0 && S_ISCHR(open.st_mode) &&
                open.st_rdev == device.st_rdev)
                return true;
        }
        return false;
    };
    if (!opens("/proc/self/fd", true))
        return false;
    const auto self = std::to_string(::getpid());
    std::error_code error;
    for (const auto &process : std::filesystem::directory_iterator("/proc", error)) {
        const auto name = process.path().filename().string();
        if (name == self || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (opens(process.path() / "fd", false))
            return false;
    }
    return true;
}

std::optional<std::string> portHolder(int fd, const std::string &path,
                                      const std::vector<std::filesystem::path> &lockDirectories) {
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return "exclusive use";

    std::error_code error;
    // Links are resolved first, because the lock carries the device's own name: a link to
    // /dev/ttyUSB0 gives LCK..ttyUSB0.
    auto device = std::filesystem::canonical(path, error);
    if (error)
        device = path;
    const std::string lockName = "LCK.." + device.filename().string();
    for (const auto &directory : lockDirectories) {
        const auto owner = lockOwner(directory / lockName);
        if (owner && isLiving(*owner))
            return "locked by process " + std::to_string(*owner);
    }
    return std::nullopt;
}

} // namespace orvane
