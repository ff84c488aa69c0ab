#include "SerialPortNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sys/stat.h>

namespace orvane {

namespace {

constexpr QStringView byIdFolder = u"/dev/serial/by-id/";

} // namespace

QString SerialPortNames::readableName(const QString &path) {
    if (!path.startsWith(byIdFolder))
        return {};
    const QString name = path.mid(byIdFolder.size());

    // udev names these links <bus>-<vendor>_<product>_<serial>-if<interface>[-port<n>], with
    // spaces in the USB strings turned into underscores.
    static const QRegularExpression shape(
        QStringLiteral(R"(^[a-z]+-(.+?)(?:-if([0-9A-Fa-f]{2}))?(?:-port\d+)?$)"));
    const auto match = shape.match(name);
    if (!match.hasMatch())
        return {};

    QStringList words = match.captured(1).split(u'_', Qt::SkipEmptyParts);
    static const QRegularExpression icomModel(QStringLiteral(R"(^IC-[0-9A-Z]+$)"));
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        // The radio puts its model and serial number last; what comes before is the USB
        // bridge chip's vendor and product.
        if (icomModel.match(words[i]).hasMatch()) {
            words = words.mid(i);
            break;
        }
    }
    QString readable = words.join(u' ');
    if (readable.isEmpty())
        return {};

    bool isNumber = false;
    const int interface = match.captured(2).toInt(&isNumber, 16);
    if (isNumber && interface != 0)
        readable += QStringLiteral(" (interface %1)").arg(interface);
    return readable;
}

QString SerialPortNames::displayText(const QString &path) {
    const QString readable = readableName(path);
    QString shown = readable.isEmpty() ? path : readable + QStringLiteral(" — ") + path;
    if (const QFileInfo file(path); !path.isEmpty() && file.isSymLink()) {
        if (const QString device = file.canonicalFilePath(); !device.isEmpty() && device != path)
            shown += QStringLiteral(" → ") + device;
    }
    return shown;
}

QString SerialPortNames::pathProblem(const QString &path) {
    const auto say = [&](const char *text) {
        return QCoreApplication::translate("SerialPortPicker", text).arg(path);
    };
    if (!path.startsWith(u'/'))
        return say("\"%1\" is not a whole path: it must begin with /.");
    struct stat status {};
    // stat follows links, so a link is judged by the device it leads to.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return say("There is nothing at %1.");
    if (!S_ISCHR(status.st_mode))
        return say("%1 is not a serial port: it is no device.");
    return {};
}

} // namespace orvane
