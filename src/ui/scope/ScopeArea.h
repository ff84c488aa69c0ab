#pragma once

#include "protocol/RadioState.h"

#include <QWidget>

class QSplitter;

namespace orvane {

class AppSettings;
class FrequencyRulerView;
class RadioController;
class ScopeControls;
class ScopePointer;
class SpectrumView;
class WaterfallView;

/// The scope as the main window holds it: the spectrum (at least 220 points high), the frequency
/// ruler (20 points) and the waterfall (at least 150 points), stacked, with a divider the
/// operator drags between the ruler and the waterfall. The spectrum and ruler keep their share
/// of the height as the area grows (`split`, kept in the settings once bound), so a larger
/// window shows a taller trace and not only a longer waterfall.
///
/// The waterfall can give up room (`setRoomLent`) for something the window shows for a while
/// below it, such as a banner, so that the window keeps its size and the trace its height.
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
    /// The divider's height, counted in the waterfall's least height.
    static constexpr int dividerWidth = 3;
    /// The least the waterfall keeps while it lends room.
    static constexpr int leastWaterfallHeight = 40;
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
    /// The divider between the ruler and the waterfall.
    QSplitter &splitter() const { return *splitter_; }

    /// The share of the height above the divider, 0...1; what the settings hold once bound.
    double split() const { return split_; }
    void setSplit(double share);

    /// Lends `height` points of the area's height to what the window shows below it for a
    /// while: the waterfall gives them up (its least height falls by as much, down to
    /// `leastWaterfallHeight`) and the spectrum keeps its height.
    void setRoomLent(int height);
    int roomLent() const { return roomLent_; }
    /// The area's least height once it lends `height` points: for a window that must know it
    /// before the area is told.
    int minimumHeightLending(int height) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeSpectrum();
    void takeState(RadioStateFields fields);
    void showOffsets();
    void applySplit();

    SpectrumView *spectrum_;
    FrequencyRulerView *ruler_;
    WaterfallView *waterfall_;
    RadioController *radio_ = nullptr;
    ScopeControls *controls_ = nullptr;
    ScopePointer *pointer_ = nullptr;
    AppSettings *settings_ = nullptr;
    QSplitter *splitter_;
    double split_ = 0.45;
    int roomLent_ = 0;
};

} // namespace orvane
