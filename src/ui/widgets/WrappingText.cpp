/*
 * Measures and paints a wrapped text with the same line-breaking code, so the height promised to
 * the layout fits the lines drawn. Setting a text stores it, updates the accessible name and the
 * copy action, then asks for a new size and a repaint. No line layout is kept between calls:
 * measuring and painting each build their own from the current text, font and direction.
 */
#include "WrappingText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Past this many average characters a line is harder to read than one more line is to follow.
constexpr int preferredCharacters = 64;
// The narrowest the text lets itself be made: a word or two a line is still readable.
constexpr int fewestCharacters = 12;

/// Breaks the layout's text into lines of at most `width`, one under the other; returns the
/// height of them all.
qreal layOut(QTextLayout &layout, qreal width) {
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the height is read.
        // Three lines of 15 pixels land at 0, 15 and 30, and the result is 45.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QTextOption wrapping(Qt::LayoutDirection direction) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    // Leading means the left edge for left-to-right text and the right edge for right-to-left.
    option.setAlignment(Qt::AlignLeading);
    return option;
}

} // namespace

WrappingText::WrappingText(QWidget *parent)
    : QWidget(parent)
    , copyAction_(new QAction(tr("Copy"), this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The context menu policy builds the menu from the widget's own actions, so adding it here is
    // what makes it appear.
    addAction(copyAction_);
    connect(copyAction_, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(text_); });
    copyAction_->setEnabled(false);
}

void WrappingText::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_);
    copyAction_->setEnabled(!text_.isEmpty());
    updateGeometry();
    update();
}

int WrappingText::heightForWidth(int width) const {
    if (text_.isEmpty())
        return 0;
    QTextLayout layout(text_, font(), this);
    layout.setTextOption(wrapping(layoutDirection()));
    // A zero or negative width is raised to 1, so the lines always get a positive width.
    const qreal height = layOut(layout, std::max(width, 1));
    // Rounded up, since cutting a fraction of a pixel could clip the last line.
    return static_cast<int>(std::ceil(height));
}

QSize WrappingText::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int natural = metrics.horizontalAdvance(text_);
    // With characters averaging 8 pixels the limit is 512: a 200-pixel text keeps its 200, a
    // 1000-pixel one wraps at 512.
    const int width = std::min(natural, metrics.averageCharWidth() * preferredCharacters);
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int width =
        std::min(metrics.horizontalAdvance(text_), metrics.averageCharWidth() * fewestCharacters);
    // One line's height is only the floor; the height for a given width comes from
    // heightForWidth().
    return {width, text_.isEmpty() ? 0 : metrics.height()};
}

void WrappingText::paintEvent(QPaintEvent *) {
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout(text_, font(), this);
    layout.setTextOption(wrapping(layoutDirection()));
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

void WrappingText::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Both events can change the measured size, so the layout has to ask again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
}

} // namespace orvane
