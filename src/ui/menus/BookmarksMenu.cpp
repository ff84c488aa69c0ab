/*
 * Lists the saved bookmarks between two separators and turns a chosen one into a tune command. The
 * settings own the list: adding a bookmark writes the list back there, and the items are remade
 * when the settings report a change. Connection changes only re-enable or disable the items, while
 * frequency and mode changes only affect the Add action.
 */
#include "BookmarksMenu.h"

#include "protocol/OperatingMode.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/SymbolIcons.h"

namespace orvane {

namespace {

/// An item's text as it stands: a name may hold '&', which a menu would take for a mnemonic.
QString menuText(const std::string &name) {
    // "A&B" becomes "A&&B", which the menu draws as "A&B".
    return QString::fromStdString(name).replace(u'&', QStringLiteral("&&"));
}

} // namespace

BookmarksMenu::BookmarksMenu(AppSettings &settings, RadioController &radio, QWidget *parent)
    : QMenu(tr("B&ookmarks"), parent)
    , settings_(settings)
    , radio_(radio) {
    setObjectName(QStringLiteral("bookmarksMenu"));
    add_ = QMenu::addAction(SymbolIcons::icon(u"bookmark"), tr("Add Bookmark\u2026"));
    add_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(add_, &QAction::triggered, this, &BookmarksMenu::addCurrent);
    addSeparator();
    // This separator is the anchor the bookmark items are inserted before, so they keep list order
    // and stay above the edit action through each rebuild.
    itemsEnd_ = addSeparator();
    edit_ = QMenu::addAction(tr("Edit Bookmarks\u2026"));
    connect(edit_, &QAction::triggered, this, &BookmarksMenu::editRequested);

    connect(&settings_, &AppSettings::bookmarksChanged, this, &BookmarksMenu::rebuildItems);
    connect(&radio_, &RadioController::statusChanged, this, &BookmarksMenu::followStatus);
    connect(&radio_, &RadioController::stateChanged, this, [this](RadioStateFields fields) {
        if (fields.intersects({RadioStateField::frequency, RadioStateField::modeCode}))
            followState();
    });
    // Sets the enabled state of the bookmark items as well, so followStatus needs no call of its
    // own here.
    rebuildItems();
    followState();
}

// Six decimals of a megahertz keep every hertz: 14074000 gives "14.074000 MHz", followed by the
// mode's label.
std::optional<RadioBookmark> BookmarksMenu::bookmarkOfState(const RadioController &radio) {
    const auto &state = radio.state();
    const auto mode = state.modeCode ? operatingMode(*state.modeCode) : std::nullopt;
    if (!state.frequency || !mode)
        return std::nullopt;
    // Formatted as C does, whatever the desktop's locale: the name is the same everywhere.
    const auto name = QString::asprintf("%.6f MHz %s", static_cast<double>(*state.frequency) / 1e6,
                                        std::string(label(*mode)).c_str());
    return RadioBookmark{Uuid::random(), name.toStdString(), *state.frequency, code(*mode)};
}

void BookmarksMenu::addCurrent() {
    // The shortcut may fire before the enabled state caught up with a change; ask again.
    auto bookmark = bookmarkOfState(radio_);
    if (!bookmark)
        return;
    // Works on a copy of the list and hands it back whole; the items are not touched here but
    // follow from bookmarksChanged.
    auto bookmarks = settings_.bookmarks();
    bookmarks.push_back(std::move(*bookmark));
    settings_.setBookmarks(bookmarks);
}

void BookmarksMenu::rebuildItems() {
    qDeleteAll(items_);
    items_.clear();
    const auto &bookmarks = settings_.bookmarks();
    if (bookmarks.empty()) {
        auto *none = new QAction(tr("No Bookmarks"), this);
        // The placeholder is in items_ too, so the next rebuild deletes it like any other item.
        none->setEnabled(false);
        insertAction(itemsEnd_, none);
        items_.append(none);
        return;
    }
    for (const auto &bookmark : bookmarks) {
        auto *item = new QAction(menuText(bookmark.name), this);
        // A copy: the list may change, or be gone, by the time the item is chosen.
        connect(item, &QAction::triggered, this, [this, bookmark] { radio_.tune(bookmark); });
        insertAction(itemsEnd_, item);
        items_.append(item);
    }
    followStatus();
}

// Item i stands for bookmark i, which holds only while there are bookmarks. With an empty list
// items_ holds the placeholder alone, so the early return keeps it disabled and avoids reading a
// bookmark that does not exist.
void BookmarksMenu::followStatus() {
    const auto &bookmarks = settings_.bookmarks();
    if (bookmarks.empty())
        return;
    const bool connected = radio_.status().isConnected();
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const auto code = bookmarks[static_cast<std::size_t>(i)].modeCode;
        items_[i]->setEnabled(connected && operatingMode(code).has_value());
    }
}

// Tests the same conditions as bookmarkOfState without making a name or identifier; the two must
// agree, or Add would be enabled and do nothing.
void BookmarksMenu::followState() {
    const auto &state = radio_.state();
    add_->setEnabled(state.frequency && state.modeCode && operatingMode(*state.modeCode));
}

} // namespace orvane
