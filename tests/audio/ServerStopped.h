#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane::testing {

/// Points PULSE_SERVER at a socket where no server listens, for the scope's lifetime; then puts
/// back what was there, or nothing.
class ServerStopped {
public:
    ServerStopped() {
        if (const char *saved = std::getenv("PULSE_SERVER"))
            saved_ = saved;
        const auto nowhere = std::filesystem::temp_directory_path() / "orvane-no-server-here";
        ::setenv("PULSE_SERVER", ("unix:" + nowhere.string()).c_str(), 1);
    }
    ~ServerStopped() {
        if (saved_)
            ::setenv("PULSE_SERVER", saved_->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }
    ServerStopped(const ServerStopped &) = delete;
    ServerStopped &operator=(const ServerStopped &) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace orvane::testing
