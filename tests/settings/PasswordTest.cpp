#include "SecretServiceEnvironment.h"
#include "SettingsTestFixture.h"
#include "support/NoKeyring.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace orvane::testing {
namespace {

using PasswordTest = SettingsTest;

// What the Secret Service holds for our item, asked by its attributes from outside this process.
QByteArray secretToolLookup() {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                               QStringLiteral("org.orvane.Orvane"),
                                               QStringLiteral("user"), QStringLiteral("network")});
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    // The exit code is not checked: a missing item simply gives empty output, which one test
    // relies on.
    EXPECT_TRUE(tool.waitForFinished(10'000));
    return tool.readAllStandardOutput();
}

TEST_F(PasswordTest, SurvivesARestartInTheCredentialStore) {
    const QString password = QStringLiteral("pä$$ wörd 🔑 \"quoted\"");
    // The run is a temporary that ends at this semicolon, and ending it waits for the keychain, so
    // the lookup below sees the finished write.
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
        // A null string counts as no password: the stored item is removed, not replaced by an
        // empty one.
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

class PasswordWithoutKeyring : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QSettings file{folder.filePath(QStringLiteral("Orvane.conf")), QSettings::IniFormat};
    NoKeyring keyring;
    AppSettings settings{file, keyring};
};

// The operator hears at start that the password cannot be kept (no wrong-password surprise
// after a restart), may type it for the session, which settles the warning and reaches nothing on
// disk, and is told again when a password typed in the settings cannot be kept either.
TEST_F(PasswordWithoutKeyring, SaysSoAndTakesAPasswordForTheSession) {
    ASSERT_TRUE(settings.passwordIssue());
    EXPECT_TRUE(
        settings.passwordIssue()->contains(QStringLiteral("no keyring service is running")));
    EXPECT_TRUE(settings.passwordIssue()->contains(QStringLiteral("Type it for this session")));

    QSignalSpy issue(&settings, &AppSettings::passwordIssueChanged);
    settings.setSessionPassword(QStringLiteral("s3cret"));
    EXPECT_EQ(settings.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(settings.passwordIssue(), std::nullopt);
    EXPECT_EQ(issue.count(), 1);
    EXPECT_EQ(keyring.read(), std::nullopt) << "the keyring is not asked to keep it";
    file.sync();
    // Nothing else was set, so there may be no file at all; if there is, it holds no password.
    QFile written(file.fileName());
    if (written.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(written.readAll().contains("s3cret"));
    }
}

TEST_F(PasswordWithoutKeyring, APasswordFromTheSettingsIsUsedAndSaidToBeForgottenAtQuit) {
    settings.setPassword(QStringLiteral("typed"));
    EXPECT_EQ(settings.password(), QStringLiteral("typed"));
    ASSERT_TRUE(settings.passwordIssue());
    EXPECT_TRUE(settings.passwordIssue()->contains(QStringLiteral("must be typed again")));

    QSignalSpy issue(&settings, &AppSettings::passwordIssueChanged);
    keyring.fix();
    EXPECT_EQ(settings.passwordIssue(), std::nullopt);
    EXPECT_EQ(issue.count(), 1);
}

TEST(PasswordWithKeyring, HasNoIssue) {
    QTemporaryDir folder;
    QSettings file{folder.filePath(QStringLiteral("Orvane.conf")), QSettings::IniFormat};
    MemoryCredentialStore memory;
    AppSettings settings{file, memory};
    EXPECT_EQ(settings.passwordIssue(), std::nullopt);
    settings.setPassword(QStringLiteral("kept"));
    EXPECT_EQ(settings.passwordIssue(), std::nullopt);
}

} // namespace
} // namespace orvane::testing
