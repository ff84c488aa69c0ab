/*
 * Lists bookmarks as editable rows that can be reordered by dragging or by a row's move request.
 * The list never changes its own bookmarks on an edit: it works on a copy and emits `changed`, and
 * the new state takes effect when the owner calls `setBookmarks`. Rows are bound to positions, not
 * to bookmarks, so after a move or deletion the same widgets show other bookmarks. `rows_` and
 * `bookmarks_` match index by index except while `setBookmarks` runs, which is why handlers look
 * up their row afresh and `edit` compares ids.
 */
#include "BookmarkEditorList.h"

#include "BookmarkEditorRow.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/PanelStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr double insetRadius = 8.0;
constexpr int dropIndicatorHeight = 2;

/// Halfway between the window and the fields, so that the fields keep their edges on the panel
/// in a dark scheme too, where the base colour is darker than the window.
QColor panelFill(const QPalette &palette) {
    // Each channel is the mean of the two colours: a window value of 50 and a base of 30 give 40.
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    return QColor((window.red() + base.red()) / 2, (window.green() + base.green()) / 2,
                  (window.blue() + base.blue()) / 2);
}

} // namespace

/// The rows on a rounded panel, with hairlines between them, as a desktop's
/// inset list draws.
class BookmarkEditorList::Surface : public QWidget {
public:
    // Keeps a reference to the list's own vector, so painting sees rows come and go without being
    // told. The vector must not be replaced by another object.
    Surface(const std::vector<BookmarkEditorRow *> &rows, QWidget *parent)
        : QWidget(parent)
        , rows_(rows) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (rows_.empty())
            return;
        const QRect first = rows_.front()->geometry();
        const QRect last = rows_.back()->geometry();
        // QRect's bottom right is the last pixel inside, while QRectF measures to the edge: rows
        // covering pixels 0 to 99 would give a height of 99, and the added 1 makes it 100.
        const QRectF panel = QRectF(first.topLeft(), last.bottomRight()).adjusted(0, 0, 1, 1);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(panel::quaternaryFill(palette()));
        painter.setBrush(panelFill(palette()));
        // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp
        // and inside the panel.
        painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), insetRadius, insetRadius);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Starts at the second row, as each line lies on the top edge of its row: three rows get
        // two lines.
        for (std::size_t i = 1; i < rows_.size(); ++i) {
            const int y = rows_[i]->geometry().top();
            painter.drawLine(QPoint(int(panel.left()) + 12, y), QPoint(int(panel.right()) - 12, y));
        }
    }

private:
    const std::vector<BookmarkEditorRow *> &rows_;
};

BookmarkEditorList::BookmarkEditorList(QWidget *parent)
    : QScrollArea(parent)
    , surface_(new Surface(rows_, this))
    , rowsLayout_(new QVBoxLayout(surface_))
    , dropIndicator_(new QWidget(surface_)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list sits on the window's colour; only the rows' panel is in the base colour.
    viewport()->setAutoFillBackground(false);
    surface_->setAutoFillBackground(false);
    // A list of bookmarks to a screen reader, each row an item of it.
    giveAccessibleRole(*surface_, QAccessible::List);
    surface_->setAccessibleName(tr("Bookmarks"));
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch stays last and takes the spare height, so a few rows keep to the top instead of
    // spreading out.
    rowsLayout_->addStretch(1);
    setWidget(surface_);

    // The indicator is not in the layout; `showDropIndicator` places it by hand.
    dropIndicator_->setFixedHeight(dropIndicatorHeight);
    dropIndicator_->setBackgroundRole(QPalette::Highlight);
    dropIndicator_->setAutoFillBackground(true);
    dropIndicator_->hide();
}

