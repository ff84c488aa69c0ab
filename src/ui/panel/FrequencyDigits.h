#pragma once

#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

/// Where the characters of a frequency readout lie and which digit each one is. Positions are
/// in device-independent pixels of the widget that draws them.
class FrequencyDigits {
public:
    /// A vertical drag changes the digit by one for every this many points.
    static constexpr double dragPointsPerStep = 12.0;
    /// Movement below this is still a click.
    static constexpr double dragThreshold = 4.0;

    struct Cell {
        QChar character;
        /// Power of ten the digit stands for: 0 for the last digit (1 Hz). None for separators
        /// and for every character of the unknown-frequency text.
        std::optional<int> place;
        /// The whole column of the character, from the top of the line box to its bottom.
        QRectF rect;
    };

    FrequencyDigits() = default;
    /// Lays `text` out without spacing, its right edge at `right`, the line box from `top`
    /// `height` high.
    FrequencyDigits(const QString &text, const QFontMetricsF &metrics, double right, double top,
                    double height);

    /// The places of the characters of `text`: counting the n digits, the k-th from the left
    /// gets the place n - k, so the last digit is 0. A text with anything but digits and "." is the
    /// unknown-frequency text, and none of it has a place.
    static std::vector<std::optional<int>> places(const QString &text);

    const std::vector<Cell> &cells() const { return cells_; }
    /// The digit under `point`, if any.
    std::optional<int> placeAt(QPointF point) const;
    /// The cell of the digit at `place`; null when there is none.
    const Cell *cell(int place) const;
    /// Whether `point` is in the upper half of the digit's column, where a click steps it up.
    static bool isUpperHalf(const Cell &cell, QPointF point) {
        return point.y() < cell.rect.center().y();
    }

    /// 10 to the power `place`.
    static std::int64_t placeValue(int place);
    /// Steps for a vertical drag of `translationY` points from its start (down is positive),
    /// truncated toward zero: up gives positive steps.
    static std::int64_t dragSteps(double translationY);
    /// Whether a pointer moved this far from its press is dragging.
    static bool isDrag(QPointF translation);
    /// `frequency` moved by `steps` of the digit at `place`.
    static std::int64_t stepped(std::int64_t frequency, int place, std::int64_t steps) {
        return frequency + steps * placeValue(place);
    }

private:
    std::vector<Cell> cells_;
};

} // namespace orvane
