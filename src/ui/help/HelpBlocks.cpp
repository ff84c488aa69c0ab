#include "HelpBlocks.h"

#include "HelpWindow.h"

#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace orvane::help {

namespace {

constexpr int sectionSpacing = 12;
constexpr int stepSpacing = 12;
constexpr int titleDetailSpacing = 2;
constexpr int calloutPadding = 12;
constexpr int iconGap = 8;

QVBoxLayout *bareColumn(QWidget *widget, int spacing) {
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *iconLabel(const QString &symbol, int side, const QColor &ink, const QString &name,
                  QWidget *parent) {
    auto *icon = new QLabel(parent);
    icon->setAccessibleName(name);
    icon->setPixmap(
        SymbolIcons::icon(symbol, ink).pixmap(QSize(side, side), parent->devicePixelRatioF()));
    icon->setFixedSize(side, side);
    return icon;
}

/// A title over its detail, 2 px apart: what a step and a tip share.
QWidget *titleAndDetail(const QString &title, const QString &detail, QWidget *parent) {
    auto *block = new QWidget(parent);
    auto *layout = bareColumn(block, titleDetailSpacing);
    auto *titleLabel = wrappingLabel(title, block);
    titleLabel->setFont(panel::headlineFont());
    giveAccessibleRole(*titleLabel, QAccessible::Heading);
    layout->addWidget(titleLabel);
    layout->addWidget(wrappingLabel(detail, block, true));
    return block;
}

} // namespace

QFont largeTitleFont() {
    return panel::scaledFont(26, QFont::Bold);
}
QFont title2Font() {
    return panel::scaledFont(17, QFont::Bold);
}
QFont title3Font() {
    return panel::scaledFont(15, QFont::Normal);
}

QLabel *wrappingLabel(const QString &text, QWidget *parent, bool secondary) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget *iconTitle(const QString &symbol, const QString &title, const QFont &font,
                   QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(iconGap);
    const int side = QFontMetrics(font).capHeight() * 3 / 2;
    layout->addWidget(iconLabel(symbol, side, parent->palette().color(QPalette::Highlight),
                                HelpWindow::tr("%1 symbol").arg(title), row));
    auto *label = wrappingLabel(title, row);
    label->setFont(font);
    // Headings, so that a screen reader moves from one to the next.
    giveAccessibleRole(*label, QAccessible::Heading);
    layout->addWidget(label, 1);
    return row;
}

QWidget *section(const QString &title, const QString &symbol, QWidget *content, QWidget *parent) {
    auto *block = new QWidget(parent);
    block->setObjectName(title);
    auto *layout = bareColumn(block, sectionSpacing);
    layout->addWidget(iconTitle(symbol, title, title2Font(), block));
    content->setParent(block);
    layout->addWidget(content);
    return block;
}

QWidget *column(std::initializer_list<QWidget *> blocks, int spacing, QWidget *parent) {
    auto *block = new QWidget(parent);
    auto *layout = bareColumn(block, spacing);
    for (auto *item : blocks) {
        item->setParent(block);
        layout->addWidget(item);
    }
    return block;
}

QWidget *step(int number, const QString &title, const QString &detail, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(stepSpacing);
    layout->addWidget(new StepNumber(number, row), 0, Qt::AlignTop);
    layout->addWidget(titleAndDetail(title, detail, row), 1, Qt::AlignTop);
    return row;
}

QWidget *paragraph(const QString &text, QWidget *parent) {
    return wrappingLabel(text, parent);
}

QWidget *tip(const QString &title, const QString &detail, QWidget *parent) {
    return titleAndDetail(title, detail, parent);
}

// ---- Callout -------------------------------------------------------------------------------

Callout::Callout(const QString &text, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(calloutPadding, calloutPadding, calloutPadding, calloutPadding);
    layout->setSpacing(iconGap);
    const int side = QFontMetrics(font()).height();
    layout->addWidget(iconLabel(QStringLiteral("exclamationmark.triangle.fill"), side,
                                panel::splitOrange(), HelpWindow::tr("Caution"), this),
                      0, Qt::AlignTop);
    layout->addWidget(wrappingLabel(text, this), 1);
}

QColor Callout::fill() {
    QColor orange = panel::splitOrange();
    orange.setAlphaF(static_cast<float>(fillOpacity));
    return orange;
}

void Callout::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

// ---- Step number ---------------------------------------------------------------------------

StepNumber::StepNumber(int number, QWidget *parent)
    : QWidget(parent)
    , text_(QLocale().toString(number)) {
    setFixedSize(diameter, diameter);
    setFont(panel::headlineFont());
    setAccessibleName(text_);
}

void StepNumber::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace orvane::help
