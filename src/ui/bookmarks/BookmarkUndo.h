#pragma once

#include "protocol/RadioBookmark.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

/// What deleting bookmarks took away, most recent last, so that each deletion can be put back.
/// A deletion takes every bookmark of one identity (a settings file can hold it twice); undoing
/// it puts each back at the place it had, or at the end of a list that has grown shorter.
class BookmarkUndo {
public:
    /// Deletions remembered at most; the oldest are forgotten first.
    static constexpr std::size_t depth = 50;

    /// Notes what deleting identity `id` takes from `before`; nothing when it takes nothing.
    void noteDeletion(const std::vector<RadioBookmark> &before, const Uuid &id);
    bool canUndo() const { return !deletions_.empty(); }
    /// The name of the bookmark the next undo puts back; empty when there is none.
    std::string nextName() const;
    /// `current` with the last deletion put back, which is then forgotten. A bookmark whose
    /// identity is in the list again (the file was changed meanwhile) is not put back twice.
    std::vector<RadioBookmark> undo(std::vector<RadioBookmark> current);
    void clear() { deletions_.clear(); }

private:
    /// Each bookmark taken with the index it had, in ascending order of index.
    using Deletion = std::vector<std::pair<std::size_t, RadioBookmark>>;
    std::vector<Deletion> deletions_;
};

} // namespace orvane
