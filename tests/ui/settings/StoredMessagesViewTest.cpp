// The CW tab: the stored messages' texts and keys as the operator types and presses them, kept
// in the settings, and the settings' own changes shown.

#include "ui/settings/StoredMessagesView.h"
#include "support/TemporarySettings.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

class StoredMessagesViewTest : public ::testing::Test {
protected:
    StoredMessagesViewTest() {
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    /// Types into the field and leaves it, as the operator does.
    void type(QWidget &field, const QString &text) {
        field.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Tab);
    }

    TemporarySettings settings;
    StoredMessagesView view{settings};
};

TEST_F(StoredMessagesViewTest, WhatIsTypedAndPressedIsStored) {
    EXPECT_EQ(view.text(0).text(), settings.storedMessages()[0].text) << "the stored ones shown";
    view.text(1).clear();
    type(view.text(1), QStringLiteral("R 5NN 14"));
    EXPECT_EQ(settings.storedMessages()[1].text, QStringLiteral("R 5NN 14"));

    auto &key = view.key(2);
    key.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&key, Qt::Key_F8, Qt::ShiftModifier);
    // The field takes the key when the operator moves on.
    QTest::mouseClick(&view.text(0), Qt::LeftButton);
    EXPECT_EQ(settings.storedMessages()[2].shortcut, QStringLiteral("Shift+F8"));

    key.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&key, Qt::Key_Delete);
    EXPECT_EQ(settings.storedMessages()[2].shortcut, QString()) << "Delete leaves no key";
    EXPECT_EQ(settings.storedMessages()[2].text, QStringLiteral("MYCALL")) << "text untouched";
}

TEST_F(StoredMessagesViewTest, AKeyThatSendsAnotherMessageIsNotTakenAndSaysSo) {
    auto &key = view.key(1);
    key.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&key, Qt::Key_1, Qt::AltModifier); // the CQ message's
    QTest::mouseClick(&view.text(0), Qt::LeftButton);
    EXPECT_EQ(settings.storedMessages()[1].shortcut, QStringLiteral("Alt+2")) << "kept";
    EXPECT_EQ(key.keySequence(), QKeySequence(QStringLiteral("Alt+2")));
    EXPECT_TRUE(view.clash().text().contains(QStringLiteral("Alt+1")));
    EXPECT_EQ(settings.storedMessages()[0].shortcut, QStringLiteral("Alt+1"));
}

TEST_F(StoredMessagesViewTest, FollowsTheSettingsAndNamesEachFieldForScreenReaders) {
    settings.setStoredMessage(0, {QStringLiteral("CQ TEST"), QStringLiteral("Ctrl+Alt+Q")});
    EXPECT_EQ(view.text(0).text(), QStringLiteral("CQ TEST"));
    EXPECT_EQ(view.key(0).keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+Q")));
    EXPECT_EQ(view.text(0).accessibleName(), QStringLiteral("CQ message"));
    EXPECT_EQ(view.key(1).accessibleName(), QStringLiteral("Exchange key"));
}

} // namespace
} // namespace orvane::testing
