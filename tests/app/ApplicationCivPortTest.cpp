// The virtual CI-V port as the application runs it: off until the settings turn it on, then
// offered while connected and moved or closed as the settings change.

#include "ApplicationFixture.h"
#include "civport/CivPortSharing.h"

#include <QFileInfo>

namespace orvane::testing {
namespace {

class ApplicationCivPort : public ApplicationTest {
protected:
    const VirtualCivPort &port() { return application->civPort().port(); }
    QString pathIn(const char *name) { return folder.path() + QLatin1Char('/') + name; }

    QTemporaryDir folder;
};

TEST_F(ApplicationCivPort, IsOfferedOnlyWhileConnectedWithTheSettingsOn) {
    settings.setCivPortPath(pathIn("civ"));
    make();
    connectAndOpen();
    EXPECT_FALSE(port().isOpen()) << "off by default";
    settings.setCivPortEnabled(true);
    ASSERT_TRUE(port().isOpen()) << application->civPort().failure().value_or("").toStdString();
    EXPECT_EQ(QFileInfo(pathIn("civ")).symLinkTarget(), port().devicePath());

    settings.setCivPortPath(pathIn("moved"));
    EXPECT_TRUE(port().isOpen());
    EXPECT_FALSE(QFileInfo(pathIn("civ")).isSymLink()) << "the old link goes with the move";
    EXPECT_EQ(QFileInfo(pathIn("moved")).symLinkTarget(), port().devicePath());

    controller().disconnect();
    EXPECT_FALSE(port().isOpen());
    EXPECT_FALSE(QFileInfo(pathIn("moved")).isSymLink());
    connectAndOpen();
    EXPECT_TRUE(port().isOpen());
    settings.setCivPortEnabled(false);
    EXPECT_FALSE(port().isOpen());
}

} // namespace
} // namespace orvane::testing
