#pragma once

#include "settings/AppSettings.h"
#include "settings/KeychainCredentialStore.h"

#include <QSettings>
#include <QString>

namespace orvane::app {

/// The user's own settings: the standard per-user store, the password in the keychain. Needs
/// the program's names set first, and an event loop for the keychain.
struct UserProfile {
    QSettings store{QStringLiteral("Orvane"), QStringLiteral("Orvane")};
    KeychainCredentialStore keychain;
    AppSettings settings{store, keychain};

    /// Where the simulator's profile keeps its settings: beside the user's own, as
    /// simulator.conf, so that trying the program leaves the user's file alone.
    static QString simulatorSettingsFile();
};

} // namespace orvane::app
