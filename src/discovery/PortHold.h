#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// Whether another program holds the open serial port `fd` (opened from `path`), and how: it
/// claimed exclusive use (seen here only by a user the claim does not stop), or left a UUCP lock
/// file with a living process in one of `lockDirectories`. Absent when nothing says so; a
/// program that holds the port without saying so cannot be told from an idle port.
std::optional<std::string> portHolder(int fd, const std::string &path,
                                      const std::vector<std::filesystem::path> &lockDirectories);

/// Whether `path`'s device is held by this process alone (on a descriptor other than `except`),
/// as far as the processes this user may look into tell: a port our own connection holds is no
/// other program's.
bool isHeldByThisProcessAlone(const std::string &path, int except = -1);

} // namespace orvane
