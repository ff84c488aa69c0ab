#pragma once

#include "protocol/RadioState.h"

#include <QWidget>

class QAction;
class QLabel;

namespace orvane {

class AppSettings;
class ControlsRow;
class FrequencyControl;
class FrontPanelGroups;
class MeterBar;
class RadioController;
class TransmitButton;
class VfoControls;

/// The controls panel at the top of the main window. Above: the receive/transmit badge, the
/// model and the split indicator over the frequency control, and on the right the transmit
/// button over the meters (the S meter while receiving; power, SWR and ALC while transmitting).
/// Below: the row of radio settings (`ControlsRow`).
///
/// It holds no radio state: every part shows the controller's, and each is touched only when a
/// field it shows changed, so a meter reply 25 times a second repaints one meter's bar alone.
/// The whole panel is disabled unless the controller is connected.
class RadioStatusView : public QWidget {
    Q_OBJECT

public:
    static constexpr int rightColumnWidth = 260;

    /// Both must outlive the panel.
    RadioStatusView(AppSettings &settings, RadioController &radio, QWidget *parent = nullptr);

    QLabel &badge() const { return *badge_; }
    QLabel &modelName() const { return *model_; }
    QLabel &splitIndicator() const { return *split_; }
    FrequencyControl &frequencyControl() const { return *frequency_; }
    TransmitButton &transmitButton() const { return *transmit_; }
    ControlsRow &controls() const { return *controls_; }
    /// VFO A/B, split with the transmit frequency, RIT and ∆TX.
    VfoControls &vfoControls() const { return *vfos_; }
    /// The receive, transmit and CW groups under the row of settings.
    FrontPanelGroups &groups() const { return *groups_; }
    MeterBar &sMeter() const { return *sMeter_; }
    MeterBar &powerMeter() const { return *powerMeter_; }
    MeterBar &swrMeter() const { return *swrMeter_; }
    MeterBar &alcMeter() const { return *alcMeter_; }
    /// Keys or unkeys the transmitter (Ctrl+T): the keyboard's way to Transmit, which is out
    /// of the Tab path.
    QAction &transmitAction() const { return *transmitAction_; }
    /// Speaks the frequency without moving the focus (F5).
    QAction &sayFrequencyAction() const { return *sayFrequency_; }
    /// Speaks the S meter, or while transmitting the power and SWR (F6).
    QAction &sayMetersAction() const { return *sayMeters_; }
    /// What the two actions above speak.
    QString frequencySpoken() const;
    QString metersSpoken() const;

private:
    void follow(RadioStateFields fields);
    void followModel();
    void followStatus();
    void showBadge();
    void showMeters(RadioStateFields fields);
    void buildActions();

    RadioController &radio_;
    QLabel *badge_;
    QLabel *model_;
    QLabel *split_;
    FrequencyControl *frequency_;
    TransmitButton *transmit_;
    MeterBar *powerMeter_;
    MeterBar *swrMeter_;
    MeterBar *alcMeter_;
    MeterBar *sMeter_;
    ControlsRow *controls_;
    VfoControls *vfos_;
    FrontPanelGroups *groups_;
    QAction *transmitAction_ = nullptr;
    QAction *sayFrequency_ = nullptr;
    QAction *sayMeters_ = nullptr;
};

} // namespace orvane
