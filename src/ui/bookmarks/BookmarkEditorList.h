#pragma once

#include "protocol/RadioBookmark.h"

#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace orvane {

class BookmarkEditorRow;

/// The editor's inset list: one row per bookmark, in list order, reordered by dragging a row's
/// grip or with Alt+Up and Alt+Down. Row i always shows bookmark i; a change to the list
/// updates the rows in place instead of building new ones, so a field being typed in keeps its
/// focus and caret.
///
/// The list saves nothing: every change the operator makes arrives at `changed` as the whole
/// new list, built from the list last shown.
class BookmarkEditorList : public QScrollArea {
    Q_OBJECT

public:
    explicit BookmarkEditorList(QWidget *parent = nullptr);

    void setBookmarks(const std::vector<RadioBookmark> &bookmarks);
    const std::vector<RadioBookmark> &bookmarks() const { return bookmarks_; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    BookmarkEditorRow &row(int index) const { return *rows_[static_cast<std::size_t>(index)]; }
    /// Ends unfinished typing in every row.
    void finishEditing();

    /// The list with the bookmark at `from` moved to `to`, the others keeping their order.
    static std::vector<RadioBookmark> moved(std::vector<RadioBookmark> bookmarks, std::size_t from,
                                            std::size_t to);

signals:
    void changed(const std::vector<RadioBookmark> &bookmarks);
    /// The operator deletes the bookmarks of identity `id` from the list shown; `changed`
    /// follows with the list without them.
    void deleting(const orvane::Uuid &id);

private:
    class Surface;

    BookmarkEditorRow *makeRow();
    int indexOf(const BookmarkEditorRow *row) const;
    /// The row the operator acted on still shows the bookmark at its place; applies the edit
    /// there and reports the new list.
    void edit(const BookmarkEditorRow *row, const std::function<void(RadioBookmark &)> &change);
    void remove(const BookmarkEditorRow *row);
    void move(const BookmarkEditorRow *row, int to, QWidget *focusAfter);
    /// Where a row dropped at this global position goes, before the dragged row is taken out:
    /// 0 above the first row, rowCount() below the last.
    int dropSlot(QPoint global) const;
    void showDropIndicator(int slot);

    std::vector<RadioBookmark> bookmarks_;
    std::vector<BookmarkEditorRow *> rows_;
    Surface *surface_;
    QVBoxLayout *rowsLayout_;
    QWidget *dropIndicator_;
};

} // namespace orvane