// Reuses rows by position and adds or drops them only at the end. Deleting the second of five
// bookmarks removes the fifth row widget, and rows two to four then show the bookmarks that moved
// up.
void BookmarkEditorList::setBookmarks(const std::vector<RadioBookmark> &bookmarks) {
    bookmarks_ = bookmarks;
    while (rows_.size() > bookmarks_.size()) {
        // deleteLater: the row may be the one whose button is being clicked right now.
        auto *row = rows_.back();
        rows_.pop_back();
        // `deleteLater` waits for the event loop, so the row is hidden and taken out of the layout
        // now, or it would keep its space until then.
        row->hide();
        rowsLayout_->removeWidget(row);
        row->deleteLater();
    }
    while (rows_.size() < bookmarks_.size()) {
        auto *row = makeRow();
        // The index equals the number of rows so far, which puts the new row after them and before
        // the stretch.
        rowsLayout_->insertWidget(static_cast<int>(rows_.size()), row);
        rows_.push_back(row);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->showBookmark(bookmarks_[i]);
    // The surface paints the panel and the lines from the row geometry, so it is asked to repaint
    // after the rows have changed.
    surface_->update();
}

void BookmarkEditorList::finishEditing() {
    // A copy: finishing may save, and the save comes back here and changes the rows.
    const auto rows = rows_;
    for (auto *row : rows)
        if (std::find(rows_.begin(), rows_.end(), row) != rows_.end())
            row->finishEditing();
}

std::vector<RadioBookmark> BookmarkEditorList::moved(std::vector<RadioBookmark> bookmarks,
                                                     std::size_t from, std::size_t to) {
    // An index out of range, or a move to the same place, returns the list unchanged.
    if (from >= bookmarks.size() || to >= bookmarks.size() || from == to)
        return bookmarks;
    const auto first = bookmarks.begin();
    // Rotating just the span between the two places keeps the order of the others. With A B C D,
    // moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(first + static_cast<std::ptrdiff_t>(to),
                    first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    return bookmarks;
}

BookmarkEditorRow *BookmarkEditorList::makeRow() {
    auto *row = new BookmarkEditorRow(surface_);
    // The handlers capture the row, not its index or bookmark, and look these up when the signal
    // comes.
    connect(row, &BookmarkEditorRow::nameEdited, this, [this, row](const QString &name) {
        edit(row, [&](RadioBookmark &bookmark) { bookmark.name = name.toStdString(); });
    });
    connect(row, &BookmarkEditorRow::frequencyEdited, this, [this, row](std::int64_t hertz) {
        edit(row, [&](RadioBookmark &bookmark) { bookmark.frequency = hertz; });
    });
    connect(row, &BookmarkEditorRow::modeChosen, this, [this, row](std::uint8_t code) {
        edit(row, [&](RadioBookmark &bookmark) { bookmark.modeCode = code; });
    });
    connect(row, &BookmarkEditorRow::deleteRequested, this, [this, row] { remove(row); });
    // The target may fall outside the list, as when the first row is moved up; `move` ignores
    // that. The focus is read before the move, so that it can follow the bookmark.
    connect(row, &BookmarkEditorRow::moveRequested, this,
            [this, row](int by) { move(row, indexOf(row) + by, QApplication::focusWidget()); });

    auto &grip = row->grip();
    connect(&grip, &BookmarkDragGrip::dragStarted, this,
            [this](QPoint global) { showDropIndicator(dropSlot(global)); });
    connect(&grip, &BookmarkDragGrip::dragMoved, this,
            [this](QPoint global) { showDropIndicator(dropSlot(global)); });
    connect(&grip, &BookmarkDragGrip::dragEnded, this, [this, row](QPoint global) {
        dropIndicator_->hide();
        // The list may have shrunk during the drag, and the row may no longer be in it.
        const int from = indexOf(row);
        if (from < 0)
            return;
        const int slot = dropSlot(global);
        // Taking the row out first moves every slot below it up by one.
        move(row, slot > from ? slot - 1 : slot, nullptr);
    });
    return row;
}

int BookmarkEditorList::indexOf(const BookmarkEditorRow *row) const {
    const auto found = std::find(rows_.begin(), rows_.end(), row);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void BookmarkEditorList::edit(const BookmarkEditorRow *row,
                              const std::function<void(RadioBookmark &)> &change) {
    const int index = indexOf(row);
    // `setBookmarks` replaces the bookmarks before the rows show them, so in between a position
    // can hold another bookmark than its row shows. Comparing ids keeps a late edit from landing
    // on the wrong one.
    if (index < 0 || bookmarks_[static_cast<std::size_t>(index)].id != row->shown().id)
        return;
    auto bookmarks = bookmarks_;
    change(bookmarks[static_cast<std::size_t>(index)]);
    // An entry that changes nothing is not emitted, so leaving a field untouched causes no save.
    if (bookmarks != bookmarks_)
        emit changed(bookmarks);
}

void BookmarkEditorList::remove(const BookmarkEditorRow *row) {
    if (indexOf(row) < 0)
        return;
    // The id is copied and the shorter list built before anything is emitted, because the
    // receivers may change what this row shows. `deleting` has to go first, while the bookmark is
    // still in the list.
    const Uuid id = row->shown().id;
    auto bookmarks = bookmarks_;
    std::erase_if(bookmarks, [&](const RadioBookmark &bookmark) { return bookmark.id == id; });
    emit deleting(id);
    emit changed(bookmarks);
}

void BookmarkEditorList::move(const BookmarkEditorRow *row, int to, QWidget *focusAfter) {
    const int from = indexOf(row);
    if (from < 0 || to < 0 || to >= rowCount() || to == from)
        return;
    // The row's fields stay where they are and show the next bookmark, so the focus goes to the
    // same field of the row that shows the moved bookmark now.
    QWidget *const fields[] = {&row->nameField(), &row->frequencyField(), &row->modePicker(),
                               &row->deleteButton()};
    // No match, as with the null passed after a drag, gives the end of the array, and the focus is
    // then left alone.
    const auto focused = std::find(std::begin(fields), std::end(fields), focusAfter);
    const auto focusedIndex = focused - std::begin(fields);
    emit changed(moved(bookmarks_, static_cast<std::size_t>(from), static_cast<std::size_t>(to)));
    // The receivers of `changed` may have altered the number of rows, so the target is checked
    // again before it is used.
    if (focused == std::end(fields) || to >= rowCount())
        return;
    auto &target = this->row(to);
    QWidget *const targetFields[] = {&target.nameField(), &target.frequencyField(),
                                     &target.modePicker(), &target.deleteButton()};
    targetFields[focusedIndex]->setFocus(Qt::ShortcutFocusReason);
    ensureWidgetVisible(&target);
}

// A slot is a gap: slot i lies before row i, and the row count stands for the end. The middle of a
// row decides: with rows 40 pixels high, y 50 gives slot 1 and y 70 gives slot 2.
int BookmarkEditorList::dropSlot(QPoint global) const {
    const int y = surface_->mapFromGlobal(global).y();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (y < rows_[i]->geometry().center().y())
            return static_cast<int>(i);
    return rowCount();
}

void BookmarkEditorList::showDropIndicator(int slot) {
    if (rows_.empty())
        return;
    // The end slot has no row of its own, so it uses the lower edge of the last one; `bottom` is
    // the last pixel inside, hence the 1.
    const int y = slot < rowCount() ? rows_[static_cast<std::size_t>(slot)]->geometry().top()
                                    : rows_.back()->geometry().bottom() + 1;
    dropIndicator_->setGeometry(0, y - dropIndicatorHeight / 2, surface_->width(),
                                dropIndicatorHeight);
    // Rows made after the indicator are stacked above it and would cover it.
    dropIndicator_->raise();
    dropIndicator_->show();
}

} // namespace orvane
