// The bookmark editor window on settings kept in a file of their own: every edit the operator
// makes with the keyboard or the mouse is saved at once, and read back by a fresh start.

#include "ui/bookmarks/BookmarkEditor.h"
#include "ui/bookmarks/BookmarkEditorList.h"
#include "ui/bookmarks/BookmarkEditorRow.h"
#include "ui/bookmarks/BookmarkUndo.h"
#include "ui/menus/MenusTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {
namespace {

// Drives a shown editor with key and mouse events and checks what reaches the settings, then tries
// the undo logic by itself on plain lists. A window test starts with open(), which stores a list
// and builds the window on it; until then editor is null and row() has nothing to ask. Results are
// mostly read back from the settings through storedBookmarks() or storedNames(), so an edit that
// changes just the widgets does not pass. The undo cases need neither window nor settings: they
// hand BookmarkUndo the list before and after a deletion.
class BookmarkEditorTest : public ::testing::Test {
public:
    // May be called again in one test: the stored list is replaced and the earlier window gives
    // way to a new one. The window has to be active, or the rows' fields would not get the
    // keyboard focus. A failed assertion here returns from open() alone, not from the test that
    // called it.
    void open(std::vector<RadioBookmark> bookmarks) {
        settings.setBookmarks(bookmarks);
        editor = std::make_unique<BookmarkEditor>(settings);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    // The index is a place in the list as shown now, so ask again after a deletion or a move.
    BookmarkEditorRow &row(int index) const { return editor->list().row(index); }

    // Keeps the stored order, so one comparison checks both which bookmarks are left and where
    // they stand.
    std::vector<std::string> storedNames() const {
        std::vector<std::string> names;
        for (const auto &bookmark : storedBookmarks(settings))
            names.push_back(bookmark.name);
        return names;
    }

    // Selecting everything first makes the first key replace the old text. With an empty text no
    // key is sent, and the field keeps what it held.
    void typeInto(QLineEdit &field, const QString &text) {
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, text);
    }

    // Declared before the editor so that it is destroyed after it: the window works on these
    // settings as long as it lives.
    TemporarySettings settings;
    std::unique_ptr<BookmarkEditor> editor;
    // Made anew for each test. A copy of one of these keeps its id, which is what deletion goes
    // by.
    const RadioBookmark a = makeBookmark("a", 7'074'000, 0x00);
    const RadioBookmark b = makeBookmark("b", 14'074'000, 0x01);
    const RadioBookmark c = makeBookmark("c", 10'136'000, 0x01);
    const RadioBookmark d = makeBookmark("d", 28'074'000, 0x01);
};

TEST_F(BookmarkEditorTest, TheEmptyStateGivesWayToTheListAndComesBack) {
    open({});
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Bookmarks"));
    EXPECT_TRUE(editor->emptyState().isVisible());
    EXPECT_FALSE(editor->list().isVisible());
    EXPECT_GE(editor->width(), 680);
    EXPECT_GE(editor->height(), 360);

    // The change comes through the settings and not through the window, so this also checks that
    // an open editor follows them.
    settings.setBookmarks({a});
    EXPECT_FALSE(editor->emptyState().isVisible());
    EXPECT_TRUE(editor->list().isVisible());
    QTest::mouseClick(&row(0).deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->emptyState().isVisible());
    EXPECT_TRUE(storedBookmarks(settings).empty());
}

// The bookmark with code 0x0C stands between two ordinary ones to show that its row is kept and
// its neighbours are still filled in correctly.
TEST_F(BookmarkEditorTest, RowsShowEachBookmarkInListOrder) {
    const RadioBookmark unknownMode = makeBookmark("odd", 3'600'000, 0x0C);
    open({a, unknownMode, b});
    ASSERT_EQ(editor->list().rowCount(), 3);
    EXPECT_EQ(row(0).nameField().text(), QStringLiteral("a"));
    EXPECT_EQ(row(0).frequencyField().text(), QStringLiteral("7074000"));
    EXPECT_EQ(row(0).modePicker().currentText(), QStringLiteral("LSB"));
    EXPECT_EQ(row(1).modePicker().currentIndex(), -1) << "an unknown code selects nothing";
    EXPECT_EQ(row(2).modePicker().currentText(), QStringLiteral("USB"));

    // Each entry is written as its label and its code in hexadecimal, so DV with code 0x17 reads
    // "DV=17". One comparison then covers labels, codes and order.
    QStringList modes;
    for (int i = 0; i < row(0).modePicker().count(); ++i)
        modes.append(row(0).modePicker().itemText(i) + QLatin1Char('=') +
                     QString::number(row(0).modePicker().itemData(i).toInt(), 16));
    EXPECT_EQ(modes, (QStringList{"LSB=0", "USB=1", "AM=2", "CW=3", "RTTY=4", "FM=5", "WFM=6",
                                  "CW-R=7", "RTTY-R=8", "DV=17"}));
    // The name field has a least width, while the frequency and mode columns are fixed so that
    // they line up from row to row.
    EXPECT_GE(row(0).nameField().width(), 140);
    EXPECT_EQ(row(0).frequencyField().width(), 150);
    EXPECT_EQ(row(0).modePicker().width(), 100);
    EXPECT_EQ(row(0).deleteButton().toolTip(), QStringLiteral("Delete bookmark"));
}

// No Return is pressed and the focus stays in the field: each key alone must bring the stored name
// up to date.
TEST_F(BookmarkEditorTest, ANameIsSavedAsItIsTyped) {
    open({a, b});
    typeInto(row(1).nameField(), "20 m FT8");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"a", "20 m FT8"}));
    QTest::keyClick(&row(1).nameField(), Qt::Key_Backspace);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"a", "20 m FT"}));
    // The id stays the same, so the bookmark was changed in place and not replaced by a new one.
    EXPECT_EQ(storedBookmarks(settings)[1].id, b.id);
}

