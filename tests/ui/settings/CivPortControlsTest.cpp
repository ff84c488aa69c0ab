// The virtual CI-V port's controls in the Connection tab: bound to the settings both ways, the
// path programs open shown (the default until one is typed) and copied, and a port that could
// not be offered says why.

#include "ConnectionSettingsFixture.h"
#include "civport/CivPortSharing.h"
#include "civport/VirtualCivPort.h"
#include "ui/DesktopPalette.h"
#include "ui/settings/CivPortSettingsSection.h"
#include "ui/settings/SettingsWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace orvane::testing {
namespace {

// Exercises the port section inside a real settings window, with clicks, typed keys and the
// clipboard on one side and the settings object on the other. A test calls showWindow first,
// because the section, its widgets and showsText are all looked up through the window. TearDown
// destroys the window while the settings and controller it was built on still exist.
class CivPortControls : public ConnectionSettingsTest {
protected:
    void showWindow() {
        window = std::make_unique<SettingsWindow>(settings, controller);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The section's parent is its tab page. Without bringing it to the front its labels would
        // stay hidden, and showsText counts visible labels alone.
        window->tabs().setCurrentWidget(section().parentWidget());
        QCoreApplication::processEvents();
    }
    CivPortSettingsSection &section() const {
        auto *found = window->findChild<CivPortSettingsSection *>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    void TearDown() override { window.reset(); }
    /// For looking at, light and dark, with ORVANE_UI_SCREENSHOTS naming a folder.
    void keepPictures(const QString &name) {
        const auto folder = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        for (const bool dark : {false, true}) {
            DesktopColours colours(dark);
            // Lets the widgets take up the changed colours before the picture is grabbed.
            QCoreApplication::processEvents();
            window->grab().save(
                QDir(folder).filePath(name + (dark ? QStringLiteral("-dark.png") : "-light.png")));
        }
    }

    std::unique_ptr<SettingsWindow> window;
    // Found by type, so a second check box or line edit in the section could be picked up instead;
    // the copy button is found the same way.
    QCheckBox *enabled() const { return section().findChild<QCheckBox *>(); }
    QLineEdit *path() const { return section().findChild<QLineEdit *>(); }
    bool showsText(const QString &text) const {
        for (auto *label : section().findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(text))
                return true;
        return false;
    }
};

TEST_F(CivPortControls, FollowTheSettingsWriteThemAndCopyThePathProgramsOpen) {
    showWindow();
    EXPECT_EQ(window->tabs().tabText(window->tabs().indexOf(section().parentWidget())),
              QStringLiteral("Sharing"));
    ASSERT_TRUE(enabled() && path());
    EXPECT_FALSE(enabled()->isChecked()) << "off until turned on, like the rigctl server";
    EXPECT_FALSE(path()->isEnabled());
    EXPECT_TRUE(showsText(VirtualCivPort::defaultLinkPath()));
    EXPECT_TRUE(showsText(QStringLiteral("(94h)"))) << "the radio's own address";

    QTest::mouseClick(enabled(), Qt::LeftButton);
    EXPECT_TRUE(settings.civPortEnabled());
    EXPECT_TRUE(path()->isEnabled());
    typeInto(path(), QStringLiteral("/run/user/1000/radio"));
    // Return makes the line edit report that editing is finished; the setting is checked after
    // that, not after the last typed character.
    QTest::keyClick(path(), Qt::Key_Return);
    EXPECT_EQ(settings.civPortPath(), QStringLiteral("/run/user/1000/radio"));
    EXPECT_TRUE(showsText(QStringLiteral("/run/user/1000/radio")));

    keepPictures(QStringLiteral("sharing"));

    // Emptied first, so text left from earlier cannot pass for a copied path.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(section().findChild<QPushButton *>(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/run/user/1000/radio"));

    // Now the other direction: the settings change and the widgets must follow. The cleared path
    // leaves the field empty, while shownPath falls back to the default.
    settings.setCivPortPath(QString());
    settings.setCivPortEnabled(false);
    EXPECT_FALSE(enabled()->isChecked());
    EXPECT_TRUE(path()->text().isEmpty());
    EXPECT_EQ(section().shownPath(), VirtualCivPort::defaultLinkPath());
}

TEST_F(CivPortControls, APortThatCannotBeOfferedSaysWhy) {
    QTemporaryDir root;
    const QString shared = root.path() + QStringLiteral("/shared");
    // The umask can take bits away from the mode mkdir gives, so chmod sets 0777 afterwards,
    // making the folder writable by everybody.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("shared")));
    ::chmod(shared.toLocal8Bit(), 0777);
    settings.setCivPortEnabled(true);
    settings.setCivPortPath(shared + QStringLiteral("/civ"));
    CivPortSharing sharing(controller, settings);
    showWindow();
    connectAndOpen();
    EXPECT_FALSE(sharing.port().isOpen());
    EXPECT_TRUE(showsText(QStringLiteral("The port is not offered")));
    EXPECT_TRUE(showsText(QStringLiteral("not a private folder")));
    keepPictures(QStringLiteral("sharing-refused"));
}

} // namespace
} // namespace orvane::testing
