#pragma once

#include "Uuid.h"

#include <cstdint>
#include <string>

namespace orvane {

/// A saved frequency and mode with a name. Identified by `id`; equal only when every field is.
/// A mode code that builds no operating mode makes the bookmark unusable for recall.
struct RadioBookmark {
    Uuid id;
    std::string name;
    std::int64_t frequency = 0;
    std::uint8_t modeCode = 0;

    bool operator==(const RadioBookmark &) const = default;
};

} // namespace orvane