// A frequency waits for the end of editing because its beginnings are numbers too: typing 3573000
// passes through 3, 35 and 357, which must not be stored.
TEST_F(BookmarkEditorTest, AFrequencyIsSavedWhenEditingEndsOrRefusedAndPutBack) {
    // For refused text, saved and shown both hold the bookmark's old frequency, 7 074 000 Hz.
    struct Case {
        const char *typed;
        std::int64_t saved;
        const char *shown;
    };
    // Only plain digits that fit a signed 64-bit number count: a point, a suffix or a sign is
    // refused. Leading zeros are accepted but not shown again, so 0007100000 becomes 7100000. The
    // last row is the largest such number and is still taken, so no band limit applies here.
    const Case cases[] = {
        {"3573000", 3'573'000, "3573000"},
        {"0007100000", 7'100'000, "7100000"},
        {"14.074", 7'074'000, "7074000"},
        {"7074k", 7'074'000, "7074000"},
        {"abc", 7'074'000, "7074000"},
        {"1234567890123456789012345", 7'074'000, "7074000"}, // beyond 64 bits
        {"-7074000", 7'074'000, "7074000"},
        {"", 7'074'000, "7074000"},
        {"9223372036854775807", 9'223'372'036'854'775'807, "9223372036854775807"},
    };
    // Each case opens a new window on the original list, so a frequency saved by one case does not
    // reach the next.
    for (const auto &item : cases) {
        SCOPED_TRACE(item.typed);
        open({a, b});
        auto &field = row(0).frequencyField();
        typeInto(field, QString::fromLatin1(item.typed));
        EXPECT_EQ(storedBookmarks(settings)[0].frequency, 7'074'000) << "nothing while typing";
        QTest::keyClick(&field, Qt::Key_Return);
        const auto saved = storedBookmarks(settings);
        ASSERT_EQ(saved.size(), 2U);
        EXPECT_EQ(saved[0].frequency, item.saved);
        EXPECT_EQ(saved[0].name, "a");
        // Compares the whole neighbour, so a save that touched its name, frequency, mode or id
        // would show.
        EXPECT_EQ(saved[1], b);
        EXPECT_EQ(field.text(), QString::fromLatin1(item.shown));
    }
}

TEST_F(BookmarkEditorTest, AFrequencyIsSavedWhenTheFocusLeavesOrTheWindowCloses) {
    open({a});
    typeInto(row(0).frequencyField(), "7040000");
    QTest::keyClick(&row(0).frequencyField(), Qt::Key_Tab);
    EXPECT_EQ(storedBookmarks(settings)[0].frequency, 7'040'000);

    typeInto(row(0).frequencyField(), "7041000");
    // The field still has the focus and Return was not pressed, so closing must itself end the
    // editing and save.
    editor->close();
    EXPECT_EQ(storedBookmarks(settings)[0].frequency, 7'041'000);
}

