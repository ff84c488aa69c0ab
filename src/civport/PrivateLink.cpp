/*
 * Makes a symbolic link inside a folder held open by its descriptor, and takes it away again.
 * `make` drops the link it made before, checks the path and the folder, then builds the new link
 * under a temporary name and renames it into place. Only on success does it store the descriptor,
 * name and target, from which `remove` later finds the link.
 */
#include "PrivateLink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane {

namespace {

// Reads errno, so it must run before a clean-up call can overwrite it.
std::string reason(const std::string &what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

PrivateLink::~PrivateLink() {
    remove();
}

std::optional<std::string> PrivateLink::make(const std::string &path, const std::string &target) {
    remove();
    const auto slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size())
        return "The port's path must be a full path to a file name: " + path;
    // For "/a/civ" the slash is at 2, giving "/a" and "civ"; for "/civ" it is at 0, and the folder
    // is the root itself.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name == "." || name == "..")
        return "The port's path must end in a file name: " + path;

    // Only the last folder is made: a missing runtime folder above it is not ours to create.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return reason("Cannot create " + folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return reason("Cannot open the folder " + folder);
    struct stat info {};
    // The mask 022 is write permission for group and others: mode 0755 passes, 0775 does not.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
        ::close(fd);
        return folder + " is not a private folder of this user (others may write to it), so "
                        "the port is not made there.";
    }
    // For "civ" in process 42 this is ".civ.42.new". A leftover of that name would make symlinkat
    // fail, so it is unlinked first.
    const std::string temporary = "." + name + "." + std::to_string(::getpid()) + ".new";
    ::unlinkat(fd, temporary.c_str(), 0);
    if (::symlinkat(target.c_str(), fd, temporary.c_str()) != 0) {
        const auto why = reason("Cannot make the link " + path);
        ::close(fd);
        return why;
    }
    if (::renameat(fd, temporary.c_str(), fd, name.c_str()) != 0) {
        const auto why = reason("Cannot make the link " + path);
        ::unlinkat(fd, temporary.c_str(), 0);
        ::close(fd);
        return why;
    }
    folder_ = fd;
    name_ = name;
    target_ = target;
    return std::nullopt;
}

void PrivateLink::remove() {
    if (folder_ < 0)
        return;
    // Another run may have made the link its own since; that one stays.
    std::vector<char> buffer(target_.size() + 2);
    // readlinkat cuts a long link without saying so; the room beyond the target's length keeps a
    // longer link from comparing equal.
    const auto length = ::readlinkat(folder_, name_.c_str(), buffer.data(), buffer.size());
    if (length >= 0 && std::string(buffer.data(), static_cast<std::size_t>(length)) == target_)
        ::unlinkat(folder_, name_.c_str(), 0);
    ::close(folder_);
    folder_ = -1;
}

} // namespace orvane
