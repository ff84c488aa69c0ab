#include "SerialPortNames.h"

#include <QRegularExpression>
#include <QStringList>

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
    if (readable.isEmpty())
        return path;
    return readable + QStringLiteral(" — ") + path;
}

} // namespace orvane
