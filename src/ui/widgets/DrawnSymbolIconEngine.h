#pragma once

#include <QColor>
#include <QIconEngine>

namespace orvane {

/// The shapes drawn when the icon theme has no icon for a symbol.
enum class DrawnSymbol {
    magnifierMinus,
    magnifierPlus,
    chevronUp,
    chevronDown,
    warning,
    cross,
    speaker,
    speakerSlash,
    bolt,
    boltSlash,
    gear,
    microphoneSlash,
    keyboard,
    bookmark,
    trash,
    antenna,
    dial,
    waveform,
    wrench,
    clockwiseArrow,
    generic,
};

/// A simple icon drawn with QPainter at whatever size it is asked for (QIcon asks in device
/// pixels), so that a desktop without our icons still shows something recognisable, and sharp
/// on a HiDPI screen.
/// `ink` is fixed at construction: the icon is drawn into pixmaps that know no palette, so the
/// caller picks a colour that reads on its background.
class DrawnSymbolIconEngine final : public QIconEngine {
public:
    DrawnSymbolIconEngine(DrawnSymbol symbol, QColor ink);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override { return false; }

private:
    DrawnSymbol symbol_;
    QColor ink_;
};

} // namespace orvane
