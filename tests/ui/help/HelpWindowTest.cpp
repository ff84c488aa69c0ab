// The help window's page as laid out: its sections, its column and how its text wraps.

#include "ui/help/HelpWindow.h"
#include "ui/help/HelpBlocks.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

// Shows a real help window and examines its page through the child widgets of the column: labels
// for the text, object names for the sections, step numbers for the lists. The constructor waits
// until the window is on screen, since geometry means little before the layout has run. A test
// that depends on the width goes through resizeTo(), which lets the new layout settle before
// anything is measured.
class HelpWindowTest : public ::testing::Test {
public:
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    HelpWindowTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void resizeTo(int width) {
        window.resize(width, 600);
        QCoreApplication::processEvents();
        // The scroll area fits its page after the resize has been delivered.
        QCoreApplication::processEvents();
    }

    // Goes through the labels at every depth of the page; those without text are left out.
    QStringList texts() const {
        QStringList all;
        for (const auto *label : window.column().findChildren<QLabel *>())
            if (!label->text().isEmpty())
                all.append(label->text());
        return all;
    }

    /// The longest paragraph of the page, which wraps first.
    QLabel *longest() const {
        QLabel *found = nullptr;
        for (auto *label : window.column().findChildren<QLabel *>())
            if (!found || label->text().size() > found->text().size())
                found = label;
        return found;
    }

    HelpWindow window;
};

TEST_F(HelpWindowTest, TheSectionsComeInOrder) {
    QStringList titles;
    // Looks at direct children only, where the sections are. The cast passes over the layout,
    // which is a child too, and widgets without an object name are not sections.
    for (const auto *child : window.column().children())
        if (const auto *widget = qobject_cast<const QWidget *>(child);
            widget && !widget->objectName().isEmpty())
            titles.append(widget->objectName());
    EXPECT_EQ(titles, (QStringList{"Get connected", "Operate the radio", "Use the keyboard",
                                   "Use the spectrum and waterfall", "Set up audio",
                                   "Save operating positions", "Troubleshooting"}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane Help"));
    EXPECT_TRUE(texts().contains(QStringLiteral("Orvane")));
}

TEST_F(HelpWindowTest, NoTextSendsTheReaderToAPlaceOnlyMacOSHas) {
    for (const auto &text : texts()) {
        for (const char *mac : {"\u2318", "System Settings", "app menu", "Privacy & Security"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(mac))) << text.toStdString();
    }
}

TEST_F(HelpWindowTest, TheColumnStopsAt760AtTheLeftAndWrapsWhenNarrower) {
    resizeTo(1200);
    const QRect wide = window.column().geometry();
    EXPECT_EQ(wide.width(), HelpWindow::columnWidth);
    EXPECT_EQ(wide.left(), 0);
    // The height of the longest paragraph at full width, to compare with the narrow page: fewer
    // pixels across must mean more lines.
    const int wideLines = longest()->height();
    EXPECT_EQ(window.column().layout()->contentsMargins(),
              QMargins(HelpWindow::padding, HelpWindow::padding, HelpWindow::padding,
                       HelpWindow::padding));

    resizeTo(480);
    // The viewport and not the window is the measure, as the vertical scroll bar takes part of the
    // width.
    const int viewport = window.scrollArea().viewport()->width();
    const QRect narrow = window.column().geometry();
    EXPECT_EQ(narrow.left(), 0);
    EXPECT_EQ(narrow.width(), viewport) << "no text runs off to the right";
    EXPECT_FALSE(window.scrollArea().horizontalScrollBar()->isVisible());
    EXPECT_GT(longest()->height(), wideLines) << "the text wraps over more lines";
    // Converts each label's right edge into the column's coordinates, so a label nested in a
    // section or step is held to the same limit.
    for (const auto *label : window.column().findChildren<QLabel *>())
        EXPECT_LE(label->mapTo(&window.column(), QPoint(label->width(), 0)).x(), narrow.width())
            << label->text().toStdString();
    EXPECT_GT(window.scrollArea().verticalScrollBar()->maximum(), 0) << "the page scrolls";
}

TEST_F(HelpWindowTest, StepNumbersAreCircledInOrder) {
    QStringList numbers;
    for (const auto *number : window.column().findChildren<help::StepNumber *>()) {
        numbers.append(number->accessibleName());
        EXPECT_EQ(number->size(), QSize(24, 24));
    }
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4", "5"}));
}

} // namespace
} // namespace orvane::testing
