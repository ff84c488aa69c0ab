#include "ScopePointer.h"

#include "ScopeTuning.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

ScopePointer::ScopePointer(QWidget &area, RadioController &radio, AppSettings &settings,
                           std::initializer_list<QWidget *> views)
    : QObject(&area)
    , area_(area)
    , radio_(radio)
    , settings_(settings)
    , views_(views) {
    for (auto *view : views_) {
        view->installEventFilter(this);
        // Touch screens pinch through Qt's gesture recognizer; touchpads send native gestures.
        view->setAttribute(Qt::WA_AcceptTouchEvents);
        view->grabGesture(Qt::PinchGesture);
    }
    setCursors(false);
}

bool ScopePointer::eventFilter(QObject *watched, QEvent *event) {
    auto *view = qobject_cast<QWidget *>(watched);
    if (view == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return press(view, static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return move(view, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::NativeGesture:
        return nativeGesture(static_cast<QNativeGestureEvent *>(event));
    case QEvent::Gesture:
        return gesture(static_cast<QGestureEvent *>(event));
    default:
        return false;
    }
}

double ScopePointer::scopeWidth() const {
    return std::max(1.0, static_cast<double>(area_.width()));
}

std::int64_t ScopePointer::tuningStep() const {
    return settings_.tuningStepHz();
}

void ScopePointer::setCursors(bool dragging) {
    for (auto *view : views_)
        view->setCursor(dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// ---- Click and drag ------------------------------------------------------------------------

bool ScopePointer::press(QWidget *view, QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return false;
    pressedAt_ = view->mapTo(&area_, event->position());
    if (std::exchange(isDragging_, false))
        setCursors(false);
    dragStart_.reset();
    return true;
}

bool ScopePointer::move(QWidget *view, QMouseEvent *event) {
    if (!pressedAt_)
        return false;
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        // The release went elsewhere (a popup took the pointer): the gesture ends here, as
        // neither a click nor a further step.
        pressedAt_.reset();
        isDragging_ = false;
        dragStart_.reset();
        setCursors(false);
        return false;
    }
    const auto at = view->mapTo(&area_, event->position());
    const auto moved = at - *pressedAt_;
    if (!isDragging_) {
        if (std::hypot(moved.x(), moved.y()) < dragThreshold)
            return true;
        isDragging_ = true;
        setCursors(true);
    }
    dragTo(moved.x());
    return true;
}

bool ScopePointer::release(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressedAt_)
        return false;
    const auto pressedAt = *pressedAt_;
    pressedAt_.reset();
    if (isDragging_) {
        isDragging_ = false;
        dragStart_.reset();
        setCursors(false);
        return true;
    }
    click(pressedAt.x(), event->modifiers().testFlag(Qt::ShiftModifier));
    return true;
}

void ScopePointer::abandonPress() {
    pressedAt_.reset();
    if (isDragging_) {
        isDragging_ = false;
        setCursors(false);
    }
    if (const auto start = std::exchange(dragStart_, std::nullopt))
        radio_.setFrequency(start->frequency);
}

void ScopePointer::click(double x, bool setsTransmit) {
    const auto &frame = radio_.spectrum();
    const auto frequency = scope::frequencyAt(x, scopeWidth(), frame, radio_.state().frequency);
    if (!frequency)
        return;
    const auto snapped = scope::snapped(*frequency, tuningStep());
    // In a pileup the operator listens where he is and picks where to call with Shift.
    if (setsTransmit && radio_.state().split.value_or(false))
        radio_.setOtherFrequency(snapped);
    else
        radio_.setFrequency(snapped);
}

void ScopePointer::dragTo(double translation) {
    const auto &frame = radio_.spectrum();
    if (!dragStart_) {
        // The drag holds on to the first frequency and span it saw, so that the radio's own
        // echo of each new frequency cannot feed back into the next step.
        const auto frequency = radio_.state().frequency;
        if (!frequency || !frame)
            return;
        dragStart_ = DragStart{*frequency, frame->upperEdge - frame->lowerEdge};
    }
    const bool isCentered = frame && frame->isCentered;
    const double target = scope::draggedFrequency(dragStart_->frequency, dragStart_->span,
                                                  translation, scopeWidth(), isCentered);
    radio_.setFrequency(scope::snapped(target, tuningStep()));
}

// ---- Wheel ---------------------------------------------------------------------------------

bool ScopePointer::wheel(QWheelEvent *event) {
    const bool zooms = event->modifiers().testFlag(Qt::ControlModifier);
    if (zooms != wheelZooms_) {
        wheelZooms_ = zooms;
        angleLeft_ = pixelsLeft_ = 0;
    }
    // Up and right are higher frequencies (and narrower spans). Qt counts a wheel rolled away
    // from the hand and one tilted left as positive; a desktop set to natural scrolling turns
    // both round and says so, and a knob should follow the hand, not the content.
    const auto along = [&](QPoint delta) {
        const int value = delta.y() - delta.x();
        return event->inverted() ? -value : value;
    };
    // Drops what is left over from the other direction, so a reversal answers at once.
    const auto accumulate = [](int &left, int delta, int perStep) {
        if ((left > 0 && delta < 0) || (left < 0 && delta > 0))
            left = 0;
        left += delta;
        const int steps = left / perStep;
        left -= steps * perStep;
        return steps;
    };
    int steps = 0;
    if (!event->pixelDelta().isNull())
        steps = accumulate(pixelsLeft_, along(event->pixelDelta()),
                           zooms ? pixelsPerZoom : pixelsPerStep);
    else
        steps = accumulate(angleLeft_, along(event->angleDelta()), anglePerNotch);
    event->accept();
    if (steps == 0)
        return true;

    if (zooms) {
        // The span changes only with the radio's next sweep, so a second step from the same
        // spectrum would ask for the same span again.
        radio_.zoom(steps > 0);
        return true;
    }
    const auto frequency = radio_.state().frequency;
    if (!frequency)
        return true;
    auto target = *frequency;
    for (int i = 0; i < std::abs(steps); ++i)
        target = RadioController::steppedFrequency(target, steps > 0, tuningStep());
    if (target != *frequency)
        radio_.setFrequency(target);
    return true;
}

// ---- Pinch ---------------------------------------------------------------------------------

bool ScopePointer::nativeGesture(QNativeGestureEvent *event) {
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        magnification_ = 1.0;
        return true;
    case Qt::ZoomNativeGesture:
        // Each event carries the change since the previous one.
        magnification_ = magnification_.value_or(1.0) + event->value();
        return true;
    case Qt::EndNativeGesture:
        if (magnification_)
            pinchEnded(*std::exchange(magnification_, std::nullopt));
        return true;
    default:
        return false;
    }
}

bool ScopePointer::gesture(QGestureEvent *event) {
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (pinch == nullptr)
        return false;
    event->accept(pinch);
    // On a touch screen the first finger also arrives as the mouse; once a second one makes a
    // pinch of it, it neither drags nor clicks, and what it dragged so far is undone.
    if (pressedAt_)
        abandonPress();
    if (pinch->state() == Qt::GestureFinished)
        pinchEnded(pinch->totalScaleFactor());
    return true;
}

void ScopePointer::pinchEnded(double magnification) {
    if (const auto in = scope::pinchZoom(magnification))
        radio_.zoom(*in);
}

} // namespace orvane
