/*
 * Clears a profile from the terminal once the user has agreed. The file chosen decides whether the
 * simulator's settings or the user's own are cleared, and only the latter involve the keychain.
 * Both paths share the question and the clearing, and differ in what they pass to them.
 */
#include "SettingsReset.h"

#include "app/ProgramStart.h"
#include "app/UserProfile.h"
#include "settings/CredentialStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTextStream>

namespace orvane::app {

bool confirmReset(QTextStream &in, QTextStream &out, const QString &what) {
    out << QStringLiteral("This deletes %1. Reset? [y/N] ").arg(what);
    // The prompt has no newline and the stream is buffered, so without this the program would wait
    // for an answer to a question not yet shown.
    out.flush();
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QStringLiteral("y") || answer == QStringLiteral("yes");
}

std::optional<QString> resetProfile(QSettings &store, CredentialStore *credentials) {
    store.clear();
    // Writes the change out now, so that status() below tells whether the file could be written.
    store.sync();
    // The password is removed even when the settings could not be written.
    if (credentials)
        credentials->remove();
    if (store.status() != QSettings::NoError)
        return QStringLiteral("%1 could not be written").arg(store.fileName());
    return std::nullopt;
}

int runSettingsReset(int argc, char **argv, const std::optional<QString> &simulatorSettingsFile) {
    QCoreApplication application(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    std::optional<QString> error;
    if (simulatorSettingsFile) {
        QSettings store(*simulatorSettingsFile, QSettings::IniFormat);
        if (!confirmReset(
                in, out,
                QStringLiteral("the simulator's settings (%1)").arg(shown(store.fileName())))) {
            out << "Nothing was changed.\n";
            // Declining is a normal outcome, not a failure, hence status 0.
            return 0;
        }
        error = resetProfile(store, nullptr);
    } else {
        UserProfile profile;
        if (!confirmReset(
                in, out,
                QStringLiteral("every Orvane setting (%1) and the network password in the keychain")
                    .arg(shown(profile.store.fileName())))) {
            out << "Nothing was changed.\n";
            return 0;
        }
        error = resetProfile(profile.store, &profile.keychain);
    }
    if (error) {
        say(stderr, QStringLiteral("orvane: %1\n").arg(*error));
        return 1;
    }
    out << "Settings reset.\n";
    return 0;
}

} // namespace orvane::app
