#include "MeterBar.h"

#include "ui/widgets/AccessibleReading.h"
#include "ui/widgets/PanelStyle.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace orvane {

namespace {

constexpr int meterSpacing = 4;

void drawCapsule(QPainter &painter, const QRectF &rect) {
    const double radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

MeterBar::MeterBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , title_(title)
    , animation_(new QVariantAnimation(this)) {
    setAccessibleName(title);
    // A level bar as Qt 6.4 offers one: the share of the scale as its value, the reading as
    // its text.
    AccessibleReading::attach(this, QAccessible::ProgressBar, [this] {
        return SpokenReading{
            .value = std::clamp(value_, 0.0, 1.0) * 100, .maximum = 100, .step = 1, .text = text_};
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(panel::captionFont());
    takeFont();
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    // The bar paints its own background, so a moving bar repaints nothing behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &shown) {
        shown_ = shown.toDouble();
        if (frames_.shouldDraw(shown_ == value_, filledPixels(shown_)))
            repaintBar();
    });
}

void MeterBar::repaintBar() {
    frames_.asked();
    update(trackRect());
    takePendingText();
}

void MeterBar::takePendingText() {
    if (isTextPending_)
        update(textRect());
    isTextPending_ = false;
}

void MeterBar::setValue(double value) {
    if (value == value_)
        return;
    value_ = value;
    animation_->stop();
    const double from = std::clamp(shown_, 0.0, 1.0);
    const double to = std::clamp(value, 0.0, 1.0);
    if (from == to) {
        // An overfilled bar that stays full: nothing moves on screen.
        shown_ = value;
        takePendingText();
        return;
    }
    if (!isVisible()) {
        shown_ = value;
        update(trackRect());
        takePendingText();
        return;
    }
    animation_->setStartValue(shown_);
    animation_->setEndValue(value);
    animation_->start();
}

void MeterBar::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    // A moving bar takes its new text along with its next frame, in one paint.
    if (animation_->state() == QAbstractAnimation::Running)
        isTextPending_ = true;
    else
        update(textRect());
    AccessibleReading::notifyChanged(this);
}

void MeterBar::takeFont() {
    // Kept, not made per paint: a font lookup costs more than drawing the bar.
    titleFont_ = panel::boldCaptionFont(font());
    textFont_ = panel::monospacedDigits(font());
    lineHeight_ = std::max(QFontMetrics(titleFont_).height(), fontMetrics().height());
}

int MeterBar::lineHeight() const {
    return lineHeight_;
}

QSize MeterBar::sizeHint() const {
    return {160, lineHeight() + meterSpacing + trackHeight};
}

QSize MeterBar::minimumSizeHint() const {
    return {80, lineHeight() + meterSpacing + trackHeight};
}

QRect MeterBar::trackRect() const {
    return {0, lineHeight() + meterSpacing, width(), trackHeight};
}

QRect MeterBar::textRect() const {
    // The right half: the title never changes, and a wider text would not fit beside it anyway.
    return {width() / 2, 0, width() - width() / 2, lineHeight()};
}

void MeterBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A disabled panel is drawn faded through a graphics effect, which does not take an
        // opaque child's own background; it does not move meanwhile either.
        setAttribute(Qt::WA_OpaquePaintEvent, isEnabled());
        update();
    }
    if (event->type() == QEvent::FontChange) {
        takeFont();
        updateGeometry();
    }
}

int MeterBar::filledPixels(double shown) const {
    return static_cast<int>(
        std::lround(std::clamp(shown, 0.0, 1.0) * width() * devicePixelRatioF()));
}

void MeterBar::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        painter.fillRect(event->rect(), palette().brush(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect line(0, 0, width(), lineHeight());
    if (event->rect().intersects(line)) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(titleFont_);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title_);
        painter.setFont(textFont_);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, text_);
    }
    const QRectF track = trackRect();
    if (!event->rect().intersects(track.toAlignedRect()))
        return;
    frames_.drew(filledPixels(shown_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel::quaternaryFill(palette()));
    drawCapsule(painter, track);
    const double fill = std::clamp(shown_, 0.0, 1.0) * track.width();
    if (fill <= 0)
        return;
    QLinearGradient gradient(track.topLeft(), track.topRight());
    gradient.setColorAt(0.0, panel::meterGreen());
    gradient.setColorAt(0.5, panel::meterYellow());
    gradient.setColorAt(1.0, panel::meterRed());
    painter.setBrush(gradient);
    // A capsule narrower than it is high would be a lens: below that it grows from a dot.
    QRectF bar(track.topLeft(), QSizeF(std::max(fill, track.height()), track.height()));
    if (fill < track.height()) {
        painter.setOpacity(fill / track.height());
    }
    drawCapsule(painter, bar);
}

} // namespace orvane
