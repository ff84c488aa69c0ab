#include "ScopeAssembler.h"

#include "protocol/BCD.h"

#include <algorithm>

namespace orvane {

namespace {

// Offsets within the waveform payload (the sub-command byte already removed).
constexpr std::size_t divisionOffset = 1;
constexpr std::size_t divisionCountOffset = 2;
constexpr std::size_t commonLength = 3;
constexpr std::size_t modeOffset = 3;
constexpr std::size_t firstFrequencyOffset = 4;
constexpr std::size_t secondFrequencyOffset = 9;
constexpr std::size_t frequencyLength = 5;
constexpr std::size_t outOfRangeOffset = 14;
constexpr std::size_t headerLength = 15;

constexpr std::uint8_t centreMode = 0x00;
/// Centre, fixed, scroll-centre and scroll-fixed: the scope's modes.
constexpr std::uint8_t highestMode = 0x03;
/// The radio's full-scale amplitude byte; larger bytes clamp to full scale.
constexpr float fullScaleByte = 160.0F;

} // namespace

std::optional<SpectrumFrame> ScopeAssembler::add(ByteView payload) {
    // Too short to read is also too short to judge the sweep in progress by.
    if (payload.size() < commonLength) {
        ++damaged_;
        return std::nullopt;
    }
    const auto numbers = payload.subspan(divisionOffset, 2);
    if (!isDecimal(numbers))
        return damaged();
    const std::int64_t division = bcdByteValue(payload[divisionOffset]);
    const std::int64_t divisionCount = bcdByteValue(payload[divisionCountOffset]);
    if (division < 1 || division > divisionCount)
        return damaged();

    if (division == 1) {
        // A truncated header leaves whatever sweep is in progress alone.
        if (payload.size() < headerLength) {
            ++damaged_;
            return std::nullopt;
        }
        if (!startSweep(payload))
            return damaged();
    } else {
        // Only a sweep in progress can be continued.
        if (expectedSequence_ == 0 || division != expectedSequence_) {
            expectedSequence_ = 0;
            return std::nullopt;
        }
        const auto amplitudes = payload.subspan(commonLength);
        points_.insert(points_.end(), amplitudes.begin(), amplitudes.end());
        expectedSequence_ = division + 1;
    }

    if (division != divisionCount || points_.empty() || lowerEdge_ >= upperEdge_)
        return std::nullopt;

    expectedSequence_ = 0;
    SpectrumFrame frame;
    frame.points.resize(points_.size());
    std::transform(points_.begin(), points_.end(), frame.points.begin(), [](std::uint8_t byte) {
        return std::min(static_cast<float>(byte) / fullScaleByte, 1.0F);
    });
    frame.lowerEdge = lowerEdge_;
    frame.upperEdge = upperEdge_;
    frame.isOutOfRange = isOutOfRange_;
    frame.isCentered = isCentered_;
    return frame;
}

bool ScopeAssembler::startSweep(ByteView payload) {
    const auto mode = payload[modeOffset];
    const auto first =
        checkedBCDLittleEndian(payload.subspan(firstFrequencyOffset, frequencyLength));
    const auto second =
        checkedBCDLittleEndian(payload.subspan(secondFrequencyOffset, frequencyLength));
    if (mode > highestMode || !first || !second)
        return false;
    const bool centred = mode == centreMode;
    // Centre mode sends the centre and the half-span; fixed-edge mode the two edges.
    const bool tunable = centred ? tunable_.contains(*first)
                                 : tunable_.contains(*first) && tunable_.contains(*second);
    if (!tunable)
        return false;
    isOutOfRange_ = payload[outOfRangeOffset] != 0;
    isCentered_ = centred;
    lowerEdge_ = centred ? *first - *second : *first;
    upperEdge_ = centred ? *first + *second : *second;
    const auto amplitudes = payload.subspan(headerLength);
    points_.assign(amplitudes.begin(), amplitudes.end());
    expectedSequence_ = 2;
    return true;
}

std::optional<SpectrumFrame> ScopeAssembler::damaged() {
    ++damaged_;
    expectedSequence_ = 0;
    return std::nullopt;
}

void ScopeAssembler::reset() {
    const auto tunable = tunable_;
    *this = ScopeAssembler();
    tunable_ = tunable;
}

} // namespace orvane
