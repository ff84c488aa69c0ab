#pragma once

#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace orvane::testing {

/// A settings file of its own in a temporary directory that goes with the object, so that no
/// test reads what another wrote, nor the user's own settings.
class SettingsFile {
public:
    bool isValid() const { return directory_.isValid(); }
    QString path() const { return directory_.filePath(QStringLiteral("Orvane.conf")); }
    /// The directory, for a test that looks at everything written there.
    QString directory() const { return directory_.path(); }

private:
    QTemporaryDir directory_;
};

namespace detail {
// Made before the AppSettings that is built on it, and destroyed after it.
struct TemporarySettingsStorage {
    SettingsFile file;
    QSettings fileStore{file.path(), QSettings::IniFormat};
    MemoryCredentialStore memoryCredentials;
};
} // namespace detail

/// Application settings for tests whose subject is not where settings are kept: a file of its
/// own and the password in memory. Used wherever an AppSettings is.
class TemporarySettings : private detail::TemporarySettingsStorage, public AppSettings {
public:
    TemporarySettings()
        : AppSettings(fileStore, memoryCredentials) {}

    /// The file these settings are kept in, for a test that reads it back with settings of its
    /// own.
    const SettingsFile &settingsFile() const { return file; }
};

} // namespace orvane::testing
