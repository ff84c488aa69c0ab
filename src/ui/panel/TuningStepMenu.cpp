#include "TuningStepMenu.h"

#include "settings/AppSettings.h"
#include "ui/widgets/SpokenChoice.h"

#include <array>

namespace orvane {

namespace {

constexpr std::array<std::int64_t, 4> steps{1000, 100, 10, 1};

} // namespace

QString TuningStepMenu::label(std::int64_t hertz) {
    if (hertz < 1000)
        return QString::number(hertz) + tr(" Hz");
    return QString::number(static_cast<double>(hertz) / 1000.0) + tr(" kHz");
}

TuningStepMenu::TuningStepMenu(AppSettings &settings, QWidget *parent)
    : QComboBox(parent)
    , settings_(settings) {
    setObjectName(QStringLiteral("tuningStepMenu"));
    setAccessibleName(tr("Step"));
    setToolTip(tr("Tuning step for dragging the spectrum and the \u2190 \u2192 arrow keys"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A click leaves the arrow keys to the window, which tunes with them.
    setFocusPolicy(Qt::TabFocus);
    speakChoice(*this);
    for (const auto step : steps)
        addItem(label(step), QVariant::fromValue<qlonglong>(step));
    // activated, not currentIndexChanged: only the operator's choice is written.
    connect(this, &QComboBox::activated, this,
            [this](int index) { settings_.setTuningStepHz(itemData(index).toLongLong()); });
    connect(&settings_, &AppSettings::tuningStepHzChanged, this, &TuningStepMenu::followSettings);
    followSettings();
}

void TuningStepMenu::followSettings() {
    // A step outside the list (assigned elsewhere) shows no entry rather than a wrong one.
    setCurrentIndex(findData(QVariant::fromValue<qlonglong>(settings_.tuningStepHz())));
}

} // namespace orvane
