#pragma once

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace orvane {

/// The strip between the trace and the waterfall: the visible centre's frequency written
/// exactly, as many frequencies at whole steps as fit, each with the digits its step needs, and
/// an orange line wherever an amateur band begins or ends.
///
/// The owner passes every field in; each setter repaints only when the value changed. The view
/// handles no input.
class FrequencyRulerView : public QWidget {
    Q_OBJECT

public:
    explicit FrequencyRulerView(QWidget *parent = nullptr);

    std::optional<std::int64_t> lowerEdge() const { return lowerEdge_; }
    /// Lower edge (Hz) of the published frame.
    void setLowerEdge(std::optional<std::int64_t> lowerEdge);

    std::optional<std::int64_t> span() const { return span_; }
    /// Upper minus lower edge (Hz) of the published frame.
    void setSpan(std::optional<std::int64_t> span);

    double displayOffset() const { return displayOffset_; }
    /// How far the scale is moved left, as a fraction of the span, as in `SpectrumView`.
    void setDisplayOffset(double offset);

    QSize sizeHint() const override { return {1040, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFrame(QPainter &painter, double dpr);
    void paintBandEdges(QPainter &painter, double dpr) const;
    void paintLabels(QPainter &painter, double dpr) const;

    std::optional<std::int64_t> lowerEdge_;
    std::optional<std::int64_t> span_;
    double displayOffset_ = 0.0;
    /// The black ground, the top and bottom lines and the ticks at the current size and pixel
    /// ratio; remade when either changes.
    QPixmap frame_;
};

} // namespace orvane
