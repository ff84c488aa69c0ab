#include "SettingsReset.h"

#include "settings/CredentialStore.h"

#include <QSettings>
#include <QTextStream>

namespace orvane::app {

bool confirmReset(QTextStream &in, QTextStream &out, const QString &what) {
    out << QStringLiteral("This deletes %1. Reset? [y/N] ").arg(what);
    out.flush();
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QStringLiteral("y") || answer == QStringLiteral("yes");
}

std::optional<QString> resetProfile(QSettings &store, CredentialStore *credentials) {
    store.clear();
    store.sync();
    if (credentials)
        credentials->remove();
    if (store.status() != QSettings::NoError)
        return QStringLiteral("%1 could not be written").arg(store.fileName());
    return std::nullopt;
}

} // namespace orvane::app
