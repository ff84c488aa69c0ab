// The Band and Bookmarks menus and the Help item on the shown main window, on a controller whose
// radio is scripted: what each item sends the radio, when it is offered, and what Add Bookmark
// saves.

#include "MenusTestSupport.h"
#include "support/CaseName.h"
#include "ui/bookmarks/BookmarkEditor.h"
#include "ui/bookmarks/BookmarkEditorList.h"
#include "ui/bookmarks/BookmarkEditorRow.h"
#include "ui/help/HelpWindow.h"
#include "ui/menus/BandMenu.h"
#include "ui/menus/BookmarksMenu.h"
#include "ui/window/MainWindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>

namespace orvane::testing {
namespace {

// Tests the menus from both ends of a scripted link. Replies pushed into link() change the
// controller's state, which the menus must reflect; choosing an item makes the controller send
// commands, which the link records. A test notes sentSoFar() before it acts and then examines just
// the commands after that point. Timed sending follows a clock the test advances itself. Tables of
// Place values bring the controller into a given state before the same checks are run. The
// constants are the mode codes used alike in replies, commands and stored bookmarks.
constexpr std::uint8_t lsb = 0x00;
constexpr std::uint8_t usb = 0x01;
constexpr std::uint8_t cw = 0x03;
// Used in two ways: as a radio's reply it is dropped, while in a stored bookmark it is kept but
// cannot be recalled.
constexpr std::uint8_t noSuchMode = 0x0C;

// The helpers are public because the lambdas in the Place tables call them from outside the class.
class MenusTest : public MainWindowTest {
public:
    // Pushes the reply with filter 1 and checks the state directly afterwards, so a test that goes
    // on from here can rely on the mode being known.
    void reportMode(std::uint8_t code) {
        link().push(radioFrame(0x04, {code, 0x01}));
        EXPECT_EQ(controller.state().modeCode, code);
    }
    /// A mode reply with a code no radio has: dropped as damaged, so the mode stays as it was.
    void reportCodeOfNoMode() {
        // Compared with the earlier value and not with a fixed one, as the mode may still be
        // unknown at this point.
        const auto before = controller.state().modeCode;
        link().push(radioFrame(0x04, {noSuchMode, 0x01}));
        EXPECT_EQ(controller.state().modeCode, before);
    }

    /// The mode commands sent since `from`, each as its payload (mode code, filter).
    std::vector<Bytes> modesSent(std::size_t from) {
        // Command 0x06 sets the mode. Its first byte is cut off, so 06 01 01 is returned as 01 01:
        // USB, filter 1.
        std::vector<Bytes> result;
        for (const auto &command : commandsSent(link(), from))
            if (command.front() == 0x06)
                result.emplace_back(command.begin() + 1, command.end());
        return result;
    }

    // Returns the raw texts, in which an ampersand meant to be seen is still doubled.
    QStringList itemTexts(const QList<QAction *> &items) const {
        QStringList texts;
        for (const auto *item : items)
            texts.append(item->text());
        return texts;
    }

