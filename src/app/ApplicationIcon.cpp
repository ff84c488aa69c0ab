#include "ApplicationIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace orvane::app {

QIcon applicationIcon() {
    // Drawn here rather than left to an icon-engine plug-in, which a desktop may not have.
    QSvgRenderer renderer(QStringLiteral(":/orvane/icons/org.orvane.Orvane.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace orvane::app
