#include "SessionMarkers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace orvane {

SessionMarkers::SessionMarkers(QString directory)
    : directory_(std::move(directory)) {}

QString SessionMarkers::defaultDirectory() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the XDG base directories have it.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/orvane");
}

QString SessionMarkers::path(const QString &host, std::uint16_t port) const {
    // Host names and IPv6 literals carry characters no file name should: '/' and ':' among them.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(host.toLower(), "-."));
    return directory_ + QStringLiteral("/session-") + name + QLatin1Char('-') +
           QString::number(port);
}

void SessionMarkers::set(const QString &host, std::uint16_t port) const {
    if (!QDir().mkpath(directory_))
        return;
    // Its existence is what counts; the text is for a person who finds the file.
    QSaveFile file(path(host, port));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("%1 %2\n").arg(host).arg(port).toUtf8());
    file.commit();
}

void SessionMarkers::clear(const QString &host, std::uint16_t port) const {
    QFile::remove(path(host, port));
}

bool SessionMarkers::isSet(const QString &host, std::uint16_t port) const {
    return QFile::exists(path(host, port));
}

} // namespace orvane
