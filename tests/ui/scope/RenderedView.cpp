/*
 * Draws a widget into an off-screen image and classifies the pixels it left there. A test renders
 * a view with renderView, then hands one device row of the result to columnsWhere together with a
 * colour predicate such as isOrangeish. The predicates test ranges instead of exact values, so
 * blended line edges can still match.
 */
#include "RenderedView.h"

#include <QEvent>
#include <QPainter>

#include <cstdlib>

namespace orvane::test {

QImage renderView(QWidget &view, QSize size, double dpr) {
    view.resize(size);
    // At a ratio of 2, 1000 x 20 points become 2000 x 40 pixels.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Magenta shows through wherever the view fails to paint its own ground.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return image;
}

std::vector<int> columnsWhere(const QImage &image, int row,
                              const std::function<bool(QColor)> &test) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (test(image.pixelColor(x, row)))
            columns.push_back(x);
    return columns;
}

bool PaintCounter::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Paint)
        ++paints;
    // Returning false passes the event on, so counting never stops the widget from painting.
    return false;
}

bool isBlack(QColor c) {
    return c.red() < 8 && c.green() < 8 && c.blue() < 8;
}

bool isFaintGrey(QColor c) {
    return c.red() > 15 && c.red() < 80 && std::abs(c.red() - c.green()) < 4 &&
           std::abs(c.red() - c.blue()) < 4;
}

bool isRed(QColor c) {
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Loose enough for a line that antialiasing spreads over two rows.
bool isYellowish(QColor c) {
    return c.red() > 50 && std::abs(c.red() - c.green()) < 30 && c.blue() < c.red() / 2;
}

bool isOrangeish(QColor c) {
    return c.red() > 150 && c.green() > 80 && c.green() < 170 && c.blue() < 50;
}

} // namespace orvane::test
