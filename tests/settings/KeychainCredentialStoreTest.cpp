#include "SecretServiceEnvironment.h"
#include "SettingsTestFixture.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

namespace orvane::testing {
namespace {

using KeychainCredentialStoreTest = SettingsTest;

// Puts an item where QtKeychain looks for ours, holding bytes of our choice.
void storeRawItem(const QByteArray &data) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("store"), QStringLiteral("--label=raw"),
                QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"),
                QStringLiteral("server"), QStringLiteral("org.orvane.Orvane"),
                QStringLiteral("user"), QStringLiteral("network"), QStringLiteral("type"),
                QStringLiteral("plaintext")});
    ASSERT_TRUE(tool.waitForStarted(10'000));
    tool.write(data);
    tool.waitForBytesWritten(10'000);
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10'000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST_F(KeychainCredentialStoreTest, ReadsNoneWithoutAnItem) {
    KeychainCredentialStore store;
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_EQ(store.problem(), std::nullopt) << "no item is no failure of the keyring";
}

TEST_F(KeychainCredentialStoreTest, ReadsAnItemStoredByAnotherProgram) {
    storeRawItem("written elsewhere");
    KeychainCredentialStore store;
    EXPECT_EQ(store.read(), QStringLiteral("written elsewhere"));
}

TEST_F(KeychainCredentialStoreTest, ReadsNoneWhenTheDataIsNotUTF8) {
    storeRawItem(QByteArray("pass\xff\xfe", 6));
    KeychainCredentialStore store;
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_EQ(start()->app.password(), QString());
}

// A keychain service that does not answer must not hold up start-up for good. The read that
// gave up finishes later, after its caller's stack is gone; that must be harmless too.
TEST_F(KeychainCredentialStoreTest, GivesUpOnAServiceThatDoesNotAnswer) {
    storeRawItem("kept");
    const auto keyring = static_cast<pid_t>(SecretServiceEnvironment::keyringProcessId());
    ASSERT_GT(keyring, 0);
    ASSERT_EQ(::kill(keyring, SIGSTOP), 0);

    QElapsedTimer elapsed;
    elapsed.start();
    KeychainCredentialStore impatient(QStringLiteral("org.orvane.Orvane"),
                                      QStringLiteral("network"), std::chrono::milliseconds(300));
    const auto answer = impatient.read();
    const qint64 waited = elapsed.elapsed();
    ::kill(keyring, SIGCONT);

    EXPECT_EQ(answer, std::nullopt);
    EXPECT_TRUE(impatient.problem()) << "a silent keyring is not a password never stored";
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 5'000);
    // Queued behind the abandoned read, which now completes.
    KeychainCredentialStore patient;
    EXPECT_EQ(patient.read(), QStringLiteral("kept"));
}

} // namespace
} // namespace orvane::testing
