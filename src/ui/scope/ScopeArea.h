#pragma once

#include "protocol/RadioState.h"

#include <QWidget>

namespace orvane {

class AppSettings;
class FrequencyRulerView;
class RadioController;
class ScopeControls;
class ScopePointer;
class SpectrumView;
class WaterfallView;

/// The scope as the main window holds it: the spectrum (220 points high), the frequency ruler
/// (20 points) and the waterfall (at least 150 points, taking the rest), stacked without
/// spacing.
///
/// Unbound, the views are the area's children for whoever owns the area to feed. Bound to a
/// controller, the area feeds them itself, each view only with what changed for it: the
/// published spectrum, the tuned frequency and passband, the waterfall and the display offsets
/// that move all three at once while tuning in centre mode. It then also shows the scope bar
/// over its top-left corner while there is a spectrum, and turns the pointer over the views
/// into tuning and zooming (`ScopePointer`).
class ScopeArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int spectrumHeight = 220;
    static constexpr int rulerHeight = 20;
    static constexpr int minimumWaterfallHeight = 150;
    /// Between the scope bar and the scope's edges.
    static constexpr int controlsMargin = 6;

    explicit ScopeArea(QWidget *parent = nullptr);
    ~ScopeArea() override;

    /// Feeds the views from `radio` and tunes it with the pointer, stepping by the settings'
    /// tuning step. Both must outlive the area. Called once; a second call changes nothing.
    void bind(RadioController &radio, AppSettings &settings);

    SpectrumView &spectrum() const { return *spectrum_; }
    FrequencyRulerView &ruler() const { return *ruler_; }
    WaterfallView &waterfall() const { return *waterfall_; }
    /// The floating scope bar; null until bound.
    ScopeControls *controls() const { return controls_; }

private:
    void takeSpectrum();
    void takeState(RadioStateFields fields);
    void showOffsets();

    SpectrumView *spectrum_;
    FrequencyRulerView *ruler_;
    WaterfallView *waterfall_;
    RadioController *radio_ = nullptr;
    ScopeControls *controls_ = nullptr;
    ScopePointer *pointer_ = nullptr;
};

} // namespace orvane
