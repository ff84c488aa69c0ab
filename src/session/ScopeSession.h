#pragma once

#include "protocol/CIVCommands.h"
#include "protocol/CIVFrame.h"
#include "protocol/Clock.h"
#include "protocol/RadioModel.h"
#include "spectrum/RefreshRateLimit.h"
#include "spectrum/ScopeAssembler.h"
#include "spectrum/SpectrumProcessor.h"
#include "spectrum/Waterfall.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvane {

/// The radio's scope on our side of the link: switching its data output on (and again when the
/// stream stalls), assembling the waveform frames into sweeps, the waterfall of raw sweeps, the
/// averaged trace with peak hold published at most at the display's refresh rate, and the span
/// steps of the zoom.
///
/// One per controller, on the GUI thread; `reset` starts a connection afresh.
class ScopeSession {
public:
    /// After this long without a scope frame the stream counts as stalled; scope-on is repeated
    /// at most this often.
    static constexpr std::chrono::seconds stallLimit{3};

    using Send = std::function<void(const CIVCommand &command)>;

    ScopeSession(Clock &clock, Send send);

    /// Forgets the spectrum, the waterfall and every sweep in progress; returns whether a
    /// published spectrum went away.
    bool reset();
    /// The connection is open: switches the scope and its data output on.
    void start();
    /// Switches the scope and its data output on.
    void enable();
    /// Repeats `enable` when neither a scope frame nor a request came within `stallLimit`;
    /// returns whether `isStalled` changed.
    bool enableIfStalled();
    /// No scope frame came within `stallLimit`: the trace stands still until one comes, while
    /// `enableIfStalled` keeps asking. Cleared by a frame, `start` and `reset`.
    bool isStalled() const { return stalled_; }
    /// Asks the radio to stop sending scope data, before the connection ends.
    void sendDataOff();

    /// Takes one scope frame (command 0x27); returns whether `spectrum` changed.
    bool take(const CIVFrame &frame);
    /// The radio being driven: its scope cannot show a frequency it cannot be tuned to.
    void setModel(RadioModel model);
    /// Waveform frames dropped as damaged since the last reset.
    std::int64_t damagedDivisions() const { return assembler_.damagedDivisions(); }

    const std::optional<SpectrumFrame> &spectrum() const { return spectrum_; }
    Waterfall &waterfall() { return waterfall_; }
    const SpectrumDisplaySettings &displaySettings() const { return processor_.settings(); }
    void setDisplaySettings(const SpectrumDisplaySettings &settings) {
        processor_.setSettings(settings);
    }

    /// The half-span one standard step narrower or wider than the published spectrum; none
    /// without a spectrum in centre mode or at either end of the steps.
    std::optional<std::int64_t> zoomedHalfSpan(bool in) const;
    /// The half-span a zoom step picks for a spectrum `width` Hz wide; none at either end.
    static std::optional<std::int64_t> zoomedHalfSpan(std::int64_t width, bool in);

private:
    Clock &clock_;
    Send send_;
    ScopeAssembler assembler_;
    SpectrumProcessor processor_;
    RefreshRateLimit refreshLimit_;
    Waterfall waterfall_;
    std::optional<SpectrumFrame> spectrum_;
    MonotonicTime lastFrame_;
    MonotonicTime lastRequest_;
    bool stalled_ = false;
};

} // namespace orvane
