#pragma once

#include "protocol/RadioState.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace orvane {

class LabeledControl;
class LevelSlider;
class RadioController;

/// The row of radio settings under the frequency: Mode, Data, Filter, Preamp, ATT and AGC as
/// menus, then Bandwidth, Power and RF Gain as sliders. Each shows the field of the radio's
/// state it stands for, with no selection while that is unknown, and turns the operator's pick
/// into the controller's command; what it shows afterwards is again the state.
///
/// The owner hands on the changed fields and model changes; each control is touched only when
/// a field it shows changed.
class ControlsRow : public QWidget {
    Q_OBJECT

public:
    explicit ControlsRow(RadioController &radio, QWidget *parent = nullptr);

    void follow(RadioStateFields fields);
    /// The options and texts that depend on the model.
    void followModel();

    QComboBox &modePicker() const { return *mode_; }
    QComboBox &dataPicker() const { return *data_; }
    QComboBox &filterPicker() const { return *filter_; }
    QComboBox &preampPicker() const { return *preamp_; }
    QComboBox &attenuatorPicker() const { return *attenuator_; }
    QComboBox &agcPicker() const { return *agc_; }
    LevelSlider &bandwidthSlider() const { return *bandwidth_; }
    /// Stands in for the bandwidth slider in modes of a fixed width.
    LabeledControl &fixedBandwidth() const { return *fixedBandwidth_; }
    LevelSlider &powerSlider() const { return *power_; }
    LevelSlider &rfGainSlider() const { return *rfGain_; }

private:
    void showMode();
    void showData();
    void showBandwidth();
    void showPower();
    void showRfGain();

    RadioController &radio_;
    QComboBox *mode_;
    QComboBox *data_;
    QComboBox *filter_;
    QComboBox *preamp_;
    QComboBox *attenuator_;
    QComboBox *agc_;
    LevelSlider *bandwidth_;
    LabeledControl *fixedBandwidth_;
    LevelSlider *power_;
    LevelSlider *rfGain_;
};

} // namespace orvane
