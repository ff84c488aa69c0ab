#include "SerialPortList.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace orvane {

namespace {

namespace fs = std::filesystem;

/// The entries of `directory`, sorted by name; as far as could be read when reading fails.
std::vector<fs::path> entries(const fs::path &directory) {
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

bool isExcluded(const std::string &path) {
    return path.find("Bluetooth") != std::string::npos ||
           path.find("debug-console") != std::string::npos;
}

/// The file a path finally names, so that a link and its target compare equal; empty when it
/// names nothing.
fs::path resolved(const fs::path &path) {
    std::error_code error;
    fs::path target = fs::canonical(path, error);
    return error ? fs::path() : target;
}

/// Whether a tty has real hardware behind it. Legacy serial slots (ttyS0...ttyS31) all have a
/// device link whether or not a UART sits there; their `type` file says 0 when none does.
bool hasDevice(const fs::path &sysEntry) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(sysEntry / "device", error)))
        return false;
    std::ifstream type(sysEntry / "type");
    int uart = -1;
    return !(type >> uart) || uart != 0;
}

} // namespace

std::vector<std::string> listSerialPorts(const SerialPortRoots &roots) {
    std::vector<std::string> ports;
    // The ttys already listed under another name, or left out under another name.
    std::set<fs::path> taken;

    for (const auto &link : entries(roots.byId)) {
        const fs::path target = resolved(link);
        if (target.empty())
            continue; // a stale link: its device is gone
        taken.insert(target);
        if (!isExcluded(link.string()))
            ports.push_back(link.string());
    }

    for (const auto &device : entries(roots.dev)) {
        const std::string name = device.filename().string();
        if (!name.starts_with("tty") || !hasDevice(roots.sysTty / name))
            continue;
        const fs::path target = resolved(device);
        if (target.empty() || !taken.insert(target).second)
            continue;
        if (!isExcluded(device.string()))
            ports.push_back(device.string());
    }
    return ports;
}

} // namespace orvane
