#include "PanelStyle.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

namespace orvane::panel {

namespace {

// Caption and callout against body text, as desktop type scales set them (10 and 12 against
// 13), but never below what stays legible on a standard-density screen.
constexpr double bodyPoints = 13.0;
constexpr double captionScale = 10.0 / bodyPoints;
constexpr double calloutScale = 12.0 / bodyPoints;
constexpr double smallestPointSize = 7.0;
// How much of the text colour a secondary text keeps against the window's.
constexpr float secondaryTextWeight = 0.72F;

double bodySize() {
    const double body = QApplication::font().pointSizeF();
    return body > 0 ? body : 10.0;
}

} // namespace

QFont scaledFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(bodySize() * points / bodyPoints);
    font.setWeight(weight);
    return font;
}

QFont captionFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(std::max(smallestPointSize, bodySize() * captionScale));
    return font;
}

QFont calloutFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(std::max(smallestPointSize, bodySize() * calloutScale));
    return font;
}

QFont boldCaptionFont(QFont caption) {
    caption.setWeight(QFont::Bold);
    return caption;
}

QFont monospacedDigits(const QFont &font) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pixelSize() > 0)
        fixed.setPixelSize(font.pixelSize());
    else
        fixed.setPointSizeF(font.pointSizeF());
    return fixed;
}

QFont headlineFont() {
    QFont font = QApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor secondaryText(const QPalette &palette) {
    // The text colour softened towards the window's, but only so far: the placeholder grey of
    // many desktops is too faint to read at a caption's size (under 3:1 against a light
    // window), while this keeps at least 4.5:1 on light and dark windows alike.
    const QColor text = palette.color(QPalette::WindowText).toRgb();
    const QColor window = palette.color(QPalette::Window).toRgb();
    auto mix = [](float a, float b) {
        return a * secondaryTextWeight + b * (1.0F - secondaryTextWeight);
    };
    return QColor::fromRgbF(mix(text.redF(), window.redF()), mix(text.greenF(), window.greenF()),
                            mix(text.blueF(), window.blueF()));
}

QColor quaternaryFill(const QPalette &palette) {
    // The text colour, faint: dark on a light window and light on a dark one.
    auto colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.13F);
    return colour;
}

QColor meterGreen() {
    return {0x34, 0xC7, 0x59};
}
QColor meterYellow() {
    return {0xFF, 0xCC, 0x00};
}
QColor meterRed() {
    return {0xFF, 0x3B, 0x30};
}
QColor receiveGreen() {
    return {0x28, 0xA7, 0x45};
}
QColor transmitRed() {
    return {0xE0, 0x30, 0x28};
}
QColor destructiveRed() {
    return transmitRed();
}
QColor successGreen() {
    return receiveGreen();
}
QColor failureRed() {
    return {0xDC, 0x35, 0x45};
}
QColor splitOrange() {
    return {0xFF, 0x95, 0x00};
}

} // namespace orvane::panel
