/*
 * Draws small symbols as vector shapes on a 16 by 16 grid scaled to the requested rectangle. The
 * paint method centres and scales the painter, sets a default pen and no brush, then picks the
 * shape, handing the longer ones to helper functions that take their coordinates in the same grid.
 * The pixmap method runs that same path on a transparent pixmap, which the symbols with cut-out
 * parts rely on.
 */
#include "DrawnSymbolIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace orvane {

namespace {

void drawSpeakerBody(QPainter &painter, const QColor &ink) {
    // The fill must not outlast the body, as the caller goes on to draw with its own brush
    // setting.
    painter.save();
    painter.setBrush(ink);
    painter.drawPolygon(
        QPolygonF({{1.8, 6}, {4.6, 6}, {8.4, 2.6}, {8.4, 13.4}, {4.6, 10}, {1.8, 10}}));
    painter.restore();
}

void drawBolt(QPainter &painter, const QColor &ink) {
    painter.save();
    painter.setBrush(ink);
    QPen pen = painter.pen();
    // Thinner than the default 1.6, since the outline adds half its width around the filled shape
    // and would make the bolt heavier.
    pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.drawPolygon(
        QPolygonF({{9.8, 1}, {3.4, 9.2}, {7.6, 9.2}, {6.2, 15}, {12.6, 6.8}, {8.4, 6.8}}));
    painter.restore();
}

/// A stroke from the top left to the bottom right, with a cleared margin so it stays apart from
/// the shape it crosses out.
void drawSlash(QPainter &painter) {
    painter.save();
    QPen pen = painter.pen();
    const auto ink = pen.color();
    // The cleared stroke is 4.2 wide and the visible one 1.6, which leaves a gap of (4.2 - 1.6) /
    // 2 = 1.3 units on either side.
    pen.setWidthF(4.2);
    painter.setPen(pen);
    // Clear removes colour and alpha whatever the pen's colour, so the shape has to be drawn
    // before the slash is.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawLine(QPointF(2, 2), QPointF(14, 14));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    pen.setWidthF(1.6);
    pen.setColor(ink);
    painter.setPen(pen);
    painter.drawLine(QPointF(2, 2), QPointF(14, 14));
    painter.restore();
}

void drawBookmark(QPainter &painter) {
    painter.drawPolygon(QPolygonF({{4, 1.8}, {12, 1.8}, {12, 14.4}, {8, 10.8}, {4, 14.4}}));
}

void drawTrash(QPainter &painter) {
    painter.drawLine(QPointF(2.2, 4), QPointF(13.8, 4));
    painter.drawPolyline(QPolygonF({{6, 4}, {6, 1.8}, {10, 1.8}, {10, 4}}));
    painter.drawPolygon(QPolygonF({{3.8, 4}, {4.8, 14.4}, {11.2, 14.4}, {12.2, 4}}));
    painter.drawLine(QPointF(6.8, 6.8), QPointF(7, 11.8));
    painter.drawLine(QPointF(9.2, 6.8), QPointF(9, 11.8));
}

/// A mast with waves going out to both sides.
void drawAntenna(QPainter &painter, const QColor &ink) {
    painter.drawLine(QPointF(8, 7), QPointF(8, 15));
    painter.save();
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(8, 6), 1.4, 1.4);
    painter.restore();
    for (const double radius : {3.2, 6.2}) {
        const QRectF box(8 - radius, 6 - radius, 2 * radius, 2 * radius);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // one spans -45 to 45 degrees on the right, the next 135 to 225 on the left.
        painter.drawArc(box, -45 * 16, 90 * 16);
        painter.drawArc(box, 135 * 16, 90 * 16);
    }
}

/// A knob with its pointer and the ticks of its scale.
void drawDial(QPainter &painter) {
    painter.drawEllipse(QPointF(8, 8), 4.6, 4.6);
    painter.drawLine(QPointF(8, 8), QPointF(10.4, 5.6));
    for (int tick = 0; tick < 5; ++tick) {
        // With y growing downwards, the ticks run from 135 degrees at the lower left over the top,
        // which is tick 2 at 270, to 405 at the lower right, in steps of 67.5.
        const double angle = std::numbers::pi * (0.75 + tick * 0.375);
        const QPointF direction(std::cos(angle), std::sin(angle));
        // A point takes the pen's width and round cap, so each tick is a dot 1.6 units across.
        painter.drawPoint(QPointF(8, 8) + direction * 7.0);
    }
}

