/*
 * Turns a frequency text into one column per character and does the arithmetic for tuning by
 * digit. The constructor takes each character's power of ten from places() and stores it with its
 * rectangle; placeAt() and cell() then search those cells from left to right. The drag and power
 * functions are static and need no layout.
 */
#include "FrequencyDigits.h"

#include <cmath>

namespace orvane {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::vector<std::optional<int>> FrequencyDigits::places(const QString &text) {
    std::vector<std::optional<int>> result(static_cast<std::size_t>(text.size()));
    int digits = 0;
    for (const auto c : text) {
        if (isDigit(c))
            ++digits;
        else if (c != u'.')
            return result;
    }
    // Places count down from the total, hence the earlier pass: in "14.200" the 1 gets 5 - 1 = 4.
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text[i]))
            result[static_cast<std::size_t>(i)] = digits - ++seen;
    }
    return result;
}

FrequencyDigits::FrequencyDigits(const QString &text, const QFontMetricsF &metrics, double right,
                                 double top, double height) {
    const auto placeOf = places(text);
    cells_.reserve(placeOf.size());
    double x = right - metrics.horizontalAdvance(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double advance = metrics.horizontalAdvance(text[i]);
        cells_.push_back(
            {text[i], placeOf[static_cast<std::size_t>(i)], QRectF(x, top, advance, height)});
        x += advance;
    }
}

std::optional<int> FrequencyDigits::placeAt(QPointF point) const {
    // On an edge shared by two digits the left one wins, since QRectF::contains includes edges.
    for (const auto &c : cells_) {
        if (c.place && c.rect.contains(point))
            return c.place;
    }
    return std::nullopt;
}

const FrequencyDigits::Cell *FrequencyDigits::cell(int place) const {
    for (const auto &c : cells_) {
        if (c.place == place)
            return &c;
    }
    return nullptr;
}

// Zero or a negative place gives 1; 18 is the largest that fits.
std::int64_t FrequencyDigits::placeValue(int place) {
    std::int64_t value = 1;
    for (int i = 0; i < place; ++i)
        value *= 10;
    return value;
}

std::int64_t FrequencyDigits::dragSteps(double translationY) {
    // The negative divisor makes upward positive: -30 gives 2.5, so 2 steps; 11 gives 0.
    return static_cast<std::int64_t>(std::trunc(translationY / -dragPointsPerStep));
}

bool FrequencyDigits::isDrag(QPointF translation) {
    return std::hypot(translation.x(), translation.y()) >= dragThreshold;
}

} // namespace orvane
