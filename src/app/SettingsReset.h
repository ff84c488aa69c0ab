#pragma once

#include <QString>

#include <optional>

class QSettings;
class QTextStream;

namespace orvane {
class CredentialStore;
}

namespace orvane::app {

/// Asks on `out` whether to delete `what`, and reads one line of answer from `in`: "y" or
/// "yes" in any case agrees; anything else, an empty line or the end of the input keeps
/// everything, so a stray Enter or a closed terminal never clears a profile.
bool confirmReset(QTextStream &in, QTextStream &out, const QString &what);

/// Removes every key of `store` and writes it; removes the password item when `credentials`
/// is given. The error text when the store could not be written.
std::optional<QString> resetProfile(QSettings &store, CredentialStore *credentials);

/// --reset-settings: asks on the terminal, then clears the simulator's settings in
/// `simulatorSettingsFile` when given, else the user's settings and the network password. Needs
/// no display, but makes an application object for the keychain's event loop. The program's
/// status.
int runSettingsReset(int argc, char **argv, const std::optional<QString> &simulatorSettingsFile);

} // namespace orvane::app
