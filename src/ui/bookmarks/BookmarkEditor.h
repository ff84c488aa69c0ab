#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace orvane {

class AppSettings;
class BookmarkEditorList;

/// The "Edit Bookmarks" window: the heading, then either the empty state or the list of saved
/// bookmarks. Every change is written to the settings' bookmarks at once; there is nothing to
/// save or cancel. The rows follow the saved list, so a bookmark added from the menu while the
/// window is open appears at the end.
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

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    QWidget *buildEmptyState();
    void updateEmptyIcon();

    AppSettings &settings_;
    QStackedWidget *pages_;
    QWidget *empty_;
    QLabel *emptyIcon_ = nullptr;
    BookmarkEditorList *list_;
};

} // namespace orvane
