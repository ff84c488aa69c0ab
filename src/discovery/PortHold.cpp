#include "PortHold.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvane {

namespace {

bool isLiving(pid_t pid) {
    return pid > 0 && pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
}

/// The process a lock file names: ten ASCII digits by the convention, or the older binary int.
std::optional<pid_t> lockOwner(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

std::optional<std::string> portHolder(int fd, const std::string &path,
                                      const std::vector<std::filesystem::path> &lockDirectories) {
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return "exclusive use";

    std::error_code error;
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
