#include "SecretServiceEnvironment.h"
#include "SettingsTestFixture.h"

#include <QDirIterator>
#include <QProcess>

namespace orvane::testing {
namespace {

using PasswordTest = SettingsTest;

// What the Secret Service holds for our item, asked by its attributes from outside this process.
QByteArray secretToolLookup() {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                               QStringLiteral("org.orvane.Orvane"),
                                               QStringLiteral("user"), QStringLiteral("network")});
    EXPECT_TRUE(tool.waitForFinished(10'000));
    return tool.readAllStandardOutput();
}

TEST_F(PasswordTest, SurvivesARestartInTheCredentialStore) {
    const QString password = QStringLiteral("pä$$ wörd 🔑 \"quoted\"");
    start()->app.setPassword(password);

    EXPECT_EQ(secretToolLookup(), password.toUtf8());
    EXPECT_EQ(start()->app.password(), password);
}

TEST_F(PasswordTest, ReplacingItKeepsOnlyTheNewOne) {
    {
        auto run = start();
        run->app.setPassword(QStringLiteral("first"));
        run->app.setPassword(QStringLiteral("second"));
    }
    EXPECT_EQ(secretToolLookup(), QByteArray("second"));
    EXPECT_EQ(start()->app.password(), QStringLiteral("second"));
}

TEST_F(PasswordTest, EmptyPasswordLeavesNoItem) {
    {
        auto run = start();
        run->app.setPassword(QStringLiteral("to be removed"));
        run->app.setPassword(QString());
        EXPECT_EQ(run->app.password(), QString());
    }
    EXPECT_EQ(secretToolLookup(), QByteArray());
    EXPECT_EQ(start()->app.password(), QString());
}

// Regression guard for the plain-text fallback: the password must not be anywhere on disk in
// the clear, neither in our settings file nor in a file a keychain library falls back to.
TEST_F(PasswordTest, NeverReachesTheSettingsFileOrAnyOtherFile) {
    const QByteArray password = "Zq7-unmistakable-secret-9f3";
    {
        auto run = start();
        run->app.setUsername(QStringLiteral("operator"));
        run->app.setPassword(QString::fromUtf8(password));
        run->flush();
        ASSERT_EQ(secretToolLookup(), password) << "the item was not stored at all";
    }

    const QByteArray file = settingsFileBytes();
    ASSERT_TRUE(file.contains("networkUsername=operator")) << "the settings file was not written";
    EXPECT_FALSE(file.contains(password));
    EXPECT_FALSE(file.contains(password.toBase64()));
    EXPECT_FALSE(file.contains("assword"));

    for (const QString &root : {SecretServiceEnvironment::rootPath(), settingsFile.directory()}) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile candidate(files.next());
            if (!candidate.open(QIODevice::ReadOnly))
                continue;
            const QByteArray contents = candidate.readAll();
            EXPECT_FALSE(contents.contains(password)) << candidate.fileName().toStdString();
            EXPECT_FALSE(contents.contains(password.toBase64()))
                << candidate.fileName().toStdString();
        }
    }
}

} // namespace
} // namespace orvane::testing