TEST_F(BookmarkEditorTest, ChoosingAModeSavesItsCode) {
    const RadioBookmark unknownMode = makeBookmark("odd", 3'600'000, 0x0C);
    open({a, unknownMode});
    auto &picker = row(0).modePicker();
    picker.setFocus();
    // Down on a closed combo box selects the next entry at once: from LSB, code 0x00, to USB, code
    // 0x01.
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(storedBookmarks(settings)[0].modeCode, 0x01);

    // From no selection, the first mode is the next one.
    row(1).modePicker().setFocus();
    QTest::keyClick(&row(1).modePicker(), Qt::Key_Down);
    // The unknown code 0x0C stays stored until a mode is chosen, and is then replaced by that of
    // LSB.
    EXPECT_EQ(storedBookmarks(settings)[1].modeCode, 0x00);
    EXPECT_EQ(row(1).modePicker().currentText(), QStringLiteral("LSB"));
}

TEST_F(BookmarkEditorTest, DeletingRemovesEveryBookmarkWithTheRowsIdentity) {
    // A settings file can hold the same identity twice; both go, the rest keep their order.
    RadioBookmark twin = b;
    // The copy keeps b's id, so the list holds that identity at places 1 and 3 under different
    // names.
    twin.name = "b again";
    open({a, b, c, twin, d});
    QTest::mouseClick(&row(1).deleteButton(), Qt::LeftButton);
    // One click on row 1 takes both "b" and "b again"; a, c and d close up in their old order.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"a", "c", "d"}));
    ASSERT_EQ(editor->list().rowCount(), 3);
    EXPECT_EQ(row(1).nameField().text(), QStringLiteral("c"));

    // Two bookmarks alike but for their identity are two bookmarks.
    const RadioBookmark copy{Uuid::random(), c.name, c.frequency, c.modeCode};
    settings.setBookmarks({a, c, copy});
    QTest::mouseClick(&row(2).deleteButton(), Qt::LeftButton);
    // Whole bookmarks are compared because the names cannot tell c from its copy: the one left
    // must carry c's own id.
    EXPECT_EQ(storedBookmarks(settings), (std::vector<RadioBookmark>{a, c}));
}

// A deleted bookmark comes back where it was, by the bar's button or by Ctrl+Z, one deletion
// after another, the last first; the last one deleted leaves the empty state with the bar.
TEST_F(BookmarkEditorTest, ADeletionIsUndoneByTheBarOrCtrlZ) {
    open({a, b, c});
    EXPECT_FALSE(editor->undoBar().isVisible());
    QTest::mouseClick(&row(1).deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(editor->undoBar().isVisible());
    EXPECT_EQ(editor->undoText().text(), QStringLiteral("Deleted \u201cb\u201d."));
    // With b gone the rows are a and c. The first click deletes a, the second deletes c, which has
    // moved up to row 0. The undo order is therefore c, a, b.
    QTest::mouseClick(&row(0).deleteButton(), Qt::LeftButton);
    QTest::mouseClick(&row(0).deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(storedNames().empty());
    EXPECT_TRUE(editor->emptyState().isVisible());
    EXPECT_TRUE(editor->undoBar().isVisible());
    EXPECT_EQ(editor->undoText().text(), QStringLiteral("Deleted \u201cc\u201d."));

    QTest::mouseClick(&editor->undoButton(), Qt::LeftButton);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"c"}));
    // Takes the focus out of the text fields, since a QLineEdit uses Ctrl+Z to undo its own
    // typing.
    editor->undoButton().setFocus();
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"a", "c"}));
    QTest::mouseClick(&editor->undoButton(), Qt::LeftButton);
    // b is back between a and c although the list was empty in between, and with its id, frequency
    // and mode as they were.
    EXPECT_EQ(storedBookmarks(settings), (std::vector<RadioBookmark>{a, b, c}));
    EXPECT_FALSE(editor->undoBar().isVisible());
    // With nothing left to undo, the shortcut's action is switched off along with the bar.
    EXPECT_FALSE(editor->undoAction().isEnabled());
    ASSERT_EQ(editor->list().rowCount(), 3);
    EXPECT_EQ(row(1).nameField().text(), QStringLiteral("b"));
}