/// A trace in a screen.
void drawWaveform(QPainter &painter, QPen pen) {
    // The pen is a copy, so the caller's object keeps its width.
    pen.setWidthF(1.3);
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(1, 2.5, 14, 11), 2, 2);
    painter.drawPolyline(
        QPolygonF({{2.8, 9}, {5.4, 9}, {6.6, 5.2}, {8.4, 11.6}, {9.8, 7.4}, {10.8, 9}, {13.2, 9}}));
}

/// A spanner crossed with a screwdriver.
void drawWrench(QPainter &painter, QPen pen) {
    pen.setWidthF(2.2);
    painter.setPen(pen);
    painter.drawLine(QPointF(3.2, 12.8), QPointF(9, 7));
    painter.drawLine(QPointF(3.2, 3.2), QPointF(12.6, 12.6));
    pen.setWidthF(1.6);
    painter.setPen(pen);
    // The arc runs from -120 to 120 degrees, leaving the jaw open by 120 degrees on the left.
    painter.drawArc(QRectF(8.2, 1.6, 6.2, 6.2), -120 * 16, 240 * 16);
}

} // namespace

DrawnSymbolIconEngine::DrawnSymbolIconEngine(DrawnSymbol symbol, QColor ink)
    : symbol_(symbol)
    , ink_(ink) {}

void DrawnSymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                                  QIcon::State) {
    auto ink = ink_;
    // Disabled icons fade the way the style fades disabled text, so a disabled button reads as
    // disabled even without the theme's own disabled pixmaps.
    if (mode == QIcon::Disabled)
        ink.setAlphaF(ink.alphaF() * 0.35F);

    // Drawn on a 16-unit grid, the size freedesktop symbolic icons are designed on.
    const qreal side = std::min(rect.width(), rect.height());
    // Paired with the restore after the switch, so a case may leave its pen, brush or composition
    // mode changed, but must not return early.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The offset is in target units and so comes before the scaling. A 24 by 16 rectangle has side
    // 16 and shifts the grid 4 to the right.
    painter->translate(rect.x() + (rect.width() - side) / 2.0,
                       rect.y() + (rect.height() - side) / 2.0);
    // Pen widths scale along with the shapes: 1.6 units become 3.2 pixels at size 32.
    painter->scale(side / 16.0, side / 16.0);
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);

    switch (symbol_) {
    case DrawnSymbol::magnifierMinus:
    case DrawnSymbol::magnifierPlus:
        painter->drawEllipse(QPointF(6.5, 6.5), 4.7, 4.7);
        pen.setWidthF(2.2);
        painter->setPen(pen);
        // The handle begins 5.2 units from the lens centre, inside the ring's outer edge at 4.7 +
        // 0.8 = 5.5, so the two join without a gap.
        painter->drawLine(QPointF(10.2, 10.2), QPointF(14.2, 14.2));
        pen.setWidthF(1.5);
        painter->setPen(pen);
        painter->drawLine(QPointF(4.3, 6.5), QPointF(8.7, 6.5));
        if (symbol_ == DrawnSymbol::magnifierPlus)
            painter->drawLine(QPointF(6.5, 4.3), QPointF(6.5, 8.7));
        break;
    case DrawnSymbol::chevronUp:
        painter->drawPolyline(QPolygonF({{3.5, 10.5}, {8, 6}, {12.5, 10.5}}));
        break;
    case DrawnSymbol::chevronDown:
        painter->drawPolyline(QPolygonF({{3.5, 5.5}, {8, 10}, {12.5, 5.5}}));
        break;
    case DrawnSymbol::warning: {
        QPainterPath triangle;
        triangle.moveTo(8, 1.8);
        triangle.lineTo(14.8, 14);
        triangle.lineTo(1.2, 14);
        triangle.closeSubpath();
        painter->setBrush(ink);
        painter->drawPath(triangle);
        // The mark is cut out of the filled triangle so it shows the background through.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        pen.setWidthF(1.8);
        painter->setPen(pen);
        painter->drawLine(QPointF(8, 6), QPointF(8, 9.5));
        painter->drawPoint(QPointF(8, 12));
        break;
    }
    case DrawnSymbol::cross:
        painter->drawEllipse(QPointF(8, 8), 6.5, 6.5);
        painter->drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter->drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case DrawnSymbol::speaker:
        drawSpeakerBody(*painter, ink);
        // Both waves span -50 to 50 degrees, open towards the speaker.
        painter->drawArc(QRectF(6.8, 5, 6, 6), -50 * 16, 100 * 16);
        painter->drawArc(QRectF(5.2, 2.4, 10.4, 11.2), -50 * 16, 100 * 16);
        break;
    case DrawnSymbol::speakerSlash:
        drawSpeakerBody(*painter, ink);
        // Muting is shown by a small cross where the waves would be, not by the shared slash.
        painter->drawLine(QPointF(10.6, 5.8), QPointF(14.6, 10.2));
        painter->drawLine(QPointF(14.6, 5.8), QPointF(10.6, 10.2));
        break;
    case DrawnSymbol::bolt:
        drawBolt(*painter, ink);
        break;
    case DrawnSymbol::boltSlash:
        drawBolt(*painter, ink);
        drawSlash(*painter);
        break;
    case DrawnSymbol::gear: {
        pen.setWidthF(2.4);
        // Flat caps end the teeth exactly at radius 4.8 and 7.2; round ones would add 1.2 units at
        // each end.
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        for (int tooth = 0; tooth < 8; ++tooth) {
            const double angle = tooth * std::numbers::pi / 4;
            const QPointF direction(std::cos(angle), std::sin(angle));
            painter->drawLine(QPointF(8, 8) + direction * 4.8, QPointF(8, 8) + direction * 7.2);
        }
        pen.setWidthF(1.6);
        painter->setPen(pen);
        // The rim covers radius 3.8 to 5.4, which overlaps the teeth's inner ends at 4.8 and ties
        // them to the ring.
        painter->drawEllipse(QPointF(8, 8), 4.6, 4.6);
        painter->drawEllipse(QPointF(8, 8), 1.6, 1.6);
        break;
    }
    case DrawnSymbol::microphoneSlash:
        painter->setBrush(ink);
        painter->drawRoundedRect(QRectF(5.8, 1.2, 4.4, 8.4), 2.2, 2.2);
        painter->setBrush(Qt::NoBrush);
        // Half a turn anticlockwise from nine o'clock passes through the bottom, giving a cradle
        // whose lowest point, y = 12.2, is where the stem starts.
        painter->drawArc(QRectF(3.2, 3.6, 9.6, 8.6), 180 * 16, 180 * 16);
        painter->drawLine(QPointF(8, 12.2), QPointF(8, 14.6));
        painter->drawLine(QPointF(5.4, 14.6), QPointF(10.6, 14.6));
        // Comes last because it erases a band through all that is already drawn.
        drawSlash(*painter);
        break;
    case DrawnSymbol::keyboard:
        pen.setWidthF(1.3);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(1, 3.5, 14, 9), 1.6, 1.6);
        // Two rows of keys above a space bar.
        painter->setPen(Qt::NoPen);
        // The keys are filled without an outline, as a stroke would close the 1-unit gaps between
        // them. Columns start at 3.1 and step by 2.2 to 11.9.
        painter->setBrush(ink);
        for (int row = 0; row < 2; ++row)
            for (int key = 0; key < 5; ++key)
                painter->drawRect(QRectF(3.1 + key * 2.2, 5.4 + row * 2.1, 1.2, 1.2));
        painter->drawRect(QRectF(5.3, 9.7, 5.4, 1.2));
        break;
    case DrawnSymbol::bookmark:
        drawBookmark(*painter);
        break;
    case DrawnSymbol::trash:
        drawTrash(*painter);
        break;
    case DrawnSymbol::antenna:
        drawAntenna(*painter, ink);
        break;
    case DrawnSymbol::dial:
        drawDial(*painter);
        break;
    case DrawnSymbol::waveform:
        drawWaveform(*painter, pen);
        break;
    case DrawnSymbol::wrench:
        drawWrench(*painter, pen);
        break;
    case DrawnSymbol::clockwiseArrow:
        // A circle open at the top right, its head at the top pointing on round the clock.
        painter->drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, -300 * 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        // The arc ends at 30 - 300 = -270 degrees, the top point (8, 2.5). The head sits across it
        // with its tip to the right, reaching into the 60-degree opening.
        painter->drawPolygon(QPolygonF({{11.2, 2.5}, {7.4, 0.2}, {7.4, 4.8}}));
        break;
    case DrawnSymbol::generic:
        painter->drawRoundedRect(QRectF(2, 2, 12, 12), 3, 3);
        painter->setBrush(ink);
        painter->drawEllipse(QPointF(8, 8), 1.6, 1.6);
        break;
    }
    painter->restore();
}

QPixmap DrawnSymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    QPixmap result(size);
    // A new pixmap's contents are undefined, and this fill also gives it the alpha channel that
    // clearing needs.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return result;
}

QIconEngine *DrawnSymbolIconEngine::clone() const {
    // The copy is a separate object carrying the same symbol and ink, and the caller owns it.
    return new DrawnSymbolIconEngine(symbol_, ink_);
}

QString DrawnSymbolIconEngine::key() const {
    // One key serves all symbols: it names the kind of engine, not the picture.
    return QStringLiteral("DrawnSymbolIconEngine");
}

} // namespace orvane
