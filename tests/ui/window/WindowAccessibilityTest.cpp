// The windows as a screen reader meets them: the banners and the connection spoken once as
// they come, the link-health light quiet while its rating holds, the secondary windows frames
// that close on Escape, and Help a document with headings.
#include "ui/window/MainWindowFixture.h"

#include "ui/AccessibleEvents.h"
#include "ui/bookmarks/BookmarkEditor.h"
#include "ui/help/HelpWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/window/LinkHealthIndicator.h"

#include <QApplication>
#include <QLabel>

#include <functional>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// Puts a recorder of accessibility events beside the main-window fixture, so each test drives the
// window through the scripted link and virtual clock, or by opening a window, and then asks what
// was announced or what an element reports. The recorder belongs to one test and gathers events
// across all its steps, so a test that judges steps separately must empty it between them.
class WindowAccessibilityTest : public MainWindowTest {
protected:
    static QAccessibleInterface &element(QWidget &widget) {
        auto *found = QAccessible::queryAccessibleInterface(&widget);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    AccessibleEvents heard;
};

TEST_F(WindowAccessibilityTest, BannersAndTheConnectionAreSpokenOnceAsTheyCome) {
    showWindow();
    connectWithAudioIssue();
    // Copied while the connection is up, so the checks below do not depend on what the controller
    // holds once the link has ended.
    const auto issue = *controller.audioIssue();
    // The radio keeps talking and time passes; the banner stands and is not said again.
    keepAlive();
    // Radio traffic comes on both sides of the three seconds, so a banner repeated on traffic or
    // on a timer would raise its count to 2.
    clock.advance(3s);
    keepAlive();
    link().end();
    const auto spoken = heard.spoken();
    EXPECT_EQ(spoken.count(QStringLiteral("Connected to IC-7300")), 1)
        << spoken.join(u'|').toStdString();
    EXPECT_EQ(spoken.count(issue), 1) << spoken.join(u'|').toStdString();
    EXPECT_EQ(spoken.count(QStringLiteral("The connection to the radio was lost.")), 1)
        << spoken.join(u'|').toStdString();
    // indexOf gives -1 for a missing text, which would pass as "earlier"; the counts of 1 above
    // rule that out.
    EXPECT_LT(spoken.indexOf(issue),
              spoken.indexOf(QStringLiteral("The connection to the radio was lost.")));
}

TEST_F(WindowAccessibilityTest, ARefusedTransmitIsSpoken) {
    showWindow();
    connectPlaying();
    causeTransmitIssue();
    EXPECT_TRUE(heard.spoken().contains(*controller.transmitIssue()));
}

TEST_F(WindowAccessibilityTest, TheLinkHealthLightTellsOnlyANewRating) {
    showWindow();
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    connectAndOpen();
    auto &light = window->linkHealthIndicator();
    struct Second {
        std::chrono::milliseconds roundTrip;
        // Null means the light must raise no description change during that step.
        const char *told;
    };
    // Good below the first threshold, fair above it: only the change of rating is news.
    const auto fair = LinkHealthReport::roundTripFair + 20ms;
    // The order matters, as each step starts from the rating the last one left: 41 and 43 ms
    // change the figure but stay good, and only the last crosses the threshold, by 20 ms.
    for (const auto &second :
         {Second{40ms, "Link health: good"}, Second{41ms, nullptr}, Second{43ms, nullptr},
          Second{std::chrono::duration_cast<std::chrono::milliseconds>(fair),
                 "Link health: fair"}}) {
        // Without this the "good" told at 40 ms would still be found in the 41 ms step and fail
        // it.
        heard.events.clear();
        link().statistics.roundTrip = second.roundTrip;
        for (int i = 0; i < 10; ++i) {
            keepAlive();
            clock.advance(1s);
        }
        const auto told = heard.about(&light, QAccessible::DescriptionChanged);
        if (second.told) {
            EXPECT_FALSE(told.empty()) << second.told;
            EXPECT_EQ(light.accessibleDescription(), QString::fromUtf8(second.told));
        } else {
            EXPECT_TRUE(told.empty()) << second.roundTrip.count() << " ms";
        }
    }
}

TEST_F(WindowAccessibilityTest, SecondaryWindowsAreFramesAndEscapeClosesThem) {
    showWindow();
    struct Opened {
        const char *title;
        std::function<QWidget &()> open;
    };
    // The return type is spelled out because a lambda would otherwise deduce a value, and a
    // QWidget cannot be copied.
    const Opened opened[] = {
        {"Orvane Help", [this]() -> QWidget & { return window->showHelp(); }},
        {"Edit Bookmarks", [this]() -> QWidget & { return window->showBookmarkEditor(); }},
        {"Orvane Settings", [this]() -> QWidget & { return window->showSettings(); }}};
    for (const auto &[title, open] : opened) {
        auto *secondary = &open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(secondary)) << title;
        EXPECT_EQ(element(*secondary).role(), QAccessible::Window) << title;
        EXPECT_EQ(element(*secondary).text(QAccessible::Name), QString::fromUtf8(title));
        // The key goes where a real one would, to the focused widget, and must work from there;
        // the window itself gets it only when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : secondary,
                        Qt::Key_Escape);
        EXPECT_FALSE(secondary->isVisible()) << title;
    }
}

TEST_F(WindowAccessibilityTest, HelpOpensOnADocumentWithHeadingsNamedPicturesAndTheKeys) {
    auto &help = window->showHelp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    auto *focus = QApplication::focusWidget();
    // Fatal on a mismatch, so a null focus is never dereferenced below.
    ASSERT_EQ(focus, &help.column());
    EXPECT_EQ(element(*focus).role(), QAccessible::Document);
    EXPECT_EQ(element(*focus).text(QAccessible::Name), QStringLiteral("Orvane Help"));
    QStringList headings;
    QString everything;
    for (auto *label : help.column().findChildren<QLabel *>()) {
        auto &found = element(*label);
        if (found.role() == QAccessible::Heading)
            headings.append(found.text(QAccessible::Name));
        if (label->text().isEmpty()) {
            EXPECT_FALSE(found.text(QAccessible::Name).isEmpty()) << "an unnamed picture";
        }
        // The newline keeps neighbouring labels apart: "F" followed by "5" must not pass for "F5".
        everything += label->text() + QLatin1Char('\n');
    }
    for (const auto *title : {"Get connected", "Use the keyboard", "Troubleshooting"})
        EXPECT_TRUE(headings.contains(QString::fromUtf8(title))) << title;
    // Headings must match a whole entry, but a key is found anywhere in the joined text.
    for (const auto *key : {"Ctrl+F", "Ctrl+K", "Ctrl+T", "F5", "F6", "Escape"})
        EXPECT_TRUE(everything.contains(QString::fromUtf8(key))) << key;
}

} // namespace
} // namespace orvane::testing
