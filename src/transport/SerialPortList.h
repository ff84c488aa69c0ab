#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane {

/// Where the serial devices are looked for. The defaults are the system's; tests point them at
/// a tree of their own.
struct SerialPortRoots {
    std::filesystem::path dev = "/dev";
    /// Links with stable names that carry the device's model and serial number.
    std::filesystem::path byId = "/dev/serial/by-id";
    /// One entry per tty; a `device` link inside means real hardware is behind it.
    std::filesystem::path sysTty = "/sys/class/tty";
};

/// The serial ports the user can pick: every link in `byId`, then every `dev`/tty* whose
/// `sysTty` entry has a device behind it and that no link already names, each group in
/// ascending order. Paths containing "Bluetooth" or "debug-console" are left out, and so is the
/// tty such a link points to. A directory that cannot be read contributes what was read of it;
/// never throws.
std::vector<std::string> listSerialPorts(const SerialPortRoots &roots = {});

} // namespace orvane
