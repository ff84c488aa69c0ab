#pragma once

#include "ui/widgets/MeterFrames.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace orvane {

/// One meter: the title and the reading's text on a line, and below it a track whose coloured
/// capsule (green, yellow, red from the left) fills `value` of it, clamped to 0...1. A new value
/// slides there linearly over 0.1 s, repainting the track alone; a new text repaints the text
/// alone.
///
/// To accessibility tools it is one level bar named by the title whose text is the reading.
class MeterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int trackHeight = 8;
    static constexpr int animationMs = 100;
    /// The least time between two frames of a moving bar.
    static constexpr int frameMs = MeterFrames::frameMs;

    explicit MeterBar(const QString &title, QWidget *parent = nullptr);

    const QString &title() const { return title_; }
    /// The fraction the bar moves to; what is drawn may still be on its way there.
    double value() const { return value_; }
    const QString &text() const { return text_; }
    /// The fraction drawn now.
    double shownValue() const { return shown_; }

    void setValue(double value);
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect trackRect() const;
    QRect textRect() const;
    int lineHeight() const;
    void takeFont();
    void repaintBar();
    void takePendingText();
    /// How many device pixels of the track a bar at `shown` fills.
    int filledPixels(double shown) const;

    QString title_;
    QString text_;
    double value_ = 0;
    double shown_ = 0;
    QFont titleFont_;
    QFont textFont_;
    int lineHeight_ = 0;
    bool isTextPending_ = false;
    MeterFrames frames_;
    QVariantAnimation *animation_;
};

} // namespace orvane
