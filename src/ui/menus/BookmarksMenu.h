#pragma once

#include "protocol/RadioBookmark.h"

#include <QMenu>

#include <optional>

namespace orvane {

class AppSettings;
class RadioController;

/// "Bookmarks": "Add Bookmark…" (Ctrl+D), a separator, one item per saved bookmark in list
/// order (or an inert "No Bookmarks"), a separator and "Edit Bookmarks…".
///
/// Adding needs only a known frequency and a known mode, not a connection, so the place the
/// radio was last tuned to can be kept after it went away. Recalling needs a connection and a
/// mode code of a mode we know. The items follow the saved list; their enabled state follows
/// the status, and Add follows the frequency and mode alone.
class BookmarksMenu : public QMenu {
    Q_OBJECT

public:
    /// Both must outlive the menu.
    BookmarksMenu(AppSettings &settings, RadioController &radio, QWidget *parent = nullptr);

    QAction &addAction() const { return *add_; }
    QAction &editAction() const { return *edit_; }
    /// The items between the separators: one per bookmark, or the single "No Bookmarks".
    QList<QAction *> bookmarkActions() const { return items_; }

    /// The bookmark Add would make of the radio's state now, with a fresh identifier; none
    /// while the frequency or the mode is unknown.
    static std::optional<RadioBookmark> bookmarkOfState(const RadioController &radio);

signals:
    /// The operator asked for the bookmark editor.
    void editRequested();

private:
    using QMenu::addAction;
    void addCurrent();
    void rebuildItems();
    void followStatus();
    void followState();

    AppSettings &settings_;
    RadioController &radio_;
    QAction *add_ = nullptr;
    QAction *itemsEnd_ = nullptr;
    QAction *edit_ = nullptr;
    QList<QAction *> items_;
};

} // namespace orvane
