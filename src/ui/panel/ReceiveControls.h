#pragma once

#include "PanelGroup.h"

class QToolButton;

namespace orvane {

class AppSettings;

/// The receiver's group: squelch with whether it is open, the noise blanker and noise
/// reduction with their levels, the auto and manual notch with its position, twin PBT with a
/// centre reset, and over USB the radio's own loudspeaker (its AF gain, not this computer's).
class ReceiveControls : public PanelGroup {
    Q_OBJECT

public:
    ReceiveControls(RadioController &radio, const AppSettings &settings, QWidget *parent = nullptr);

    void followModel() override;

    LevelSlider &radioSpeaker() const { return *radioSpeaker_; }
    LevelSlider &squelch() const { return *squelch_; }
    SegmentButton &noiseBlanker() const { return *noiseBlanker_; }
    LevelSlider &noiseBlankerLevel() const { return *noiseBlankerLevel_; }
    SegmentButton &noiseReduction() const { return *noiseReduction_; }
    LevelSlider &noiseReductionLevel() const { return *noiseReductionLevel_; }
    SegmentButton &autoNotch() const { return *autoNotch_; }
    SegmentButton &manualNotch() const { return *manualNotch_; }
    LevelSlider &notchPosition() const { return *notchPosition_; }
    LevelSlider &pbtInner() const { return *pbtInner_; }
    LevelSlider &pbtOuter() const { return *pbtOuter_; }
    QToolButton &pbtCentreButton() const { return *pbtCentre_; }

    /// The PBT knob's shift as the operator reads it ("+350 Hz", "0 Hz").
    static QString pbtText(const RadioState &state, std::optional<std::int64_t> level);

private:
    const AppSettings &settings_;
    LevelSlider *radioSpeaker_;
    LevelSlider *squelch_;
    SegmentButton *noiseBlanker_;
    LevelSlider *noiseBlankerLevel_;
    SegmentButton *noiseReduction_;
    LevelSlider *noiseReductionLevel_;
    SegmentButton *autoNotch_;
    SegmentButton *manualNotch_;
    LevelSlider *notchPosition_;
    LevelSlider *pbtInner_;
    LevelSlider *pbtOuter_;
    QToolButton *pbtCentre_;
};

} // namespace orvane