    // Returns all checked bands, so a second one left checked by mistake would show in the
    // comparison.
    QStringList checkedBands() const {
        QStringList names;
        for (const auto *item : window->bandMenu().actions())
            if (item->isChecked())
                names.append(item->text());
        return names;
    }
};

// ---- Menu bar ------------------------------------------------------------------------------

TEST_F(MenusTest, BandBookmarksAndHelpFollowFile) {
    QStringList titles;
    for (const auto *menu : window->menuBar()->actions())
        titles.append(menu->text().remove(u'&'));
    EXPECT_EQ(titles, (QStringList{"File", "Band", "Bookmarks", "Help"}));
    EXPECT_EQ(itemTexts(window->helpMenu().actions()), QStringList{"Orvane Help"});
}

// ---- Band menu -----------------------------------------------------------------------------

TEST_F(MenusTest, ChoosingABandTunesToItsCentreInTheSidebandOfItsPart) {
    struct Case {
        const char *band;
        std::int64_t centre;
        std::uint8_t mode;
    };
    // The bands whose centre lies below 10 MHz take LSB and those above it USB. For 60 m the
    // centre is (5 351 500 + 5 366 500) / 2 = 5 359 000 Hz, hence LSB; 30 m is already on the
    // other side.
    const Case cases[] = {
        {"60 m", 5'359'000, lsb},  // 5 351 500 to 5 366 500
        {"30 m", 10'125'000, usb}, // centre just above 10 MHz
        {"2200 m", 136'700, lsb},  // midpoint 136 750 rounds down
        {"160 m", 1'900'000, lsb}, //
        {"10 m", 28'850'000, usb}, //
        {"4 m", 70'250'000, usb},  // the IC-7300's highest band
    };
    connectPlaying();
    showWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.band);
        auto *item = window->bandMenu().actionFor(QString::fromLatin1(c.band));
        ASSERT_NE(item, nullptr);
        const auto from = sentSoFar();
        choose(window->bandMenu(), *item);
        // Comparing whole lists also rules out a second mode or frequency command for one choice.
        EXPECT_EQ(modesSent(from), (std::vector<Bytes>{{c.mode, 0x01}}));
        EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{c.centre});
        // The check mark moves with the choice itself; no reply has been pushed in between.
        EXPECT_EQ(checkedBands(), QStringList{QString::fromLatin1(c.band)});
        keepAlive();
    }
}

TEST_F(MenusTest, TheBandsOfferedFollowTheModel) {
    struct Case {
        RadioModel model;
        qsizetype count;
        const char *last;
    };
    const Case cases[] = {
        {RadioModel::ic7300, 14, "4 m"},
        {RadioModel::ic705, 16, "70 cm"},
        {RadioModel::ic7760, 13, "6 m"},
        {RadioModel::ic7300mk2, 14, "4 m"},
    };
    showWindow();
    for (const auto &c : cases) {
        // Nothing is connected here: the selected model alone decides, and the menu of a window
        // already shown has to follow it.
        controller.setSelectedModel(c.model);
        const auto items = window->bandMenu().actions();
        ASSERT_EQ(items.size(), c.count) << rawValue(c.model);
        EXPECT_EQ(items.front()->text(), QStringLiteral("2200 m"));
        EXPECT_EQ(items.back()->text(), QString::fromLatin1(c.last));
    }
}

