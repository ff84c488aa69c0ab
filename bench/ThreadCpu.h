#pragma once

// The CPU time of threads of this process, from the kernel's own counts, so that a benchmark
// can charge a path with the threads it started and nothing else.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace orvane::bench {

inline std::vector<pid_t> threadIds() {
    std::vector<pid_t> ids;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Time the thread has spent on a CPU: the scheduler's count in nanoseconds, or where the kernel
// does not keep it, user plus system time in clock ticks.
inline std::int64_t cpuNanoseconds(pid_t thread) {
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    std::int64_t onCPU = 0;
    if (std::ifstream(task + "/schedstat") >> onCPU; onCPU > 0)
        return onCPU;
    std::ifstream stat(task + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The command name may hold spaces and parentheses; the fields go on after its last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return (user + system) * 1'000'000'000 / ::sysconf(_SC_CLK_TCK);
}

inline std::int64_t cpuNanoseconds(const std::vector<pid_t> &threads) {
    std::int64_t sum = 0;
    for (auto thread : threads)
        sum += cpuNanoseconds(thread);
    return sum;
}

// Runs `start`, putting the threads that appeared meanwhile into `started`; what it returned.
template <typename Start> auto noteThreads(std::vector<pid_t> &started, Start &&start) {
    const auto before = threadIds();
    auto result = start();
    const auto after = threadIds();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    return result;
}

} // namespace orvane::bench
