#pragma once

#include "ScrollWheelAccumulator.h"
#include "protocol/RadioState.h"

#include <QWidget>

#include <cstdint>
#include <optional>

namespace orvane {

class RadioController;

/// The RIT/∆TX offset, "+0.300 kHz": the wheel moves it 10 Hz a line (100 Hz with Shift), a
/// vertical drag 10 Hz every `dragPointsPerStep` points upward, Up and Down 10 Hz and Page Up
/// and Page Down 100 Hz while it has the focus, Delete and Backspace clear it. Held to ±9.999
/// kHz by the controller. Shows only what the radio state holds; a screen reader reads it as a
/// spin button in hertz.
class RitOffsetControl : public QWidget {
    Q_OBJECT

public:
    static constexpr std::int64_t fineStep = 10;
    static constexpr std::int64_t coarseStep = 100;
    static constexpr double dragPointsPerStep = 4.0;

    explicit RitOffsetControl(RadioController &radio, QWidget *parent = nullptr);

    /// "+0.300 kHz"; an em dash while unknown.
    QString text() const;
    /// Asks for the offset moved by `hertz`; nothing while unknown or not connected.
    void moveBy(std::int64_t hertz);

    void follow(RadioStateFields fields);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isInteractive() const;

    RadioController &radio_;
    ScrollWheelAccumulator scroll_;
    /// The offset and the pointer's height when a drag began.
    std::optional<std::int64_t> dragStartOffset_;
    double dragStartY_ = 0;
};

} // namespace orvane