// A QLabel left to detect the format itself would take such a name for rich text and show "40 m"
// in bold without its tags.
TEST_F(BookmarkEditorTest, AnUndoneNameIsShownAsItIsWritten) {
    const auto markup = makeBookmark("<b>40 m</b> & more", 7'074'000, 0x00);
    open({markup});
    QTest::mouseClick(&row(0).deleteButton(), Qt::LeftButton);
    EXPECT_EQ(editor->undoText().textFormat(), Qt::PlainText);
    EXPECT_EQ(editor->undoText().text(), QStringLiteral("Deleted \u201c<b>40 m</b> & more\u201d."));
}

// One scenario for BookmarkUndo: a list, the deletion made from it, and what the undo must give
// back.
struct UndoCase {
    const char *name;
    std::vector<RadioBookmark> before;
    std::size_t deleted; ///< the index of the bookmark whose identity goes
    /// What happened to the list between the deletion and the undo.
    std::function<void(std::vector<RadioBookmark> &)> meanwhile;
    // The names expected after the undo, in list order.
    std::vector<std::string> restored;
};

// GoogleTest finds this by its parameter type and prints the name in failure messages instead of
// the bytes of the struct.
void PrintTo(const UndoCase &c, std::ostream *out) {
    *out << c.name;
}

class BookmarkUndoCases : public ::testing::TestWithParam<UndoCase> {};

// noteDeletion() gets the list as it was before the deletion, since the places of the deleted
// bookmarks can be read only there. The removal itself is done by the test, and undo() then works
// on whatever the list has become.
TEST_P(BookmarkUndoCases, PutsTheDeletedBackWhereTheyWere) {
    const auto &c = GetParam();
    BookmarkUndo undo;
    const auto id = c.before[c.deleted].id;
    undo.noteDeletion(c.before, id);
    auto after = c.before;
    // Removes every bookmark with the id, as the editor does, so a twin goes along with the one
    // chosen.
    std::erase_if(after, [&](const auto &bookmark) { return bookmark.id == id; });
    c.meanwhile(after);
    std::vector<std::string> names;
    for (const auto &bookmark : undo.undo(after))
        names.push_back(bookmark.name);
    EXPECT_EQ(names, c.restored);
    // One undo uses up the deletion, even when the bookmark was already back and nothing had to be
    // put in.
    EXPECT_FALSE(undo.canUndo());
}

// Frequency and mode are alike for all because the cases compare names and ids alone.
RadioBookmark named(const char *name) {
    return makeBookmark(name, 7'074'000, 0x00);
}

// At namespace scope so that the lambdas below can use them without a capture. In "back_already"
// the bookmark added again is thus the very identity that was deleted.
const RadioBookmark first = named("first");
const RadioBookmark second = named("second");
const RadioBookmark third = named("third");

// Places are those before the deletion, limited by the present length. With the twin, second and
// twin return to places 1 and 3 of {first, third}. In "list_shorter_meanwhile" third was at 2 but
// only {second} is left, so it goes to the end. In "added_meanwhile" first returns to 0, ahead of
// second and new. In "back_already" the id is present again, so the list stays {second, first}.
INSTANTIATE_TEST_SUITE_P(
    Lists, BookmarkUndoCases,
    ::testing::Values(
        UndoCase{"first", {first, second, third}, 0, [](auto &) {}, {"first", "second", "third"}},
        UndoCase{"middle", {first, second, third}, 1, [](auto &) {}, {"first", "second", "third"}},
        UndoCase{"last", {first, second, third}, 2, [](auto &) {}, {"first", "second", "third"}},
        UndoCase{"both_of_an_identity_twice_in_the_file",
                 {first, second, third, RadioBookmark{second.id, "twin", 1, 0}},
                 1,
                 [](auto &) {},
                 {"first", "second", "third", "twin"}},
        UndoCase{"list_shorter_meanwhile",
                 {first, second, third},
                 2,
                 [](auto &list) { list.erase(list.begin()); },
                 {"second", "third"}},
        UndoCase{"added_meanwhile",
                 {first, second},
                 0,
                 [](auto &list) { list.push_back(named("new")); },
                 {"first", "second", "new"}},
        UndoCase{"back_already",
                 {first, second},
                 0,
                 [](auto &list) { list.push_back(first); },
                 {"second", "first"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BookmarkEditorTest, AltUpAndDownMoveTheBookmarkAndTheFocusGoesWithIt) {
    open({a, b, c});
    auto &name = row(0).nameField();
    name.setFocus();
    QTest::keyClick(&name, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"b", "a", "c"}));
    // Stops the test on failure, because the next keys go to whatever widget has the focus.
    ASSERT_EQ(QApplication::focusWidget(), &row(1).nameField());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"b", "c", "a"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"b", "c", "a"})) << "already last";
    EXPECT_EQ(QApplication::focusWidget(), &row(2).nameField());

    // Typing not yet confirmed goes with its bookmark.
    auto &frequency = row(2).frequencyField();
    typeInto(frequency, "7075000");
    QTest::keyClick(&frequency, Qt::Key_Up, Qt::AltModifier);
    // The bookmark a moved from place 2 to 1, giving b, a, c. The move also saved the typed
    // 7075000, though neither Return nor a change of focus had ended the editing.
    const auto saved = storedBookmarks(settings);
    EXPECT_EQ(saved[1].name, "a");
    EXPECT_EQ(saved[1].frequency, 7'075'000);
    EXPECT_EQ(QApplication::focusWidget(), &row(1).frequencyField());
}

