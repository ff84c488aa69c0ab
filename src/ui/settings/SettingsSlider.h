#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace orvane {

/// A settings slider for a value over [lowest, highest]: the groove between two end labels,
/// and the value's text either beside it (right-aligned in a fixed width) or under it at the
/// right. A range without a step is spread over `positions` slider positions, fine enough that
/// a drag looks continuous. Every position the operator moves it to is passed to `set` at once;
/// showing a stored value passes nothing.
///
/// To accessibility tools the slider is named by `accessibleName`, and its value is the text.
class SettingsSlider : public QWidget {
    Q_OBJECT

public:
    enum class TextPlace { beside, below };

    struct Range {
        double lowest;
        double highest;
        /// Slider positions from `lowest` to `highest`, both included.
        int positions;
    };

    SettingsSlider(Range range, const QString &lowestLabel, const QString &highestLabel,
                   TextPlace textPlace, std::function<void(double)> set, QWidget *parent = nullptr);

    QSlider &slider() const { return *slider_; }
    QLabel &textLabel() const { return *text_; }
    /// The value the slider's position stands for.
    double value() const;

    /// Shows a stored value; the slider takes the nearest position, `set` is not called.
    void setValue(double value);
    void setText(const QString &text);
    /// Width reserved for the text beside the slider, so that a changing text never moves it.
    void setTextWidth(int width);

private:
    Range range_;
    QSlider *slider_;
    QLabel *text_;
    std::function<void(double)> set_;
};

} // namespace orvane
