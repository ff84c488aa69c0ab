#pragma once

#include "SpectrumFrame.h"
#include "protocol/Bytes.h"
#include "protocol/FrequencyRange.h"

#include <cstdint>
#include <optional>

namespace orvane {

/// Collects the divisions of the radio's scope waveform data (command 0x27, sub-command 0x00)
/// into whole sweeps.
///
/// A payload, with the sub-command byte already removed, is: scope selector (ignored), division
/// number and division count (one BCD byte each), then for division 1 a header (mode, two
/// 5-byte BCD frequencies, out-of-range flag) and for every division the amplitude bytes. A sweep
/// may travel in one division or in several, numbered from 1.
///
/// Malformed input is never an error: a payload too short to read is ignored, and a division
/// out of order abandons the sweep in progress until the next division 1. A division whose
/// numbers or header no radio sends (a digit above 9, division 0 or past the count, a mode
/// the scope does not have, a frequency outside the tunable range) is damaged: it abandons the
/// sweep in progress too, and it and every payload too short to read are counted.
class ScopeAssembler {
public:
    /// Consumes one payload; returns the sweep it completes, if any. A completed sweep has at
    /// least one point and lowerEdge < upperEdge.
    std::optional<SpectrumFrame> add(ByteView payload);

    /// Back to the state of a new assembler, the count of damaged divisions too; a sweep in
    /// progress is dropped. The tunable range stays.
    void reset();

    /// Where the radio can be tuned: a centre-mode centre and fixed-mode edges outside it are
    /// damaged. Without a call, any ten-digit frequency passes.
    void setTunableRange(FrequencyRange range) { tunable_ = range; }

    /// Payloads taken as damaged since the assembler was made or reset.
    std::int64_t damagedDivisions() const { return damaged_; }

private:
    /// Counts a damaged division and abandons the sweep in progress.
    std::optional<SpectrumFrame> damaged();
    /// Reads a full-length division 1; false when its header is damaged.
    bool startSweep(ByteView payload);

    /// Number of the division expected next; 0 while no sweep is being collected.
    std::int64_t expectedSequence_ = 0;
    /// Raw amplitude bytes of the sweep being collected, 0xA0 = full scale.
    Bytes points_;
    std::int64_t lowerEdge_ = 0;
    std::int64_t upperEdge_ = 0;
    bool isOutOfRange_ = false;
    bool isCentered_ = false;
    FrequencyRange tunable_{0, 9'999'999'999};
    std::int64_t damaged_ = 0;
};

} // namespace orvane
