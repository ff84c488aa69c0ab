/*
 * Joins a slider to a level held by the caller's state. Operator moves go out through valueChanged
 * to set_, while setValue and setRange move the slider with its signals blocked, so shown state is
 * not sent back as a command. value_ keeps the last level given to setValue, not the slider's
 * position. Screen readers get position, range and step through toUnits_, or plain positions
 * without it, and the text from setText.
 */
#include "LevelSlider.h"

#include "ui/widgets/AccessibleReading.h"

#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace orvane {

namespace {

QSlider *makeSlider() {
    auto *slider = new QSlider(Qt::Horizontal);
    // A click leaves the arrow keys to the window, which tunes with them; Tab still reaches it.
    slider->setFocusPolicy(Qt::TabFocus);
    slider->setMinimumWidth(LevelSlider::leastWidth);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return slider;
}

} // namespace

LevelSlider::LevelSlider(const QString &title, std::int64_t lowest, std::int64_t highest,
                         std::function<void(std::int64_t)> set, QWidget *parent)
    : LabeledControl(title, QStringLiteral("\u2014"), makeSlider(), parent)
    , slider_(static_cast<QSlider *>(content()))
    , set_(std::move(set)) {
    slider_->setAccessibleName(title);
    slider_->setAccessibleDescription(QStringLiteral("\u2014"));
    text_ = QStringLiteral("\u2014");
    AccessibleReading::attach(
        slider_, QAccessible::Slider,
        [this] {
            const auto units = [this](int position) {
                return toUnits_ ? toUnits_(position) : double(position);
            };
            return SpokenReading{.value = units(slider_->value()),
                                 .minimum = units(slider_->minimum()),
                                 .maximum = units(slider_->maximum()),
                                 .step = units(slider_->minimum() + 1) - units(slider_->minimum()),
                                 .text = text_};
        },
        [this](double wanted) {
            // The position nearest the value asked for, in the control's units.
            int best = slider_->minimum();
            // toUnits_ has no inverse here, so each position is tried. The strict comparison keeps
            // the lower position on a tie: with plain positions 0 to 10, a wish for 4.5 gives 4.
            for (int position = slider_->minimum(); position <= slider_->maximum(); ++position) {
                const auto units = toUnits_ ? toUnits_(position) : double(position);
                const auto bestUnits = toUnits_ ? toUnits_(best) : double(best);
                if (std::abs(units - wanted) < std::abs(bestUnits - wanted))
                    best = position;
            }
            // Signals are not blocked here, so a changed position reaches set_ as a drag does.
            slider_->setValue(best);
        });
    setRange(lowest, highest);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Keys, drags, clicks in the groove and the wheel all come here, and only from the operator:
    // the state's values are shown with the signals blocked.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) { set_(position); });
}

void LevelSlider::setRange(std::int64_t lowest, std::int64_t highest) {
    // A narrower range can move the slider's value, which must not be passed to set_.
    const QSignalBlocker quiet(slider_);
    slider_->setRange(static_cast<int>(lowest), static_cast<int>(highest));
    const auto span = highest - lowest;
    slider_->setSingleStep(1);
    // A tenth of the range, at least 1: a span of 255 gives 25, a span of 5 gives 1.
    slider_->setPageStep(static_cast<int>(std::max<std::int64_t>(1, span / 10)));
    // Applies value_ again after any clamping: 80 shows as 50 in a range of 0 to 50, and as 80
    // once the range reaches 100.
    showValue();
}

void LevelSlider::setValue(std::optional<std::int64_t> value) {
    value_ = value;
    showValue();
}

void LevelSlider::setText(const QString &text) {
    setValueText(text);
    slider_->setAccessibleDescription(text);
    text_ = text;
    // text_ has to be stored first, since the reading takes its text from there.
    AccessibleReading::notifyChanged(slider_);
}

void LevelSlider::setUnits(std::function<double(std::int64_t)> toUnits) {
    toUnits_ = std::move(toUnits);
}

void LevelSlider::showValue() {
    const QSignalBlocker quiet(slider_);
    slider_->setValue(value_ ? static_cast<int>(*value_) : slider_->minimum());
}

} // namespace orvane
