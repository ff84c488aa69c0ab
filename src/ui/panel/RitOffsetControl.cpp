/*
 * Draws the offset as a small framed field and turns wheel, drag, keys and a screen reader's input
 * into offset requests to the controller. Nothing is stored as the current value: text, painting
 * and the spoken reading all take it from the radio state, and follow refreshes them when that
 * field changes. Input therefore shows only once the state has changed. Before a request is made,
 * the input paths check the connection and that an offset is known, either now or from the start
 * of a drag.
 */
#include "RitOffsetControl.h"

#include "session/RadioController.h"
#include "ui/widgets/AccessibleReading.h"
#include "ui/widgets/PanelStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace orvane {

namespace {

constexpr int offsetHorizontalPadding = 8;
constexpr int offsetVerticalPadding = 3;
constexpr double offsetCornerRadius = 4.0;

} // namespace

RitOffsetControl::RitOffsetControl(RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio) {
    setObjectName(QStringLiteral("ritOffset"));
    // Digits of equal width keep the right-aligned text from shifting as the offset changes.
    setFont(panel::monospacedDigits(font()));
    // Tab and a click give the focus; turning the wheel over the field does not.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeVerCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("RIT offset"));
    setToolTip(tr("RIT and \u2206TX offset: wheel or drag up and down, Delete clears"));
    AccessibleReading::attach(
        this, QAccessible::SpinBox,
        [this] {
            // An unknown offset has to be given as some number, so the value is 0, while the text
            // still carries the dash.
            return SpokenReading{
                .value = static_cast<double>(radio_.state().ritOffset.value_or(0)),
                .minimum = static_cast<double>(-RadioController::ritOffsetLimit),
                .maximum = static_cast<double>(RadioController::ritOffsetLimit),
                .step = static_cast<double>(fineStep),
                .text = text().replace(QStringLiteral("kHz"), tr("kilohertz")),
            };
        },
        [this](double hertz) {
            // The reader hands over a double, which is rounded to whole hertz: 299.6 asks for 300.
            if (isInteractive())
                radio_.setRitOffset(static_cast<std::int64_t>(std::lround(hertz)));
        });
}

QString RitOffsetControl::text() const {
    const auto offset = radio_.state().ritOffset;
    return offset ? QString::fromStdString(offsetText(*offset)) : QStringLiteral("\u2014");
}

// True only when there is an offset to start from, which is what lets moveBy dereference the
// optional.
bool RitOffsetControl::isInteractive() const {
    return radio_.status().isConnected() && radio_.state().ritOffset.has_value();
}

void RitOffsetControl::moveBy(std::int64_t hertz) {
    if (isInteractive())
        radio_.setRitOffset(*radio_.state().ritOffset + hertz);
}

void RitOffsetControl::follow(RadioStateFields fields) {
    if (!fields.contains(RadioStateField::ritOffset))
        return;
    // The reading is pulled from the state by the callbacks given at construction, so the reader
    // only needs telling that it is out of date.
    AccessibleReading::notifyChanged(this);
    update();
}

QSize RitOffsetControl::sizeHint() const {
    const QFontMetrics metrics(font());
    // Measured from a sample with sign, four digits and unit rather than from the current text, so
    // the fixed-size field keeps its width for every offset within ±9.999 kHz.
    return {metrics.horizontalAdvance(QStringLiteral("+8.888 kHz")) + 2 * offsetHorizontalPadding,
            metrics.height() + 2 * offsetVerticalPadding};
}

void RitOffsetControl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto fill = palette().color(QPalette::Base);
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1.5)
                              : QPen(panel::quaternaryFill(palette()), 1.0));
    painter.setBrush(fill);
    // The inset is half the 1.5 focus pen, so the stroke, which is centred on the path, stays
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), offsetCornerRadius,
                            offsetCornerRadius);
    auto ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    painter.setPen(ink);
    painter.drawText(rect().adjusted(offsetHorizontalPadding, 0, -offsetHorizontalPadding, 0),
                     Qt::AlignRight | Qt::AlignVCenter, text());
}

void RitOffsetControl::wheelEvent(QWheelEvent *event) {
    // Pixel deltas come from devices such as trackpads. Otherwise the angle counts, with 120 to a
    // wheel notch: 240 makes 2 steps, so 20 Hz, or 200 Hz with Shift.
    const bool precise = !event->pixelDelta().isNull();
    const double delta = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    const auto step = (event->modifiers() & Qt::ShiftModifier) ? coarseStep : fineStep;
    const bool taken = scroll_.offer(delta, precise, [this, step](int steps) {
        // Refusing drops the accumulated remainder and leaves the event unaccepted, so that a
        // parent can scroll with it.
        if (!isInteractive())
            return false;
        // A slow swipe may not fill a step yet. It is still taken, which keeps its remainder, but
        // no request is sent for an unchanged offset.
        if (steps != 0)
            moveBy(steps * step);
        return true;
    });
    event->setAccepted(taken);
}

void RitOffsetControl::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !isInteractive()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A held value here also marks that a drag is under way; mouseMoveEvent does nothing without
    // it.
    dragStartOffset_ = radio_.state().ritOffset;
    dragStartY_ = event->position().y();
    event->accept();
}

void RitOffsetControl::mouseMoveEvent(QMouseEvent *event) {
    if (!dragStartOffset_ || !radio_.status().isConnected())
        return;
    // Up raises the offset, as a knob turned clockwise would.
    const auto steps = static_cast<std::int64_t>(
        std::trunc((dragStartY_ - event->position().y()) / dragPointsPerStep));
    // Counted from where the drag began, not from the last reported offset, so late reports cannot
    // add up and returning the pointer restores the start. From 300 Hz, 10 points up is 2.5 steps,
    // cut to 2, which asks for 320 Hz.
    radio_.setRitOffset(*dragStartOffset_ + steps * fineStep);
}

void RitOffsetControl::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        dragStartOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

void RitOffsetControl::keyPressEvent(QKeyEvent *event) {
    // Keys with these modifiers are left to others, such as Ctrl+Up for the volume. Shift is not
    // among them, so Shift+Up still moves by the fine step.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        return moveBy(fineStep);
    case Qt::Key_Down:
        return moveBy(-fineStep);
    case Qt::Key_PageUp:
        return moveBy(coarseStep);
    case Qt::Key_PageDown:
        return moveBy(-coarseStep);
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (isInteractive())
            radio_.clearRitOffset();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace orvane
