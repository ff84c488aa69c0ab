#pragma once

#include "protocol/FrequencyRange.h"
#include "spectrum/SpectrumFrame.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

/// The averaged scope trace with its peak hold, the receive passband and the tuned-frequency
/// marker, on a black ground with a grid of tenths across and quarters down; with a trace, the
/// quarters are labelled in decibels below the scope's full scale.
///
/// Decibels and not S units: the scope's amplitude is relative to its reference level, which
/// the radio's reference, attenuator and preamplifier settings move, so no S unit can be put on
/// it, while the distance in decibels between two signals or above the noise reads true.
///
/// The owner passes every field in; each setter repaints only when the value changed. The view
/// handles no input: pointer events go on to the widget that holds it.
class SpectrumView : public QWidget {
    Q_OBJECT

public:
    explicit SpectrumView(QWidget *parent = nullptr);

    const std::optional<SpectrumFrame> &frame() const { return frame_; }
    /// The processed frame to draw; without one the view says so.
    void setFrame(std::optional<SpectrumFrame> frame);

    std::optional<std::int64_t> tunedFrequency() const { return tunedFrequency_; }
    /// The radio's frequency (Hz), marked in red where it falls within the visible span.
    void setTunedFrequency(std::optional<std::int64_t> frequency);

    double displayOffset() const { return displayOffset_; }
    /// How far the trace is moved left, as a fraction of the span; the ruler and the waterfall
    /// are given the same value so that all three move together while tuning.
    void setDisplayOffset(double offset);

    const std::optional<FrequencyRange> &passband() const { return passband_; }
    /// The receive passband (Hz) for the current frequency, mode and filter.
    void setPassband(std::optional<FrequencyRange> passband);

    std::optional<std::int64_t> transmitFrequency() const { return transmitFrequency_; }
    /// The frequency split transmits on (Hz), marked dashed in orange while set; none while
    /// split is off.
    void setTransmitFrequency(std::optional<std::int64_t> frequency);

    QSize sizeHint() const override { return {1040, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

public:
    /// What a screen reader hears besides the name: "Centre 14.200 MHz, 14.175 to 14.225 MHz,
    /// span 50 kHz. Tuned to 14.200.300 MHz." Empty before the first frame.
    static QString description(const std::optional<SpectrumFrame> &frame,
                               std::optional<std::int64_t> tunedFrequency);

private:
    /// Follows the edges and the tuned frequency, which change far less often than frames come.
    void describe();
    /// Remakes the ground when the size or pixel ratio changed; false when there is none.
    bool updateGrid(double dpr);
    /// The passband's device columns, first and past the last; none as {0, 0}.
    std::pair<int, int> passbandColumns(double visibleLower, double span, double dpr) const;
    /// Finds the grid's distinct lines when the grid changed.
    void updateGridLines();
    /// Remakes the ground (the grid with the passband over it) when either changed.
    void updateGround(std::pair<int, int> passband);
    /// The ground, the area under the trace, the trace and the peak hold, into `canvas`.
    void paintTrace(QImage &canvas);
    void paintMarker(QPainter &painter, double visibleLower, double span, double dpr) const;
    /// Decibels below full scale beside the horizontal grid lines, with a trace.
    void paintLevelScale(QPainter &painter) const;
    void paintCaption(QPainter &painter) const;
    void paintTransmitMarker(QPainter &painter, double visibleLower, double span) const;

    std::optional<SpectrumFrame> frame_;
    std::optional<std::int64_t> tunedFrequency_;
    double displayOffset_ = 0.0;
    std::optional<FrequencyRange> passband_;
    std::optional<std::int64_t> transmitFrequency_;
    /// The black ground and the grid at the current size and pixel ratio; remade when either
    /// changes, since it is the same for every frame.
    QImage grid_;
    /// The grid's distinct lines and which of them each device row is, for the grid of that key.
    QImage gridLines_;
    std::vector<int> gridRows_;
    qint64 gridLinesKey_ = 0;
    /// The grid with the passband over it: what the trace is drawn on, the same from sweep to
    /// sweep while the passband stays. Held as its distinct lines, one for each kind of row
    /// (plain, or crossed by a grid line), and which of them each device row is: a few lines
    /// that stay in the cache, where the whole ground at double density would be read from
    /// memory on every sweep.
    QImage ground_;
    std::vector<int> groundRows_;
    qint64 groundGrid_ = 0;
    std::pair<int, int> groundPassband_{-1, -1};
    /// Where a repaint composes the ground, the passband and the area under the trace when it
    /// cannot do so in place.
    QImage canvas_;
    std::vector<std::uint8_t> coverage_;
};

} // namespace orvane
