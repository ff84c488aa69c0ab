#pragma once

#include "FrequencyDigits.h"
#include "ScrollWheelAccumulator.h"
#include "protocol/RadioState.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace orvane {

class RadioController;

/// The radio's frequency as large digits, each of which tunes: a click above a digit's middle
/// steps it up and below steps it down, a vertical drag moves it one step per 12 points, the
/// wheel steps the digit under the pointer, and so do the Up and Down keys while the pointer
/// rests on it; with the focus and no digit under the pointer they step by the tuning step. Every
/// change is a request to the controller; the digits show only what the radio state holds. While
/// not connected the digits are plain text.
///
/// The same digits, smaller, show and tune the unselected VFO: the transmit frequency while
/// split is on (`Target::transmit`).
///
/// Paints only when the text, the hovered digit, the connection or the look changes; each
/// character is drawn once into a pixmap at the screen's pixel ratio and reused.
class FrequencyDisplay : public QWidget {
    Q_OBJECT

public:
    /// Which of the radio's frequencies the digits show and tune.
    enum class Target { selected, transmit };

    explicit FrequencyDisplay(RadioController &radio, QWidget *parent = nullptr,
                              Target target = Target::selected);
    ~FrequencyDisplay() override;

    /// What the digits show: the radio's frequency text, or "--.---.---".
    const QString &text() const { return text_; }
    /// Power of ten of the digit under the pointer.
    std::optional<int> hoveredPlace() const { return hoveredPlace_; }
    /// The frequency when the current drag began; none outside a drag.
    std::optional<std::int64_t> dragStartFrequency() const { return dragStartFrequency_; }
    const FrequencyDigits &digits() const { return digits_; }
    /// Whether the digits tune: connected, with a known frequency.
    bool isInteractive() const;

    /// The radio's frequency; none while unknown.
    std::optional<std::int64_t> frequency() const;
    Target target() const { return target_; }
    /// What a screen reader hears: "14.200.300 megahertz", and while split is on
    /// ", transmit 14.205.000" after it.
    QString spokenText() const;
    /// The highest frequency the radio's model tunes.
    std::int64_t highestFrequency() const;
    /// How far Up and Down move the frequency while the digits have the focus; Page Up and
    /// Page Down move ten times as far.
    void setKeyStep(std::function<std::int64_t()> step) { keyStep_ = std::move(step); }
    /// Asks for `hertz`; nothing while the frequency is unknown or not connected.
    void tuneTo(std::int64_t hertz);
    /// Asks for the frequency moved by `hertz`; nothing while it is unknown or not connected.
    void tuneBy(std::int64_t hertz);
    /// Forgets the hovered digit, as when the typed entry replaces the digits.
    void clearHover();

    /// Distance of the digits' baseline from the top, for lining the unit up with it.
    int baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    /// A digit key was typed while the digits had the focus: typed entry should begin with it.
    void entryRequested(const QString &typed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followState(RadioStateFields fields);
    void followStatus();
    void followModel();
    /// Asks the controller for `hertz` on the frequency the digits show.
    void request(std::int64_t hertz);
    void relayout();
    void setHoveredPlace(std::optional<int> place);
    void hoverAt(QPointF point);
    bool scrolled(int steps);
    void endDrag();
    /// The character drawn once at the screen's pixel ratio in its colour, its pen position at
    /// (glyphMargin, baseline); kept until the colours or the pixel ratio change.
    const QPixmap &glyph(QChar character, bool isSeparator);
    void forgetGlyphs();
    /// The digits' columns: from a little above their tops to a little below the baseline, with
    /// room above and below for the chevrons.
    double lineTop() const;
    double lineHeight() const;

    RadioController &radio_;
    Target target_;
    QFont font_;
    QString text_;
    /// The widest text the model's range gives, which fixes the width.
    QString widestText_;
    FrequencyDigits digits_;
    std::optional<int> hoveredPlace_;
    ScrollWheelAccumulator scroll_;

    // A press on a digit, until its release: a click unless it moves far enough to drag.
    std::optional<int> pressedPlace_;
    QPointF pressPoint_;
    bool isDragging_ = false;
    std::optional<std::int64_t> dragStartFrequency_;

    /// The application's key presses are watched only while a digit is hovered.
    bool watchesKeys_ = false;
    std::function<std::int64_t()> keyStep_;

    /// A readout has at most twelve different characters (digits, "." and "-"), so each is
    /// drawn once and a new frequency costs a dozen small copies, not a text layout.
    std::map<std::pair<char16_t, bool>, QPixmap> glyphs_;
    double glyphRatio_ = 0.0;
};

} // namespace orvane
