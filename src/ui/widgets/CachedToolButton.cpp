/*
 * Paints a tool button through a pixmap kept between paints. Each paint gathers the drawing's
 * inputs into a Look, and the style draws anew when that differs from the stored one. An input
 * left out of Look would leave a stale picture.
 */
#include "CachedToolButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace orvane {

void CachedToolButton::paintEvent(QPaintEvent *) {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const qreal dpr = devicePixelRatioF();
    const Look look{static_cast<int>(option.state),
                    static_cast<int>(option.features),
                    static_cast<int>(option.toolButtonStyle),
                    option.icon.cacheKey(),
                    option.iconSize,
                    option.text,
                    size(),
                    dpr,
                    palette().cacheKey(),
                    font().key()};
    if (rendering_.isNull() || !(look == look_)) {
        // Allocated in device pixels: a 24 by 24 button at ratio 1.5 gets 36 by 36.
        rendering_ = QPixmap(size() * dpr);
        rendering_.setDevicePixelRatio(dpr);
        rendering_.fill(Qt::transparent);
        QPainter painter(&rendering_);
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
        look_ = look;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, rendering_);
}

} // namespace orvane
