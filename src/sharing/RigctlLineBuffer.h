#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

/// Cuts a client's byte stream into command lines. A line ends at LF; a CR before it and NUL
/// bytes are dropped. Memory stays bounded: a line longer than `maxLine` bytes marks the buffer
/// overflowed, after which it takes nothing more, and the server closes the connection.
class RigctlLineBuffer {
public:
    static constexpr std::size_t maxLine = 4096;

    /// Appends `bytes` and moves every completed line to `lines`. Lines completed before an
    /// overflow are still delivered.
    void append(std::span<const char> bytes, std::vector<std::string> &lines);
    bool hasOverflowed() const { return hasOverflowed_; }
    /// Bytes held of the line not yet ended.
    std::size_t pending() const { return partial_.size(); }

private:
    std::string partial_;
    bool hasOverflowed_ = false;
};

} // namespace orvane
