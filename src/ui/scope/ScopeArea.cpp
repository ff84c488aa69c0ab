#include "ScopeArea.h"

#include "FrequencyRulerView.h"
#include "ScopeControls.h"
#include "ScopePointer.h"
#include "ScopeTuning.h"
#include "SpectrumView.h"
#include "WaterfallView.h"
#include "session/RadioController.h"

#include <QVBoxLayout>

namespace orvane {

namespace {

/// The fields the views show: the marker, and the passband that mode and filter shape.
constexpr RadioStateFields tuningFields{
    RadioStateField::frequency,        RadioStateField::modeCode, RadioStateField::filter,
    RadioStateField::filterWidthIndex, RadioStateField::pbtInner, RadioStateField::pbtOuter};

} // namespace

ScopeArea::ScopeArea(QWidget *parent)
    : QWidget(parent)
    , spectrum_(new SpectrumView)
    , ruler_(new FrequencyRulerView)
    , waterfall_(new WaterfallView) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    spectrum_->setFixedHeight(spectrumHeight);
    ruler_->setFixedHeight(rulerHeight);
    waterfall_->setMinimumHeight(minimumWaterfallHeight);
    layout->addWidget(spectrum_);
    layout->addWidget(ruler_);
    layout->addWidget(waterfall_, 1);
}

ScopeArea::~ScopeArea() = default;

void ScopeArea::bind(RadioController &radio, AppSettings &settings) {
    if (radio_ != nullptr)
        return;
    radio_ = &radio;

    controls_ = new ScopeControls(radio, this);
    controls_->move(controlsMargin, controlsMargin);
    controls_->raise();
    pointer_ = new ScopePointer(*this, radio, settings, {spectrum_, ruler_, waterfall_});

    connect(&radio, &RadioController::spectrumChanged, this, &ScopeArea::takeSpectrum);
    connect(&radio, &RadioController::stateChanged, this, &ScopeArea::takeState);
    auto &waterfall = radio.waterfall();
    // The view follows the waterfall's rows itself, one new row per sweep.
    waterfall_->setSource(&waterfall);
    connect(&waterfall, &Waterfall::lowerEdgeChanged, this, &ScopeArea::showOffsets);
    connect(&waterfall, &Waterfall::spanChanged, this, &ScopeArea::showOffsets);

    takeSpectrum();
    takeState(RadioStateFields::all());
}

void ScopeArea::takeSpectrum() {
    const auto &frame = radio_->spectrum();
    spectrum_->setFrame(frame);
    ruler_->setLowerEdge(frame ? std::optional(frame->lowerEdge) : std::nullopt);
    ruler_->setSpan(frame ? std::optional(frame->upperEdge - frame->lowerEdge) : std::nullopt);
    controls_->setVisible(frame.has_value());
    showOffsets();
}

void ScopeArea::takeState(RadioStateFields fields) {
    // The S-meter and the other levels change many times a second and touch no view here.
    if (!fields.intersects(tuningFields))
        return;
    const auto &state = radio_->state();
    spectrum_->setTunedFrequency(state.frequency);
    // Where the filter sits after the twin PBT, which the operator turns while watching it.
    spectrum_->setPassband(passband(state));
    showOffsets();
}

void ScopeArea::showOffsets() {
    const auto &frame = radio_->spectrum();
    const auto frequency = radio_->state().frequency;
    const double offset = scope::spectrumDisplayOffset(frame, frequency);
    spectrum_->setDisplayOffset(offset);
    ruler_->setDisplayOffset(offset);
    const auto &waterfall = radio_->waterfall();
    waterfall_->setDisplayOffset(
        scope::waterfallDisplayOffset(frame, waterfall.lowerEdge(), waterfall.span(), frequency));
}

} // namespace orvane
