#include "ScopeStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPaintDevice>
#include <QPaintEngine>

namespace orvane::scope {

namespace {

// Caption sizes relative to body text, as desktop type scales set them (10 against 13).
constexpr double captionScale = 10.0 / 13.0;
// Below this a caption is no longer legible on a standard-density screen.
constexpr double smallestPointSize = 6.0;

double scaledSize(double scale) {
    const double body = QApplication::font().pointSizeF();
    return std::max(smallestPointSize, (body > 0 ? body : 10.0) * scale);
}

} // namespace

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QFont captionFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(scaledSize(captionScale));
    return font;
}

QFont monospacedCaptionFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(scaledSize(captionScale));
    return font;
}

double devicePixelRatio(const QPainter &painter) {
    // When a widget is rendered into an image, device() names the widget while the engine
    // paints on the image; the engine's device is the one whose pixels we snap to.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device =
        engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

} // namespace orvane::scope
