#pragma once

#include "ui/widgets/MeterFrames.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace orvane {

/// The microphone meter of the audio settings: an 8-high capsule track whose green, yellow and
/// red gradient fills the level's share of the -60...0 dBFS scale, a 2-wide marker at the held
/// peak (only above -60), and the level as "-12 dBFS" (or "—" at -100 and below) in a fixed
/// 70-wide column at the right. A new level slides there linearly over 0.1 s, repainting the
/// bar alone.
///
/// To accessibility tools it is one element, "Microphone level", valued like
/// "-12 dBFS, peak -6 dBFS", or "Silent".
class AudioLevelMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 8;
    static constexpr int spacing = 8;
    static constexpr int textWidth = 70;
    static constexpr int markerWidth = 2;
    static constexpr int animationMs = 100;
    /// The bottom of the scale: at or below it the bar is empty and no peak is marked.
    static constexpr float floorDB = -60;

    explicit AudioLevelMeter(QWidget *parent = nullptr);

    float level() const { return level_; }
    float peak() const { return peak_; }
    /// The level drawn now; on its way to `level` while it animates.
    float shownLevel() const { return shown_; }

    void setLevel(float level);
    void setPeak(float peak);

    /// "-12 dBFS", or "—" at -100 dBFS and below.
    static QString levelText(float level);
    /// What a screen reader says: "-12 dBFS, peak -6 dBFS", or "Silent" at -100 and below.
    static QString accessibleValue(float level, float peak);
    /// The share of the bar a level fills, 0...1.
    static double fraction(float dB);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect barRect() const;
    QRect textRect() const;
    void announce();
    /// How many device pixels of the bar a level at `dB` fills.
    int filledPixels(float dB) const;

    float level_ = -120;
    float peak_ = -120;
    float shown_ = -120;
    QFont textFont_;
    MeterFrames frames_;
    QVariantAnimation *animation_;
};

} // namespace orvane