TEST_F(BookmarkEditorTest, DraggingARowByItsGripMovesItWhereItIsDropped) {
    // Both row numbers count in the list before the drag, a, b, c, d.
    struct Case {
        int from;
        int over;       // the row the pointer is released over
        bool lowerHalf; // of that row
        std::vector<std::string> order;
    };
    // The half decides the side: the lower half puts the row after the target, the upper half
    // before it. Row 0 dropped on row 2 gives b, c, a, d in the lower half and b, a, c, d in the
    // upper.
    const Case cases[] = {
        {0, 2, true, {"b", "c", "a", "d"}},
        {0, 2, false, {"b", "a", "c", "d"}},
        {3, 0, false, {"d", "a", "b", "c"}},
        {1, 1, true, {"a", "b", "c", "d"}}, // dropped where it was
        {2, 3, true, {"a", "b", "d", "c"}},
    };
    for (const auto &drop : cases) {
        SCOPED_TRACE(drop.from * 10 + drop.over);
        open({a, b, c, d});
        auto &grip = row(drop.from).grip();
        const QPoint start = grip.rect().center();
        const auto &target = row(drop.over);
        // A quarter or three quarters down the row, well clear of the middle where the two halves
        // meet.
        const QPoint inTarget(target.width() / 2,
                              drop.lowerHalf ? target.height() * 3 / 4 : target.height() / 4);
        // The grip receives the whole drag, also when the pointer is over another row, so the end
        // point is converted to the grip's own coordinates.
        const QPoint end = grip.mapFromGlobal(target.mapToGlobal(inTarget));
        QTest::mousePress(&grip, Qt::LeftButton, {}, start);
        QTest::mouseMove(&grip, (start + end) / 2);
        QTest::mouseMove(&grip, end);
        QTest::mouseRelease(&grip, Qt::LeftButton, {}, end);
        EXPECT_EQ(storedNames(), drop.order);
    }
}

} // namespace
} // namespace orvane::testing

namespace orvane::testing {
namespace {

TEST_F(BookmarkEditorTest, AScreenReaderMeetsAListOfNamedBookmarksAndEscapeClosesIt) {
    open({a, b});
    // The rows' common parent is the widget that stands for the list to a screen reader.
    auto *list = QAccessible::queryAccessibleInterface(row(0).parentWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Bookmarks"));
    for (int index : {0, 1}) {
        auto *item = QAccessible::queryAccessibleInterface(&row(index));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        // The row is read out as one phrase made of its three fields, for example "a, 7074000,
        // LSB".
        EXPECT_EQ(item->text(QAccessible::Name),
                  QStringList({row(index).nameField().text(), row(index).frequencyField().text(),
                               row(index).modePicker().currentText()})
                      .join(QStringLiteral(", ")));
        EXPECT_EQ(row(index).modePicker().accessibleDescription(),
                  row(index).modePicker().currentText());
    }
    // The spoken name has to follow the typing at once, not just be right when the row is made.
    typeInto(row(1).nameField(), QStringLiteral("b2"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&row(1))
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("b2, ")));
    // Escape from inside a row's field closes the window, as it closes a dialog.
    QTest::keyClick(&row(1).nameField(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
}

} // namespace
} // namespace orvane::testing
