/*
 * Keeps the unfinished line in partial_ from one call to the next, so a command split across
 * several reads still comes out whole.
 */
#include "RigctlLineBuffer.h"

namespace orvane {

void RigctlLineBuffer::append(std::span<const char> bytes, std::vector<std::string> &lines) {
    for (const char byte : bytes) {
        if (hasOverflowed_)
            return;
        if (byte == '\n') {
            if (!partial_.empty() && partial_.back() == '\r')
                partial_.pop_back();
            lines.push_back(std::move(partial_));
            // A moved-from string has no specified content, so it is emptied before the next line.
            partial_.clear();
            continue;
        }
        if (byte == '\0')
            continue;
        if (partial_.size() >= maxLine) {
            hasOverflowed_ = true;
            partial_.clear();
            partial_.shrink_to_fit();
            return;
        }
        partial_.push_back(byte);
    }
}

} // namespace orvane
