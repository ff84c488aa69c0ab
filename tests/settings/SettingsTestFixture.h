#pragma once

#include "SecretServiceEnvironment.h"
#include "settings/AppSettings.h"
#include "settings/KeychainCredentialStore.h"
#include "support/TemporarySettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Failure messages show the values read through the property system.
inline void PrintTo(const QVariant &value, std::ostream *out) {
    *out << value.typeName() << "(" << value.toString().toStdString() << ")";
}

namespace orvane::testing {

/// A settings file of its own in a temporary directory, and no password item at the start
/// (the keyring is shared by the tests of one process when they run in one process).
class SettingsTest : public ::testing::Test {
protected:
    /// One run of the application: the settings store on the file, the credential store, and
    /// AppSettings on both. Ending a run writes the file and waits for the keychain, as quitting
    /// the application does.
    struct Run {
        explicit Run(const QString &path)
            : settings(path, QSettings::IniFormat)
            , app(settings, credentials) {}
        /// Writes what QSettings still holds in memory to the file.
        void flush() {
            settings.sync();
            credentials.waitForPendingChanges();
        }

        QSettings settings;
        KeychainCredentialStore credentials;
        AppSettings app;
    };

    void SetUp() override {
        ASSERT_TRUE(SecretServiceEnvironment::ready());
        ASSERT_TRUE(settingsFile.isValid());
        KeychainCredentialStore store;
        store.remove();
        ASSERT_TRUE(store.waitForPendingChanges());
    }

    QString settingsPath() const { return settingsFile.path(); }

    std::unique_ptr<Run> start() const { return std::make_unique<Run>(settingsPath()); }

    /// The file as a user or an older version could have left it.
    void writeSettingsFile(const QByteArray &contents) const {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(contents), contents.size());
        // QSettings keeps every file it has read in a cache of the process and reads it again
        // only when its size or modification time changed. Two files of one size written within
        // one tick of the file system's clock would read as the first, so each written file
        // gets a time of its own.
        ASSERT_TRUE(file.flush());
        static qint64 written = 0;
        const auto stamp = QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++written);
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    QByteArray settingsFileBytes() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SettingsFile settingsFile;
};

} // namespace orvane::testing
