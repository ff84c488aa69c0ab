#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvane::testing {

/// How many threads of this process carry `name` (the kernel keeps its first 15 bytes). A
/// transport's thread ends only once its last work, the goodbye to the radio, has run: a test
/// waits for that instead of guessing how long it takes.
inline std::size_t threadsNamed(const std::string &name) {
    std::size_t count = 0;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name.substr(0, 15))
            ++count;
    }
    return count;
}

/// Whether no transport of ours, serial or network, still has its thread.
inline bool noTransportThreadLeft() {
    return threadsNamed("Orvane.serial") + threadsNamed("Orvane.network") == 0;
}

} // namespace orvane::testing