TEST_F(MenusTest, TheCheckedBandIsTheOneHoldingTheFrequency) {
    connectPlaying();
    showWindow();
    EXPECT_TRUE(checkedBands().isEmpty()) << "frequency not known yet";
    // Both edges belong to the band: 7 000 000 and 7 300 000 Hz are in 40 m, while 7 300 001 is in
    // none. The row with 29 700 000 must stay last, as the check after the loop expects that
    // frequency to be kept.
    const std::pair<std::int64_t, QStringList> cases[] = {
        {7'000'000, {"40 m"}},  {7'300'000, {"40 m"}}, {7'300'001, {}},
        {14'074'000, {"20 m"}}, {135'700, {"2200 m"}}, {29'700'000, {"10 m"}},
    };
    for (const auto &[hertz, bands] : cases) {
        reportFrequency(hertz);
        EXPECT_EQ(checkedBands(), bands) << hertz;
    }
    // 2 m, which the IC-7300 neither offers nor receives: a damaged reply that moves nothing.
    link().push(radioFrame(0x03, bcdLittleEndian(144'500'000, 5)));
    EXPECT_EQ(controller.state().frequency, 29'700'000);
    EXPECT_EQ(checkedBands(), QStringList{"10 m"});
}

TEST_F(MenusTest, ChoosingTheCheckedBandAgainLeavesItChecked) {
    connectPlaying();
    showWindow();
    reportFrequency(7'150'000);
    // A checkable action flips its mark when it is triggered, so choosing the checked band would
    // clear it. As 7 150 000 Hz is already the centre of 40 m, no change of frequency comes along
    // to set it again.
    choose(window->bandMenu(), *window->bandMenu().actionFor(QStringLiteral("40 m")));
    EXPECT_EQ(checkedBands(), QStringList{"40 m"});
}

TEST_F(MenusTest, MeterRepliesLeaveTheMenusAlone) {
    connectPlaying();
    showWindow();
    reportFrequency(14'074'000);
    settings.setBookmarks({makeBookmark("FT8", 14'074'000, usb)});
    // The actions themselves are kept for comparison: a menu built anew would have the same texts
    // but other objects.
    const auto bands = window->bandMenu().actions();
    const auto bookmarks = window->bookmarksMenu().bookmarkActions();
    QSignalSpy bandChanges(bands.front(), &QAction::changed);
    QSignalSpy bookmarkChanges(bookmarks.front(), &QAction::changed);
    // The last byte runs 0x00, 0x08, 0x10 and so on to 0x48, so both of its digits stay decimal,
    // as the radio's number format wants.
    for (int reading = 0; reading < 10; ++reading)
        link().push(radioFrame(0x15, {0x02, 0x00, static_cast<std::uint8_t>(reading * 8)}));
    EXPECT_EQ(window->bandMenu().actions(), bands);
    EXPECT_EQ(window->bookmarksMenu().bookmarkActions(), bookmarks);
    // Even setting an action to other properties and back would count here, so the meter must not
    // touch the items at all.
    EXPECT_EQ(bandChanges.count(), 0);
    EXPECT_EQ(bookmarkChanges.count(), 0);
}

// ---- Offered only while connected ----------------------------------------------------------

using Reach = std::function<void(MenusTest &)>;

// A named state for the parameterised tests, with the steps that lead to it.
struct Place {
    const char *name;
    // Runs on the test's own fixture, before the window is shown.
    Reach reach;
};

// Lets GoogleTest print the name in place of the struct's bytes.
void PrintTo(const Place &place, std::ostream *out) {
    *out << place.name;
}

// Adds a parameter to the existing fixture, which TestWithParam could not do since it brings a
// Test base of its own.
class MenusInPlaceTest : public MenusTest, public ::testing::WithParamInterface<Place> {};

// A type of its own because an instantiation applies to every TEST_P of its suite: the statuses
// below must not be run through the Add Bookmark test as well.
class MenusByStatusTest : public MenusInPlaceTest {};

TEST_P(MenusByStatusTest, BandMenuAndRecallAreOfferedOnlyWhileConnected) {
    // Without a bookmark the first item would be the "No Bookmarks" entry, which is disabled in
    // every status.
    settings.setBookmarks({makeBookmark("FT8", 14'074'000, usb)});
    GetParam().reach(*this);
    showWindow();
    const bool connected = controller.status().isConnected();
    EXPECT_EQ(window->bandMenu().menuAction()->isEnabled(), connected);
    EXPECT_EQ(window->bookmarksMenu().bookmarkActions().front()->isEnabled(), connected);
    // Guards the table itself: if a row's steps failed to reach their status, the comparisons
    // above could still agree.
    EXPECT_EQ(connected, std::string_view(GetParam().name) == "connected");
}

// "connecting" starts to connect and leaves the opening unanswered; "failed" answers it with an
// error. "disconnected again" shows that the items are withdrawn after having been offered.
INSTANTIATE_TEST_SUITE_P(
    Statuses, MenusByStatusTest,
    ::testing::Values(Place{"disconnected", [](MenusTest &) {}},
                      Place{"connecting", [](MenusTest &t) { t.controller.connect(t.settings); }},
                      Place{"failed",
                            [](MenusTest &t) {
                                t.controller.connect(t.settings);
                                t.link().completeOpen(
                                    OpenResult::failed(TransportError::openFailed("Device busy")));
                            }},
                      Place{"connected", [](MenusTest &t) { t.connectPlaying(); }},
                      Place{"disconnected again",
                            [](MenusTest &t) {
                                t.connectPlaying();
                                t.controller.disconnect();
                            }}),
    [](const auto &info) { return testing::caseName(info.param.name); });

// ---- Bookmarks menu ------------------------------------------------------------------------

TEST_F(MenusTest, AddBookmarkWhileDisconnectedKeepsTheLastFrequencyAndMode) {
    connectPlaying();
    reportFrequency(14'074'000);
    reportMode(usb);
    controller.disconnect();
    // The last values must outlive the connection, as the new bookmark is made from them.
    ASSERT_EQ(controller.state().frequency, 14'074'000);
    showWindow();

    ASSERT_TRUE(window->bookmarksMenu().addAction().isEnabled());
    QTest::keyClick(window->windowHandle(), Qt::Key_D, Qt::ControlModifier);

    const auto saved = storedBookmarks(settings);
    ASSERT_EQ(saved.size(), 1U);
    // The name is made from the values: 14 074 000 Hz is written in MHz with six decimals,
    // followed by the mode's label.
    EXPECT_EQ(saved[0].name, "14.074000 MHz USB");
    EXPECT_EQ(saved[0].frequency, 14'074'000);
    EXPECT_EQ(saved[0].modeCode, usb);
    const auto items = window->bookmarksMenu().bookmarkActions();
    ASSERT_EQ(itemTexts(items), QStringList{"14.074000 MHz USB"});
    EXPECT_FALSE(items[0]->isEnabled()) << "recall is not offered while disconnected";
}

class AddBookmarkUnknownTest : public MenusInPlaceTest {};

TEST_P(AddBookmarkUnknownTest, AddBookmarkNeedsAKnownFrequencyAndAKnownMode) {
    connectPlaying();
    GetParam().reach(*this);
    showWindow();
    EXPECT_FALSE(window->bookmarksMenu().addAction().isEnabled());
    // A disabled action must not be reachable by its shortcut either, so nothing may be saved.
    QTest::keyClick(window->windowHandle(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(settings.bookmarks().empty());
}

// Each row lacks at least one of the two values. In the last the frequency is known, but the
// damaged reply leaves the mode as unknown as before.
INSTANTIATE_TEST_SUITE_P(
    States, AddBookmarkUnknownTest,
    ::testing::Values(Place{"nothing known", [](MenusTest &) {}},
                      Place{"no mode", [](MenusTest &t) { t.reportFrequency(7'074'000); }},
                      Place{"no frequency", [](MenusTest &t) { t.reportMode(lsb); }},
                      Place{"a mode code of no mode",
                            [](MenusTest &t) {
                                t.reportFrequency(7'074'000);
                                t.reportCodeOfNoMode();
                            }}),
    [](const auto &info) { return testing::caseName(info.param.name); });

TEST_F(MenusTest, AddingTheSamePlaceTwiceKeepsTwoBookmarks) {
    connectPlaying();
    reportFrequency(7'074'000);
    reportMode(lsb);
    showWindow();
    // Once through the menu and once by the shortcut, so both ways are shown to add a bookmark
    // without looking for an equal one.
    choose(window->bookmarksMenu(), window->bookmarksMenu().addAction());
    QTest::keyClick(window->windowHandle(), Qt::Key_D, Qt::ControlModifier);

    const auto saved = storedBookmarks(settings);
    ASSERT_EQ(saved.size(), 2U);
    EXPECT_NE(saved[0].id, saved[1].id);
    EXPECT_EQ(saved[0].name, saved[1].name);
    EXPECT_EQ(itemTexts(window->bookmarksMenu().bookmarkActions()),
              (QStringList{"7.074000 MHz LSB", "7.074000 MHz LSB"}));
}

TEST_F(MenusTest, ChoosingABookmarkTunesItsFrequencyThenItsMode) {
    // The ampersand in the last name is there for the menu text: Qt takes a single one for a
    // mnemonic, so it has to appear doubled in the item.
    settings.setBookmarks({makeBookmark("CW calling", 7'030'000, cw),
                           makeBookmark("Odd mode", 3'600'000, noSuchMode),
                           makeBookmark("Rock & roll", 14'285'000, usb)});
    connectPlaying();
    showWindow();
    const auto items = window->bookmarksMenu().bookmarkActions();
    ASSERT_EQ(itemTexts(items), (QStringList{"CW calling", "Odd mode", "Rock && roll"}));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled()) << "a mode code we do not know cannot be recalled";
    EXPECT_TRUE(items[2]->isEnabled());

    auto from = sentSoFar();
    choose(window->bookmarksMenu(), *items[0]);
    EXPECT_EQ(modesSent(from), (std::vector<Bytes>{{cw, 0x01}}));
    EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{7'030'000});

    keepAlive();
    from = sentSoFar();
    // Choosing the disabled item must send nothing at all, not even the frequency, which would be
    // valid by itself.
    choose(window->bookmarksMenu(), *items[1]);
    EXPECT_TRUE(modesSent(from).empty());
    EXPECT_TRUE(frequenciesSent(from).empty());
}

// The radio is on the new frequency before it switches the mode, so the mode lands on the band
// it belongs to; also when the operator had just tuned by hand and that frequency still waits.
TEST_F(MenusTest, TheRadioHearsTheFrequencyBeforeTheMode) {
    settings.setBookmarks({makeBookmark("FT8", 14'074'000, usb)});
    connectPlaying();
    showWindow();
    // The lambdas call the fixture's choose(); the struct's member of the same name does not hide
    // it there.
    const struct {
        const char *name;
        std::function<void()> choose;
        std::int64_t frequency;
        std::uint8_t mode;
    } cases[] = {
        {"band",
         [&] { choose(window->bandMenu(), *window->bandMenu().actionFor(QStringLiteral("40 m"))); },
         7'150'000, lsb},
        {"bookmark",
         [&] { choose(window->bookmarksMenu(), *window->bookmarksMenu().bookmarkActions()[0]); },
         14'074'000, usb},
    };
    // Each choice is made twice: with nothing waiting, and with a frequency set by hand still in
    // the queue.
    for (const bool justTuned : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (justTuned ? " just after tuning" : ""));
            keepAlive();
            // Lets commands still waiting from the previous round go out before the mark is taken,
            // so that they do not count as part of this one.
            clock.advance(CommandQueue::flushDelay);
            const auto from = sentSoFar();
            if (justTuned)
                controller.setFrequency(21'074'000);
            // The clock has not moved since setFrequency(), so 21 074 000 Hz is still waiting when
            // the choice is made.
            c.choose();
            clock.advance(CommandQueue::flushDelay);
            // Collects frequency (0x05) and mode (0x06) commands in the order sent. Only the last
            // two matter: for 40 m they are 05 with 7 150 000 Hz, then 06 00 01. Whether the
            // hand-set frequency was sent before them is left open.
            std::vector<Bytes> tuning;
            for (const auto &command : commandsSent(link(), from))
                if (command.front() == 0x05 || command.front() == 0x06)
                    tuning.push_back(command);
            ASSERT_FALSE(tuning.empty());
            EXPECT_EQ(tuning.back(), (Bytes{0x06, c.mode, 0x01}));
            ASSERT_GE(tuning.size(), 2U);
            const auto &frequency = tuning[tuning.size() - 2];
            ASSERT_EQ(frequency.front(), 0x05);
            EXPECT_EQ(decodeBCDLittleEndian(Bytes(frequency.begin() + 1, frequency.end())),
                      c.frequency);
            // The older frequency must not come back into the state once the queue is empty.
            EXPECT_EQ(controller.state().frequency, c.frequency);
        }
    }
}

