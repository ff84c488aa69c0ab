#pragma once

#include "spectrum/SpectrumDisplaySettings.h"

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;

namespace orvane {

class AppSettings;
class SettingsSlider;

/// The Display tab of the settings window: spectrum averaging, refresh rate and peak hold.
/// Every control writes the settings store's spectrum display settings at once; the running
/// session takes them from there.
class DisplaySettingsView : public QWidget {
    Q_OBJECT

public:
    explicit DisplaySettingsView(AppSettings &settings, QWidget *parent = nullptr);

    /// "Off" below 2 sweeps, else "5 sweeps".
    static QString averagingText(std::int64_t sweeps);
    /// "25% of full scale per second": the decay in whole percent, rounded.
    static QString decayText(double decayPerSecond);

    /// Parts for tests.
    SettingsSlider &averagingSlider() const { return *averaging_; }
    QComboBox &refreshRatePicker() const { return *refreshRate_; }
    QCheckBox &peakHoldToggle() const { return *peakHold_; }
    SettingsSlider &decaySlider() const { return *decay_; }
    /// The decay row's title, greyed with it.
    QLabel &decayTitle() const { return *decayTitle_; }

private:
    void showDisplay(const SpectrumDisplaySettings &display);
    template <typename Change> void change(Change change);

    AppSettings &settings_;
    SettingsSlider *averaging_;
    QComboBox *refreshRate_;
    QCheckBox *peakHold_;
    SettingsSlider *decay_;
    QLabel *decayTitle_;
};

} // namespace orvane
