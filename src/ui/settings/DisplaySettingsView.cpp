/*
 * Shows the spectrum display settings as sliders, a picker and a check box, and writes each edit
 * back to the settings store. An edit goes through change(), which copies the stored settings,
 * alters one field and stores the whole copy. The view keeps no values of its own: showDisplay()
 * fills the controls from the store, once at construction and again whenever
 * spectrumDisplayChanged arrives. The widgets must all exist before that first fill, so it stands
 * last in the constructor.
 */
#include "DisplaySettingsView.h"

#include "SettingsSlider.h"
#include "SettingsStyle.h"
#include "settings/AppSettings.h"
#include "ui/widgets/SpokenChoice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace orvane {

namespace {

// The third number counts slider positions, both ends included: 1 to 20 in whole sweeps makes 20,
// and 0.02 to 1.0 in thousandths is 980 steps, so 981 positions.
constexpr SettingsSlider::Range averagingRange{1, 20, 20};
// Thousandths of full scale per second: fine enough that the slider has no visible steps.
constexpr SettingsSlider::Range decayRange{0.02, 1.0, 981};
// 0 is the stored value for no limit and is listed as "Every sweep"; the others are updates per
// second, in the order the picker lists them.
constexpr std::int64_t refreshRates[] = {0, 30, 20, 15, 10, 5};

} // namespace

QString DisplaySettingsView::averagingText(std::int64_t sweeps) {
    // An average over one sweep is that sweep unchanged, so 1, the slider's lowest position,
    // already reads as off.
    if (sweeps < 2)
        return tr("Off");
    return QString::number(sweeps) + tr(" sweeps");
}

QString DisplaySettingsView::decayText(double decayPerSecond) {
    // Rounded, not truncated: 0.125 reads 13, and 0.29 (0.28999… in binary) reads 29.
    return QString::number(std::llround(decayPerSecond * 100)) + tr("% of full scale per second");
}

DisplaySettingsView::DisplaySettingsView(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , settings_(settings) {
    auto *layout = new QVBoxLayout(this);

    auto *spectrum = new QGroupBox(tr("Spectrum"));
    auto *spectrumForm = settingsStyle::sectionForm(spectrum);
    averaging_ = new SettingsSlider(averagingRange, tr("Off"), tr("Heavy"),
                                    SettingsSlider::TextPlace::below, [this](double sweeps) {
                                        // The slider reports a double while the setting is a whole
                                        // count, so it is rounded before it is stored.
                                        change([&](SpectrumDisplaySettings &display) {
                                            display.averagingSweeps = std::llround(sweeps);
                                        });
                                    });
    averaging_->slider().setAccessibleName(tr("Averaging"));
    spectrumForm->addRow(tr("Averaging"), averaging_);

    refreshRate_ = new QComboBox;
    refreshRate_->setFocusPolicy(Qt::TabFocus);
    refreshRate_->setAccessibleName(tr("Refresh rate"));
    speakChoice(*refreshRate_);
    // Each item carries its rate as a qlonglong. showDisplay() searches with the same type, so a
    // rate is found by its number and not by its translated text.
    for (auto rate : refreshRates)
        refreshRate_->addItem(rate == 0 ? tr("Every sweep")
                                        : QString::number(rate) + tr(" per second"),
                              QVariant::fromValue<qlonglong>(rate));
    // activated comes only from a choice the user makes, so selecting an index in code never
    // writes to the store.
    connect(refreshRate_, &QComboBox::activated, this, [this](int index) {
        const auto rate = refreshRate_->itemData(index).toLongLong();
        change([&](SpectrumDisplaySettings &display) { display.refreshRate = rate; });
    });
    spectrumForm->addRow(tr("Refresh rate"), refreshRate_);
    layout->addWidget(spectrum);
    layout->addWidget(settingsStyle::footer(tr("Averaging smooths the trace over several "
                                               "sweeps. The waterfall always shows every sweep.")));
    layout->addSpacing(12);

    auto *peakHold = new QGroupBox(tr("Peak Hold"));
    auto *peakForm = settingsStyle::sectionForm(peakHold);
    peakHold_ = new QCheckBox(tr("Show peak hold"));
    peakHold_->setFocusPolicy(Qt::TabFocus);
    connect(peakHold_, &QCheckBox::toggled, this, [this](bool shown) {
        change([&](SpectrumDisplaySettings &display) { display.showsPeakHold = shown; });
    });
    peakForm->addRow(peakHold_);
    decay_ = new SettingsSlider(
        decayRange, tr("Slow"), tr("Fast"), SettingsSlider::TextPlace::below, [this](double decay) {
            change([&](SpectrumDisplaySettings &display) { display.peakDecayPerSecond = decay; });
        });
    decay_->slider().setAccessibleName(tr("Decay"));
    decayTitle_ = new QLabel(tr("Decay"));
    peakForm->addRow(decayTitle_, decay_);
    layout->addWidget(peakHold);
    layout->addStretch(1);
    // Both forms have their rows by now, so the label columns of the two group boxes can be lined
    // up with each other.
    settingsStyle::alignLabelColumns({spectrumForm, peakForm});

    connect(&settings_, &AppSettings::spectrumDisplayChanged, this,
            [this] { showDisplay(settings_.spectrumDisplay()); });
    showDisplay(settings_.spectrumDisplay());
}

// Reads the settings afresh for each edit, so fields that other controls or other code have
// changed since are carried over and not overwritten with old values.
template <typename Change> void DisplaySettingsView::change(Change change) {
    auto display = settings_.spectrumDisplay();
    change(display);
    settings_.setSpectrumDisplay(display);
}

void DisplaySettingsView::showDisplay(const SpectrumDisplaySettings &display) {
    averaging_->setValue(double(display.averagingSweeps));
    averaging_->setText(averagingText(display.averagingSweeps));
    {
        const QSignalBlocker quiet(refreshRate_);
        // A stored rate the picker does not offer selects nothing rather than a wrong one.
        refreshRate_->setCurrentIndex(
            refreshRate_->findData(QVariant::fromValue<qlonglong>(display.refreshRate)));
    }
    {
        // setChecked() emits toggled when the state changes, and that handler writes to the store;
        // blocked, showing a stored value cannot turn into another write.
        const QSignalBlocker quiet(peakHold_);
        peakHold_->setChecked(display.showsPeakHold);
    }
    decay_->setValue(display.peakDecayPerSecond);
    decay_->setText(decayText(display.peakDecayPerSecond));
    // Greyed, not reset: turning peak hold back on finds the decay as it was.
    decay_->setEnabled(display.showsPeakHold);
    decayTitle_->setEnabled(display.showsPeakHold);
}

} // namespace orvane