TEST_F(MenusTest, NoBookmarksIsOneInertItem) {
    const auto items = window->bookmarksMenu().bookmarkActions();
    ASSERT_EQ(itemTexts(items), QStringList{"No Bookmarks"});
    EXPECT_FALSE(items[0]->isEnabled());
    const auto all = window->bookmarksMenu().actions();
    // Add, separator, the inert item, separator, Edit: the placeholder takes the place of the
    // bookmarks and the rest of the menu stays.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0]->text(), QStringLiteral("Add Bookmark\u2026"));
    EXPECT_TRUE(all[1]->isSeparator() && all[3]->isSeparator());
    EXPECT_EQ(all[4]->text(), QStringLiteral("Edit Bookmarks\u2026"));
}

TEST_F(MenusTest, AnUnreadableBookmarkListStartsEmptyAndIsReplacedByTheFirstAdd) {
    // Closes the fixture's window, which works on other settings, before one is made on the
    // damaged file.
    window.reset();
    SettingsFile file;
    {
        // In a block of its own so that the value is written to the file when this object is
        // destroyed, before the next one opens the same path.
        QSettings stored(file.path(), QSettings::IniFormat);
        // The text is cut off before its brackets close, so it is not valid JSON, and its id and
        // name would not fit a bookmark either.
        stored.setValue("frequencyBookmarks", QByteArray(R"([{"id": "not a uuid", "name": 3)"));
    }
    QSettings store(file.path(), QSettings::IniFormat);
    MemoryCredentialStore credentials;
    AppSettings damaged(store, credentials);
    window = std::make_unique<MainWindow>(damaged, controller);
    connectPlaying();
    reportFrequency(3'573'000);
    reportMode(usb);
    showWindow();
    EXPECT_EQ(itemTexts(window->bookmarksMenu().bookmarkActions()), QStringList{"No Bookmarks"});
    EXPECT_TRUE(window->showBookmarkEditor().emptyState().isVisible());

    window->activateWindow();
    window->bookmarksMenu().addAction().trigger();
    // Read through new objects, so the count comes from the store and not from a list that
    // `damaged` holds.
    QSettings reread(file.path(), QSettings::IniFormat);
    ASSERT_EQ(AppSettings(reread, credentials).bookmarks().size(), 1U);
    // The window uses `damaged`, `store` and `credentials`, which end with this test, while the
    // fixture would destroy the window later. It has to go first.
    window.reset();
}

