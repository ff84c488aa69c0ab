/*
 * Shows the saved bookmarks in a window and passes each edit on to the settings, which hold the
 * list that counts. An edit travels one way round: the list widget emits the changed bookmarks,
 * the settings store them, and their change signal calls `follow`, which fills the list again and
 * picks the page to show. Deletions are also noted in `undo_`, and `followUndo` must run after
 * every change to it so that the bar and the shortcut match. Closing or destroying the window
 * first finishes an entry still being typed.
 */
#include "BookmarkEditor.h"

#include "BookmarkEditorList.h"
#include "settings/AppSettings.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int columnSpacing = 12;
constexpr int emptyIconSize = 48;

} // namespace

BookmarkEditor::BookmarkEditor(AppSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , settings_(settings)
    , pages_(new QStackedWidget(this))
    , list_(new BookmarkEditorList(this)) {
    setObjectName(QStringLiteral("bookmarks"));
    setWindowRole(QStringLiteral("bookmarks"));
    setWindowTitle(tr("Edit Bookmarks"));
    giveAccessibleRole(*this, QAccessible::Window);

    auto *layout = new QVBoxLayout(this);
    const auto *style = this->style();
    layout->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                               style->pixelMetric(QStyle::PM_LayoutTopMargin),
                               style->pixelMetric(QStyle::PM_LayoutRightMargin),
                               style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    layout->setSpacing(columnSpacing);

    auto *heading = new QLabel(tr("Saved frequencies and modes"), this);
    heading->setFont(panel::headlineFont());
    layout->addWidget(heading);

    empty_ = buildEmptyState();
    pages_->addWidget(empty_);
    pages_->addWidget(list_);
    layout->addWidget(pages_, 1);
    undoBar_ = buildUndoBar();
    layout->addWidget(undoBar_);

    const auto margins = layout->contentsMargins();
    // The minimum is stated for the area inside the margins, so the style's margins are added on
    // top of it.
    setMinimumSize(minimumContentSize.grownBy(margins));
    resize(defaultSize);

    // The list emits `deleting` before `changed`, so the bookmark is still among its bookmarks
    // here and its place can be noted. After `changed` it would be too late.
    connect(list_, &BookmarkEditorList::deleting, this, [this](const Uuid &id) {
        undo_.noteDeletion(list_->bookmarks(), id);
        followUndo();
    });
    connect(list_, &BookmarkEditorList::changed, &settings_, &AppSettings::setBookmarks);
    connect(&settings_, &AppSettings::bookmarksChanged, this, &BookmarkEditor::follow);
    // The settings signal only reports later changes, so the first fill is done by hand.
    follow();
}

BookmarkEditor::~BookmarkEditor() {
    // QWidget's destructor hides the window, which takes the focus from a field being typed in
    // and finishes its entry after this part of the object is gone: finish it while the edit
    // still reaches the settings, and stop following them.
    list_->finishEditing();
    disconnect(&settings_, nullptr, this, nullptr);
}

QWidget *BookmarkEditor::buildEmptyState() {
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch(1);

    emptyIcon_ = new QLabel(panel);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    // Needs `emptyIcon_` to exist already, as it sets the pixmap on that label.
    updateEmptyIcon();
    layout->addWidget(emptyIcon_);

    auto *title = new QLabel(tr("No Bookmarks"), panel);
    QFont titleFont = panel::headlineFont();
    // Scaled from the headline font, so the title keeps its proportion to the heading: 10 points
    // become 13.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *description =
        new QLabel(tr("Use Bookmarks \u203a Add Bookmark while tuned to a frequency."), panel);
    description->setForegroundRole(QPalette::PlaceholderText);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);
    return panel;
}

QWidget *BookmarkEditor::buildUndoBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bookmarkUndo"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    undoText_ = new QLabel(bar);
    // A bookmark's name is the operator's own text, never markup.
    undoText_->setTextFormat(Qt::PlainText);
    undoText_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(undoText_, 1);
    undoButton_ = new QPushButton(tr("Undo"), bar);
    undoButton_->setAutoDefault(false);
    layout->addWidget(undoButton_);
    connect(undoButton_, &QPushButton::clicked, this, &BookmarkEditor::undoDeletion);

    undoAction_ = new QAction(tr("Undo Delete"), this);
    undoAction_->setShortcut(QKeySequence::Undo);
    undoAction_->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action added to a widget; being the action's parent is not
    // enough.
    addAction(undoAction_);
    connect(undoAction_, &QAction::triggered, this, &BookmarkEditor::undoDeletion);
    // Nothing can be undone yet, and `followUndo` first runs at a deletion, so the bar and the
    // action start switched off here.
    bar->hide();
    undoAction_->setEnabled(false);
    return bar;
}

void BookmarkEditor::followUndo() {
    const bool can = undo_.canUndo();
    undoBar_->setVisible(can);
    undoAction_->setEnabled(can);
    // The next name is asked for only while there is a deletion to undo; otherwise the old text
    // stays in the hidden bar.
    if (can)
        undoText_->setText(
            tr("Deleted \u201c%1\u201d.").arg(QString::fromStdString(undo_.nextName())));
}

void BookmarkEditor::undoDeletion() {
    // The method is public as well as wired to the button and the action, so it checks for itself
    // and does nothing when no deletion is left.
    if (!undo_.canUndo())
        return;
    // The undo is given the bookmarks as saved now, not a copy kept by this window. Saving its
    // result brings the row back through `follow`.
    settings_.setBookmarks(undo_.undo(settings_.bookmarks()));
    // The bar now names the deletion before this one, or hides if that was the last.
    followUndo();
}

void BookmarkEditor::updateEmptyIcon() {
    const auto ink = panel::secondaryText(palette());
    // The colour is baked into the pixmap, so it has to be drawn again when the palette changes.
    // The size is in logical pixels: at a device pixel ratio of 2, the 48 become 96 real ones.
    emptyIcon_->setPixmap(SymbolIcons::icon(u"bookmark", ink)
                              .pixmap(QSize(emptyIconSize, emptyIconSize), devicePixelRatioF()));
}

void BookmarkEditor::follow() {
    const auto &bookmarks = settings_.bookmarks();
    // Done for an empty list too, so that no old rows remain on the hidden page.
    list_->setBookmarks(bookmarks);
    pages_->setCurrentWidget(bookmarks.empty() ? empty_ : static_cast<QWidget *>(list_));
}

void BookmarkEditor::hideEvent(QHideEvent *event) {
    // A frequency typed but not yet confirmed would be lost with the window: keep it as
    // leaving the field would.
    list_->finishEditing();
    QWidget::hideEvent(event);
}

void BookmarkEditor::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A palette change can arrive while the window is still being built, before there is an icon
    // label.
    if (event->type() == QEvent::PaletteChange && emptyIcon_)
        updateEmptyIcon();
}

void BookmarkEditor::keyPressEvent(QKeyEvent *event) {
    // Escape closes it as it does a dialog; every edit is already saved. A field being typed in
    // passes Escape on to here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing hides the window, so `hideEvent` still finishes an open entry.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvane
