#pragma once

#include "LabeledControl.h"

#include <cstdint>
#include <functional>
#include <optional>

class QSlider;

namespace orvane {

/// A small slider under its caption, with the value text on the caption line. It shows
/// `value`, or the range's lower end while that is unknown. Every position the operator moves
/// it to is passed to `set` at once, so the radio follows the slider while it moves; setting
/// the value from the radio's state passes nothing.
///
/// The slider is at least 90 wide and grows with the room it gets; to accessibility tools it is
/// named by the title, and its value is the value text.
class LevelSlider : public LabeledControl {
    Q_OBJECT

public:
    static constexpr int leastWidth = 90;

    LevelSlider(const QString &title, std::int64_t lowest, std::int64_t highest,
                std::function<void(std::int64_t)> set, QWidget *parent = nullptr);

    QSlider &slider() const { return *slider_; }
    std::optional<std::int64_t> value() const { return value_; }

    /// The state's level; the slider's position follows without calling `set`.
    void setValue(std::optional<std::int64_t> value);
    void setRange(std::int64_t lowest, std::int64_t highest);
    void setText(const QString &text);
    /// What a position is in the control's units (watts, percent), which a screen reader hears
    /// as the slider's value; the position itself until set.
    void setUnits(std::function<double(std::int64_t)> toUnits);

private:
    void showValue();

    QSlider *slider_;
    std::optional<std::int64_t> value_;
    std::function<void(std::int64_t)> set_;
    std::function<double(std::int64_t)> toUnits_;
    QString text_;
};

} // namespace orvane
