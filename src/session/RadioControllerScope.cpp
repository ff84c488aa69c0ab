/*
 * Drives the radio's spectrum scope over command 0x27 and turns its waveform frames into the
 * spectrum and the waterfall. Settings go out through send, while scopeFrame gathers incoming
 * parts in scope_ until a sweep is complete, appends it to the waterfall and hands the processed
 * form to setSpectrum at a limited rate. The edges held in spectrum_ feed zoom, and the times of
 * the last request and the last frame tell the poll loop when to switch the scope on again.
 */
#include "RadioController.h"

#include "protocol/BCD.h"

#include <array>

namespace orvane {

namespace {

constexpr std::uint8_t scopeCommand = 0x27;
constexpr std::uint8_t waveformSubCommand = 0x00;
constexpr std::uint8_t mainScope = 0x00;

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

// Stamping the request time gives the radio a full scopeStallLimit to answer before isScopeStalled
// can report a stall again.
void RadioController::enableScope() {
    lastScopeRequest_ = clock_.now();
    const std::uint8_t scopeOn[] = {0x10, 0x01};
    const std::uint8_t dataOutputOn[] = {0x11, 0x01};
    send(scopeCommand, scopeOn);
    send(scopeCommand, dataOutputOn);
}

void RadioController::sendScopeDataOff() {
    const std::uint8_t dataOutputOff[] = {0x11, 0x00};
    send(scopeCommand, dataOutputOff);
}

void RadioController::setScopeSpan(std::int64_t halfSpan) {
    if (!status_.isConnected())
        return;
    Bytes payload{0x15, mainScope};
    const auto span = bcdLittleEndian(halfSpan, 5);
    payload.insert(payload.end(), span.begin(), span.end());
    send(scopeCommand, payload);
}

void RadioController::setScopeCentered(bool isCentered) {
    if (!status_.isConnected())
        return;
    const std::uint8_t payload[] = {0x14, mainScope,
                                    isCentered ? std::uint8_t{0} : std::uint8_t{1}};
    send(scopeCommand, payload);
}

// A width of 200'000 zooms in to 50'000, since 100'001 is the first bound it exceeds, and out to
// 250'000, since 500'000 is the first bound above it. Past either end of the tables no row matches
// and the result is empty.
std::optional<std::int64_t> RadioController::zoomedHalfSpan(std::int64_t width, bool in) {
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

void RadioController::zoom(bool in) {
    if (!spectrum_ || !spectrum_->isCentered)
        return;
    if (const auto halfSpan = zoomedHalfSpan(spectrum_->upperEdge - spectrum_->lowerEdge, in))
        setScopeSpan(*halfSpan);
}

// Both ages must exceed the limit; with the frame age alone, endOfPollCycle would repeat the
// request before the radio could answer it.
bool RadioController::isScopeStalled() const {
    const auto now = clock_.now();
    return now - lastScopeFrame_ > scopeStallLimit && now - lastScopeRequest_ > scopeStallLimit;
}

void RadioController::scopeFrame(const CIVFrame &frame) {
    // Other 0x27 frames are the radio's answers to our scope settings.
    if (frame.payload.empty() || frame.payload[0] != waveformSubCommand)
        return;
    const auto now = clock_.now();
    // Stamped before the sweep is known to be complete, so partial sweeps also count as a sign of
    // life.
    lastScopeFrame_ = now;
    const auto sweep = scope_.add(ByteView(frame.payload).subspan(1));
    if (!sweep)
        return;
    // The waterfall never mixes spans or modes.
    if (spectrum_ &&
        (spectrum_->upperEdge - spectrum_->lowerEdge != sweep->upperEdge - sweep->lowerEdge ||
         spectrum_->isCentered != sweep->isCentered))
        waterfall_.reset();
    waterfall_.append(sweep->points, sweep->lowerEdge, sweep->upperEdge);
    // Runs ahead of the rate limit, so sweeps that are not shown still pass through the processor.
    auto processed = spectrumProcessor_.process(*sweep, now);
    if (!refreshLimit_.admit(now, spectrumProcessor_.settings().refreshRate))
        return;
    setSpectrum(std::move(processed));
}

} // namespace orvane
