#pragma once

#include "BookmarkUndo.h"

#include <QSize>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvane {

class AppSettings;
class BookmarkEditorList;

/// The "Edit Bookmarks" window: the heading, then either the empty state or the list of saved
/// bookmarks. Every change is written to the settings' bookmarks at once; there is nothing to
/// save or cancel. The rows follow the saved list, so a bookmark added from the menu while the
/// window is open appears at the end. A deletion can be undone: a bar under the list names what
/// went, with an Undo button, and Ctrl+Z (outside a field, where it undoes the typing) does the
/// same, one deletion after another.
class BookmarkEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{680, 360};
    static constexpr QSize minimumContentSize{540, 280};

    /// The settings must outlive the window.
    explicit BookmarkEditor(AppSettings &settings, QWidget *parent = nullptr);
    ~BookmarkEditor() override;

    BookmarkEditorList &list() const { return *list_; }
    /// The panel shown while there are no bookmarks.
    QWidget &emptyState() const { return *empty_; }
    /// Shown while a deletion can be undone: its text and its button.
    QWidget &undoBar() const { return *undoBar_; }
    QLabel &undoText() const { return *undoText_; }
    QPushButton &undoButton() const { return *undoButton_; }
    QAction &undoAction() const { return *undoAction_; }

    /// Puts the last deleted bookmark back where it was.
    void undoDeletion();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    QWidget *buildEmptyState();
    void updateEmptyIcon();
    QWidget *buildUndoBar();
    void followUndo();

    AppSettings &settings_;
    QStackedWidget *pages_;
    QWidget *empty_;
    QLabel *emptyIcon_ = nullptr;
    BookmarkEditorList *list_;
    BookmarkUndo undo_;
    QWidget *undoBar_ = nullptr;
    QLabel *undoText_ = nullptr;
    QPushButton *undoButton_ = nullptr;
    QAction *undoAction_ = nullptr;
};

} // namespace orvane
