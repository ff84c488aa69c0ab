/*
 * Takes the directory of the per-user INI file, so ~/.config/Orvane/Orvane.ini leads to
 * ~/.config/Orvane/simulator.conf.
 */
#include "UserProfile.h"

#include <QFileInfo>

namespace orvane::app {

QString UserProfile::simulatorSettingsFile() {
    const QSettings users(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"),
                          QStringLiteral("Orvane"));
    return QFileInfo(users.fileName()).absolutePath() + QStringLiteral("/simulator.conf");
}

} // namespace orvane::app
