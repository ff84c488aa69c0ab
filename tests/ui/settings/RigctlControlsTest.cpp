// The rigctl server's controls in the Connection tab, bound to the settings both ways, and the
// main window's count of connected programs.

#include "ConnectionSettingsFixture.h"
#include "ui/settings/RigctlSettingsSection.h"
#include "ui/window/MainWindowFixture.h"

#include <QCheckBox>
#include <QSpinBox>

namespace orvane::testing {
namespace {

// Works the rigctl section inside the shown Connection view with real clicks and checks the
// binding in both directions: what the operator sets must land in the settings, and what is set in
// the settings must show in the controls. The tests find the controls in the live view by type or
// by the start of their caption, so showView() comes first. A second fixture, on the main window,
// feeds it client counts and a failure and reads back the status text.
class RigctlControls : public ConnectionSettingsTest {
protected:
    RigctlSettingsSection &section() const {
        auto *found = view->findChild<RigctlSettingsSection *>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Matches the start of the caption, so a test names only its first words. Gives null when no
    // caption fits, which the callers assert against before they use the box.
    QCheckBox *box(const QString &text) const {
        for (auto *candidate : section().findChildren<QCheckBox *>())
            if (candidate->text().startsWith(text))
                return candidate;
        return nullptr;
    }
    // Takes the first spin box found, so it stands for the port only while the section has no
    // other.
    QSpinBox *port() const { return section().findChild<QSpinBox *>(); }
};

TEST_F(RigctlControls, TheControlsFollowTheSettingsAndWriteThem) {
    showView();
    auto *enabled = box(QStringLiteral("Let other programs"));
    auto *everywhere = box(QStringLiteral("Listen on all"));
    ASSERT_TRUE(enabled && everywhere && port());
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_EQ(port()->value(), 4532);
    EXPECT_FALSE(port()->isEnabled()) << "nothing to set while the server is off";
    EXPECT_FALSE(everywhere->isEnabled());

    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_TRUE(settings.rigctlServerEnabled());
    EXPECT_TRUE(port()->isEnabled());
    port()->setValue(4600);
    EXPECT_EQ(settings.rigctlServerPort(), 4600);
    // This click counts only because the server was switched on above: a disabled box ignores the
    // mouse.
    QTest::mouseClick(everywhere, Qt::LeftButton);
    EXPECT_TRUE(settings.rigctlListensOnAllInterfaces());

    // The other direction. The port is changed while the server is on, and the field must still
    // show 5000 after the server goes off.
    settings.setRigctlServerPort(5000);
    settings.setRigctlServerEnabled(false);
    EXPECT_EQ(port()->value(), 5000);
    EXPECT_FALSE(enabled->isChecked());
}

TEST_F(RigctlControls, TheAllInterfacesCaptionWarnsThatAnyoneCanKeyTheRadio) {
    const auto text = RigctlSettingsSection::networkWarning();
    EXPECT_TRUE(text.contains(QStringLiteral("anyone on your network")));
    EXPECT_TRUE(text.contains(QStringLiteral("key its transmitter")));
    showView();
    bool shown = false;
    // isVisible() is true only when all the parents are shown too, so a caption with the right
    // text in a hidden view would not pass.
    for (auto *label : section().findChildren<QLabel *>())
        shown = shown || (label->text() == text && label->isVisible());
    EXPECT_TRUE(shown);
}

// Off by default: another user's program could key the transmitter.
TEST_F(RigctlControls, EveryUsersProgramsAreServedOnlyWhenTheOperatorSaysSo) {
    showView();
    auto *everyUser = box(QStringLiteral("Serve every user"));
    ASSERT_NE(everyUser, nullptr);
    EXPECT_FALSE(everyUser->isChecked());
    EXPECT_FALSE(everyUser->isEnabled()) << "nothing to set while the server is off";
    settings.setRigctlServerEnabled(true);
    // Stops here if the box is still disabled, since the click below would then do nothing.
    ASSERT_TRUE(everyUser->isEnabled());
    QTest::mouseClick(everyUser, Qt::LeftButton);
    EXPECT_TRUE(settings.rigctlAllowsEveryLocalUser());
    settings.setRigctlAllowsEveryLocalUser(false);
    EXPECT_FALSE(everyUser->isChecked());
    EXPECT_EQ(everyUser->toolTip(), RigctlSettingsSection::everyUserWarning());
    EXPECT_EQ(everyUser->accessibleDescription(), RigctlSettingsSection::everyUserWarning());
    EXPECT_TRUE(RigctlSettingsSection::everyUserWarning().contains(
        QStringLiteral("every user of this computer can tune the radio and key its transmitter")));
}

class RigctlStatus : public MainWindowTest {};

TEST_F(RigctlStatus, TheStatusBarCountsProgramsOnlyWhileTheServerRuns) {
    showWindow();
    EXPECT_EQ(window->rigctlStatusText(), QString());
    // Zero is a count of its own: the server runs and nobody is connected. Only nullopt, further
    // down, empties the text.
    window->setRigctlClients(0);
    EXPECT_EQ(window->rigctlStatusText(), QStringLiteral("0 programs connected over rigctl"));
    window->setRigctlClients(1);
    EXPECT_EQ(window->rigctlStatusText(), QStringLiteral("1 program connected over rigctl"));
    window->setRigctlClients(3);
    EXPECT_EQ(window->rigctlStatusText(), QStringLiteral("3 programs connected over rigctl"));
    window->setRigctlClients(std::nullopt);
    EXPECT_EQ(window->rigctlStatusText(), QString());
    // Comes after nullopt, so the failure must show although there is no count.
    window->setRigctlFailure(QStringLiteral("port 4532: The address is protected"));
    EXPECT_EQ(window->rigctlStatusText(),
              QStringLiteral("The rigctl server is off: port 4532: The address is protected"));
}

} // namespace
} // namespace orvane::testing
