#pragma once

#include <QObject>
#include <QPointF>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

class QGestureEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;

namespace orvane {

class AppSettings;
class RadioController;

/// The pointer over the scope views, as tuning: a click tunes to the frequency under it, a drag
/// moves the tuning with the pointer, a pinch zooms one standard span, and the wheel tunes one
/// tuning step per notch (with Ctrl held, zooms one span per notch). Every tuning lands on a
/// multiple of the settings' tuning step. With split on, a click with Shift held sets the
/// transmit frequency instead.
///
/// A touchpad pinches with native zoom gestures, a touch screen through Qt's pinch recognizer;
/// there one finger is the mouse (a tap tunes, a slide drags), and once a second finger makes a
/// pinch the first one's drag is taken back. A zoom takes effect with the radio's next sweep, so
/// a zoom step asks from the span in view: several notches in one wheel event make one step.
///
/// The views handle no input themselves; this watches their events as an event filter, and
/// measures positions across `area`, whose width is the whole scope's. Positions are Qt's
/// logical ones, so a click lands on the same frequency at any device pixel ratio.
///
/// All requests go through the controller, which ignores them unless connected.
class ScopePointer : public QObject {
    Q_OBJECT

public:
    /// Moves of less than this many points from the press are part of a click.
    static constexpr double dragThreshold = 3.0;
    /// Eighths of a degree in one notch of a mouse wheel.
    static constexpr int anglePerNotch = 120;
    /// Pixels a touchpad scrolls for one tuning step, and for one zoom step.
    static constexpr int pixelsPerStep = 24;
    static constexpr int pixelsPerZoom = 120;

    ScopePointer(QWidget &area, RadioController &radio, AppSettings &settings,
                 std::initializer_list<QWidget *> views);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The scope's width in points, never below 1.
    double scopeWidth() const;
    std::int64_t tuningStep() const;
    void setCursors(bool dragging);

    bool press(QWidget *view, QMouseEvent *event);
    bool move(QWidget *view, QMouseEvent *event);
    bool release(QMouseEvent *event);
    /// Forgets the press without a click, and takes back what its drag tuned.
    void abandonPress();
    /// With `setsTransmit` (Shift) and split on, the transmit frequency is set instead.
    void click(double x, bool setsTransmit);
    void dragTo(double translation);
    bool wheel(QWheelEvent *event);
    bool nativeGesture(QNativeGestureEvent *event);
    bool gesture(QGestureEvent *event);
    void pinchEnded(double magnification);

    /// The frequency (Hz) and span (Hz) in view when a drag took hold.
    struct DragStart {
        std::int64_t frequency;
        std::int64_t span;
    };

    QWidget &area_;
    RadioController &radio_;
    AppSettings &settings_;
    std::vector<QWidget *> views_;

    /// Left button down: where, in the area's coordinates.
    std::optional<QPointF> pressedAt_;
    bool isDragging_ = false;
    std::optional<DragStart> dragStart_;

    /// Wheel movement not yet turned into steps, in eighths of a degree or in pixels; kept for
    /// one purpose (tuning or zooming) and one direction at a time.
    int angleLeft_ = 0;
    int pixelsLeft_ = 0;
    bool wheelZooms_ = false;

    /// A touchpad pinch under way, and its magnification so far (1 = none).
    std::optional<double> magnification_;
};

} // namespace orvane
