/*
 * Turns the radio's scope frames into a waterfall and a published trace, and keeps the stream
 * alive. Each waveform frame goes to the assembler. A completed sweep is added raw to the
 * waterfall and then processed into a trace, which replaces the published spectrum only when the
 * refresh limit admits it and it differs. Separate times for the last frame and the last request
 * drive stall detection, which relies on `enableIfStalled` being called repeatedly.
 */
#include "ScopeSession.h"

#include <array>
#include <utility>

namespace orvane {

namespace {

struct ZoomStep {
    std::int64_t width; // Hz: the bound of the width range this row covers
    std::int64_t halfSpan;
};

/// Zooming in: the first row whose width the spectrum exceeds gives the next narrower span.
constexpr std::array<ZoomStep, 8> zoomInSteps = {{
    {1'000'001, 500'000},
    {500'001, 250'000},
    {200'001, 100'000},
    {100'001, 50'000},
    {50'001, 25'000},
    {20'001, 10'000},
    {10'001, 5'000},
    {5'001, 2'500},
}};

/// Zooming out: the first row whose width the spectrum is below gives the next wider span.
constexpr std::array<ZoomStep, 8> zoomOutSteps = {{
    {5'000, 2'500},
    {10'000, 5'000},
    {20'000, 10'000},
    {50'000, 25'000},
    {100'000, 50'000},
    {200'000, 100'000},
    {500'000, 250'000},
    {1'000'000, 500'000},
}};

} // namespace

ScopeSession::ScopeSession(Clock &clock, Send send)
    : clock_(clock)
    , send_(std::move(send))
    , lastFrame_(clock.now())
    , lastRequest_(clock.now()) {}

bool ScopeSession::reset() {
    waterfall_.reset();
    processor_.reset();
    refreshLimit_.reset();
    assembler_.reset();
    stalled_ = false;
    const bool hadSpectrum = spectrum_.has_value();
    spectrum_.reset();
    return hadSpectrum;
}

void ScopeSession::start() {
    // Gives the new connection a full `stallLimit` to deliver its first frame, since `reset`
    // leaves this time alone.
    lastFrame_ = clock_.now();
    stalled_ = false;
    enable();
}

void ScopeSession::enable() {
    lastRequest_ = clock_.now();
    send_(civ::scopeOn());
    send_(civ::scopeDataOutput(true));
}

bool ScopeSession::enableIfStalled() {
    const auto now = clock_.now();
    // `exchange` stores the new verdict and hands back the old one, so the return below can report
    // a change in either direction.
    const bool wasStalled = std::exchange(stalled_, now - lastFrame_ > stallLimit);
    // `enable` renews `lastRequest_`, so frequent calls during a stall still send at most one
    // request per `stallLimit`.
    if (stalled_ && now - lastRequest_ > stallLimit)
        enable();
    return stalled_ != wasStalled;
}

void ScopeSession::sendDataOff() {
    send_(civ::scopeDataOutput(false));
}

bool ScopeSession::take(const CIVFrame &frame) {
    // Other scope frames are the radio's answers to our scope settings.
    if (frame.payload.empty() || frame.payload[0] != civcode::scopeWaveform)
        return false;
    const auto now = clock_.now();
    // Any waveform frame proves the stream is alive, even one that completes no sweep.
    lastFrame_ = now;
    stalled_ = false;
    const auto sweep = assembler_.add(ByteView(frame.payload).subspan(1));
    if (!sweep)
        return false;
    // The waterfall never mixes spans or modes.
    if (spectrum_ &&
        (spectrum_->upperEdge - spectrum_->lowerEdge != sweep->upperEdge - sweep->lowerEdge ||
         spectrum_->isCentered != sweep->isCentered))
        waterfall_.reset();
    waterfall_.append(sweep->points, sweep->lowerEdge, sweep->upperEdge);
    // Runs for every sweep, including those the refresh limit then holds back, so they still count
    // in the average and peak hold.
    auto processed = processor_.process(*sweep, now);
    if (!refreshLimit_.admit(now, processor_.settings().refreshRate) || spectrum_ == processed)
        return false;
    spectrum_ = std::move(processed);
    return true;
}

void ScopeSession::setModel(RadioModel model) {
    assembler_.setTunableRange({minimumFrequency, maximumFrequency(model)});
}

std::optional<std::int64_t> ScopeSession::zoomedHalfSpan(bool in) const {
    if (!spectrum_ || !spectrum_->isCentered)
        return std::nullopt;
    return zoomedHalfSpan(spectrum_->upperEdge - spectrum_->lowerEdge, in);
}

// A 20,000 Hz spectrum zooms in to half-span 5,000 (20,000 > 10,001) and out to 25,000 (20,000 <
// 50,000).
std::optional<std::int64_t> ScopeSession::zoomedHalfSpan(std::int64_t width, bool in) {
    if (in) {
        for (const auto &step : zoomInSteps) {
            if (width > step.width)
                return step.halfSpan;
        }
        return std::nullopt;
    }
    for (const auto &step : zoomOutSteps) {
        if (width < step.width)
            return step.halfSpan;
    }
    return std::nullopt;
}

} // namespace orvane
