#pragma once

#include "PanelGroup.h"

class QLabel;
class QToolButton;

namespace orvane {

class MeterBar;

/// The transmitter's group: microphone gain, the speech compressor with its level and, while
/// transmitting, its meter; VOX, which Orvane only ever switches off (keyed by any sound in the
/// room it would transmit whatever the microphone hears); and the antenna tuner with Tune, its
/// progress and the SWR it reached, or plainly none on a model without one.
class TransmitControls : public PanelGroup {
    Q_OBJECT

public:
    explicit TransmitControls(RadioController &radio, QWidget *parent = nullptr);

    void followModel() override;

    LevelSlider &micGain() const { return *micGain_; }
    SegmentButton &compressor() const { return *compressor_; }
    LevelSlider &compressorLevel() const { return *compressorLevel_; }
    MeterBar &compressionMeter() const { return *compressionMeter_; }
    QToolButton &voxOff() const { return *voxOff_; }
    SegmentButton &tuner() const { return *tuner_; }
    QToolButton &tune() const { return *tune_; }
    /// The tuner's progress and the SWR, or why there is no tuner.
    QLabel &tunerStatus() const { return *tunerStatus_; }

private:
    void showTuner();
    void showVox();

    LevelSlider *micGain_;
    SegmentButton *compressor_;
    LevelSlider *compressorLevel_;
    MeterBar *compressionMeter_;
    QToolButton *voxOff_;
    SegmentButton *tuner_;
    QToolButton *tune_;
    QLabel *tunerStatus_;
    bool wasTuning_ = false;
    QString tuneResult_;
};

} // namespace orvane
