#include "BookmarkUndo.h"

#include <algorithm>

namespace orvane {

void BookmarkUndo::noteDeletion(const std::vector<RadioBookmark> &before, const Uuid &id) {
    Deletion taken;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].id == id)
            taken.emplace_back(i, before[i]);
    }
    if (taken.empty())
        return;
    if (deletions_.size() == depth)
        deletions_.erase(deletions_.begin());
    deletions_.push_back(std::move(taken));
}

std::string BookmarkUndo::nextName() const {
    return deletions_.empty() ? std::string() : deletions_.back().front().second.name;
}

std::vector<RadioBookmark> BookmarkUndo::undo(std::vector<RadioBookmark> current) {
    if (deletions_.empty())
        return current;
    const auto deletion = std::move(deletions_.back());
    deletions_.pop_back();
    const auto present = std::any_of(current.begin(), current.end(), [&](const auto &bookmark) {
        return bookmark.id == deletion.front().second.id;
    });
    if (present)
        return current;
    // In ascending order, each lands where it was once those before it are back.
    for (const auto &[index, bookmark] : deletion) {
        const auto at = std::min(index, current.size());
        current.insert(current.begin() + static_cast<std::ptrdiff_t>(at), bookmark);
    }
    return current;
}

} // namespace orvane
