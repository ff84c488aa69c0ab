/*
 * Translates between a value in the setting's units and whole slider positions from 0 to positions
 * - 1. The operator's moves reach set_ through valueChanged, while setValue moves the slider with
 * its signals blocked. A change asked for by an accessibility tool takes the silent route and then
 * calls set_ itself. The conversions divide by positions - 1 and by the width of the range, so a
 * range needs at least two positions and two different ends.
 */
#include "SettingsSlider.h"

#include "SettingsStyle.h"
#include "ui/widgets/AccessibleReading.h"
#include "ui/widgets/PanelStyle.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The slider as one adjustable element whose value is in the setting's units and whose text is
// the text beside it ("+3.0 dB"), rather than a bare slider position.
class TextValueSlider : public QSlider {
public:
    TextValueSlider()
        : QSlider(Qt::Horizontal) {}
    // Written by setText and read by the reader attached in the constructor, so the spoken text is
    // the one shown.
    QString valueText;
};

QLabel *secondaryLabel(const QString &text, Qt::Alignment alignment) {
    auto *label = settingsStyle::secondaryLabel(text, panel::captionFont());
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

SettingsSlider::SettingsSlider(Range range, const QString &lowestLabel, const QString &highestLabel,
                               TextPlace textPlace, std::function<void(double)> set,
                               QWidget *parent)
    : QWidget(parent)
    , range_(range)
    , slider_(new TextValueSlider)
    , text_(secondaryLabel(QString(), Qt::AlignRight))
    , set_(std::move(set)) {
    AccessibleReading::attach(
        slider_, QAccessible::Slider,
        [this] {
            // Worked out anew at each query. The step is the distance between neighbouring
            // positions: 0 to 10 over 101 positions gives 0.1.
            return SpokenReading{.value = value(),
                                 .minimum = range_.lowest,
                                 .maximum = range_.highest,
                                 .step = (range_.highest - range_.lowest) / (range_.positions - 1),
                                 .text = static_cast<TextValueSlider *>(slider_)->valueText};
        },
        [this](double wanted) {
            // setValue emits nothing, so set_ has to be called here. It gets the value of the
            // position taken, not the one asked for: over 0 to 10 with 11 positions, 3.4 is passed
            // on as 3.
            setValue(wanted);
            set_(value());
        });

    slider_->setRange(0, range_.positions - 1);
    // A page is a tenth of the travel: 10 for 101 positions. With 6 positions 5 / 10 is 0 in whole
    // numbers, and the lower bound of 1 keeps the page keys working.
    slider_->setPageStep(std::max(1, (range_.positions - 1) / 10));
    // Clicks leave the keyboard where it was; Tab still reaches the slider.
    slider_->setFocusPolicy(Qt::TabFocus);
    slider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    text_->setFont(panel::monospacedDigits(panel::calloutFont()));

    auto *groove = new QHBoxLayout;
    groove->setContentsMargins(0, 0, 0, 0);
    groove->setSpacing(6);
    groove->addWidget(secondaryLabel(lowestLabel, Qt::AlignLeft));
    groove->addWidget(slider_, 1);
    groove->addWidget(secondaryLabel(highestLabel, Qt::AlignLeft));
    if (textPlace == TextPlace::beside) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addLayout(groove, 1);
        row->addWidget(text_);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addLayout(groove);
        column->addWidget(text_);
    }
    // Only the operator moves it with the signals on: stored values are shown blocked.
    connect(slider_, &QSlider::valueChanged, this, [this] { set_(value()); });
}

double SettingsSlider::value() const {
    // Over -20 to 20 with 41 positions, position 23 is 23 / 40 = 0.575 of the way, which gives 3.
    const double fraction = double(slider_->value()) / double(range_.positions - 1);
    return range_.lowest + fraction * (range_.highest - range_.lowest);
}

void SettingsSlider::setValue(double value) {
    // A value outside the range goes to the nearer end.
    const double fraction =
        std::clamp((value - range_.lowest) / (range_.highest - range_.lowest), 0.0, 1.0);
    const QSignalBlocker quiet(slider_);
    // Rounding, not cutting off, brings a value back to the position it came from even when the
    // product lands just under a whole number. Over -20 to 20 with 41 positions, 3.4 gives 23.4
    // and so position 23.
    slider_->setValue(static_cast<int>(std::lround(fraction * (range_.positions - 1))));
}

void SettingsSlider::setText(const QString &text) {
    text_->setText(text);
    // The cast holds because the constructor makes slider_ a TextValueSlider and nothing replaces
    // it.
    auto *slider = static_cast<TextValueSlider *>(slider_);
    if (slider->valueText == text)
        return;
    slider->valueText = text;
    AccessibleReading::notifyChanged(slider_);
}

void SettingsSlider::setTextWidth(int width) {
    text_->setFixedWidth(width);
}

} // namespace orvane