// ---- The windows the menus open ------------------------------------------------------------

TEST_F(MenusTest, EachWindowIsMadeOnceAndBroughtForwardWhenAskedAgain) {
    showWindow();
    // Both windows are made on first request, so until then the accessors return null.
    EXPECT_EQ(window->bookmarkEditor(), nullptr);
    EXPECT_EQ(window->helpWindow(), nullptr);

    choose(window->bookmarksMenu(), window->bookmarksMenu().editAction());
    auto *editor = window->bookmarkEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Bookmarks"));

    // Ctrl+? and F1 in the main window; the second asks while the window is behind.
    showWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_Question, Qt::ControlModifier);
    auto *help = window->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(help));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Orvane Help"));
    showWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_F1);
    // The same pointer shows that the second request raised the existing window and did not make
    // another.
    EXPECT_EQ(window->helpWindow(), help);
    EXPECT_TRUE(QTest::qWaitForWindowActive(help));

    // Closed is only hidden: the next request shows the same window with what it held.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    showWindow();
    choose(window->bookmarksMenu(), window->bookmarksMenu().editAction());
    // Closing must not destroy the editor: the pointer from the first request is still used here.
    EXPECT_EQ(window->bookmarkEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
}

TEST_F(MenusTest, AddWhileTheEditorIsOpenKeepsTheFieldBeingTypedIn) {
    settings.setBookmarks({makeBookmark("Net", 3'760'000, lsb)});
    connectPlaying();
    reportFrequency(14'300'000);
    reportMode(usb);
    showWindow();
    auto &editor = window->showBookmarkEditor();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    auto &field = editor.list().row(0).frequencyField();
    field.setFocus();
    // The cursor goes behind the fourth digit of 3760000, so the typed 5 gives 37605000 and leaves
    // the cursor at 5.
    field.setCursorPosition(4);
    QTest::keyClicks(&field, "5");
    ASSERT_EQ(field.text(), QStringLiteral("37605000"));

    // Triggered directly and not through the menu, so that the main window does not take the focus
    // from the field.
    window->bookmarksMenu().addAction().trigger();

    ASSERT_EQ(editor.list().rowCount(), 2);
    EXPECT_EQ(editor.list().row(1).nameField().text(), QStringLiteral("14.300000 MHz USB"));
    // The very same field has to be focused: if the rows had been rebuilt for the new bookmark, it
    // would be another widget without the typing and the cursor position.
    EXPECT_EQ(QApplication::focusWidget(), &field);
    EXPECT_EQ(field.text(), QStringLiteral("37605000")) << "unfinished typing is kept";
    EXPECT_EQ(field.cursorPosition(), 5);
    EXPECT_EQ(settings.bookmarks()[0].frequency, 3'760'000) << "and not saved half-way";
}

} // namespace
} // namespace orvane::testing
