/*
 * Draws a checkable text button whose checked state uses the palette's highlight colours. The
 * constructor sets fixed traits, and painting recolours a style option before the style draws it.
 */
#include "SegmentButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace orvane {

SegmentButton::SegmentButton(const QString &text, QWidget *parent)
    : QToolButton(parent) {
    setText(text);
    setCheckable(true);
    // Tab can focus the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void SegmentButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    // This fills the option, palette included, so it must precede the recolouring.
    initStyleOption(&option);
    if (isChecked()) {
        // The style keeps its own shape and shading; only the colours it shades are the
        // highlight's.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option.palette.setColor(group, QPalette::Button,
                                    option.palette.color(group, QPalette::Highlight));
            option.palette.setColor(group, QPalette::ButtonText,
                                    option.palette.color(group, QPalette::HighlightedText));
        }
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace orvane
