#include "ScopeArea.h"

#include "FrequencyRulerView.h"
#include "ScopeControls.h"
#include "ScopePointer.h"
#include "ScopeTuning.h"
#include "SpectrumView.h"
#include "WaterfallView.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

/// The fields the views show: the marker, and the passband that mode and filter shape.
constexpr RadioStateFields tuningFields{
    RadioStateField::frequency, RadioStateField::modeCode,
    RadioStateField::filter,    RadioStateField::filterWidthIndex,
    RadioStateField::split,     RadioStateField::otherFrequency,
    RadioStateField::xitOn,     RadioStateField::ritOffset,
    RadioStateField::pbtInner,  RadioStateField::pbtOuter};

/// How much of `room` the waterfall's least height gives up.
int yielded(int room) {
    return std::clamp(room, 0,
                      ScopeArea::minimumWaterfallHeight - ScopeArea::dividerWidth -
                          ScopeArea::leastWaterfallHeight);
}

} // namespace

ScopeArea::ScopeArea(QWidget *parent)
    : QWidget(parent)
    , spectrum_(new SpectrumView)
    , ruler_(new FrequencyRulerView)
    , waterfall_(new WaterfallView)
    , splitter_(new QSplitter(Qt::Vertical, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *trace = new QWidget;
    auto *traceLayout = new QVBoxLayout(trace);
    traceLayout->setContentsMargins(0, 0, 0, 0);
    traceLayout->setSpacing(0);
    spectrum_->setMinimumHeight(spectrumHeight);
    spectrum_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ruler_->setFixedHeight(rulerHeight);
    // The divider is part of the waterfall's least height.
    waterfall_->setMinimumHeight(minimumWaterfallHeight - splitter_->handleWidth());
    traceLayout->addWidget(spectrum_, 1);
    traceLayout->addWidget(ruler_);
    splitter_->addWidget(trace);
    splitter_->addWidget(waterfall_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(dividerWidth);
    splitter_->setAccessibleName(tr("Divider between spectrum and waterfall"));
    // The handle on the scope's black reads as a thin grey line on any desktop; the styles
    // draw it in the window's colour, a bright bar across the scope on a light desktop.
    splitter_->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #3a3a3a; }"));
    layout->addWidget(splitter_);
    // Only a drag moves the share; a resize keeps it.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        const auto sizes = splitter_->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total <= 0)
            return;
        split_ = static_cast<double>(sizes.value(0)) / (total + roomLent_);
        if (settings_ != nullptr)
            settings_->setScopeSplit(split_);
    });
}

ScopeArea::~ScopeArea() = default;

void ScopeArea::bind(RadioController &radio, AppSettings &settings) {
    if (radio_ != nullptr)
        return;
    radio_ = &radio;
    settings_ = &settings;
    setSplit(settings.scopeSplit());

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

void ScopeArea::setSplit(double share) {
    if (!std::isfinite(share))
        return;
    split_ = std::clamp(share, 0.0, 1.0);
    applySplit();
}

void ScopeArea::setRoomLent(int height) {
    height = std::max(height, 0);
    if (height == roomLent_)
        return;
    roomLent_ = height;
    waterfall_->setMinimumHeight(minimumWaterfallHeight - dividerWidth - yielded(roomLent_));
    // At once, not when the posted layout requests come round: the window must see the lower
    // least height before the banner's own height reaches it, or it grows for the banner.
    splitter_->updateGeometry();
    updateGeometry();
    applySplit();
}

int ScopeArea::minimumHeightLending(int height) const {
    return minimumSizeHint().height() + yielded(roomLent_) - yielded(height);
}

void ScopeArea::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applySplit();
}

void ScopeArea::applySplit() {
    // The layout has already given the splitter the area's new size. The share is of the
    // height the area has when it lends nothing, so that only the waterfall gives up room.
    const int total = splitter_->height() - splitter_->handleWidth();
    if (total <= 0)
        return;
    const int above = static_cast<int>(std::lround(split_ * (total + roomLent_)));
    splitter_->setSizes({above, total - above});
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
    spectrum_->setTransmitFrequency(state.split.value_or(false) ? transmitFrequency(state)
                                                                : std::nullopt);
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
