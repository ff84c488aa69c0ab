#pragma once

#include <optional>
#include <string>

namespace orvane {

/// A symbolic link at a stable path to something whose own path changes (a pseudo-terminal's
/// device), made so that nobody else can redirect it: its folder is created private (0700) when
/// missing, and must be a real folder (not a link to one) owned by this user that nobody else
/// may write to; the link is made beside the target name and renamed over it, so an existing
/// file or link there is replaced, never followed or written through. Every step works on the
/// folder opened once, so the folder cannot be swapped between the checks and the use.
///
/// Removed again by `remove` or the destructor, and only while it still points where it was made
/// to point.
class PrivateLink {
public:
    PrivateLink() = default;
    ~PrivateLink();
    PrivateLink(const PrivateLink &) = delete;
    PrivateLink &operator=(const PrivateLink &) = delete;

    /// Makes `path` point at `target`; the reason on failure, with nothing left behind.
    std::optional<std::string> make(const std::string &path, const std::string &target);
    void remove();
    bool isMade() const { return folder_ >= 0; }

private:
    int folder_ = -1;
    std::string name_;
    std::string target_;
};

} // namespace orvane
