#pragma once

#include <QPixmap>
#include <QToolButton>

namespace orvane {

/// A tool button that keeps its last rendering and paints that again while nothing it shows
/// has changed. Buttons floating over the scope are repainted with every sweep under them, and
/// the style sheet's drawing of a button each time cost as much as the trace itself.
class CachedToolButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// Everything the style reads to draw the button.
    struct Look {
        int state = 0;
        int features = 0;
        int buttonStyle = 0;
        qint64 icon = 0;
        QSize iconSize;
        QString text;
        QSize size;
        qreal dpr = 0;
        qint64 palette = 0;
        QString font;

        bool operator==(const Look &) const = default;
    };

    QPixmap rendering_;
    Look look_;
};

} // namespace orvane
