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
/// The radio's full-scale amplitude byte; larger bytes clamp to full scale.
constexpr float fullScaleByte = 160.0F;

} // namespace

std::optional<SpectrumFrame> ScopeAssembler::add(ByteView payload) {
    if (payload.size() < commonLength)
        return std::nullopt;
    const std::int64_t division = bcdByteValue(payload[divisionOffset]);
    const std::int64_t divisionCount = bcdByteValue(payload[divisionCountOffset]);

    if (division == 1) {
        // A truncated header leaves whatever sweep is in progress alone.
        if (payload.size() < headerLength)
            return std::nullopt;
        const std::int64_t first =
            decodeBCDLittleEndian(payload.subspan(firstFrequencyOffset, frequencyLength));
        const std::int64_t second =
            decodeBCDLittleEndian(payload.subspan(secondFrequencyOffset, frequencyLength));
        isOutOfRange_ = payload[outOfRangeOffset] != 0;
        isCentered_ = payload[modeOffset] == centreMode;
        // Centre mode sends the centre and the half-span; fixed-edge mode the two edges.
        lowerEdge_ = isCentered_ ? first - second : first;
        upperEdge_ = isCentered_ ? first + second : second;
        const auto amplitudes = payload.subspan(headerLength);
        points_.assign(amplitudes.begin(), amplitudes.end());
        expectedSequence_ = 2;
    } else {
        // Only a sweep in progress can be continued: a division 0 while idle would otherwise
        // match the idle marker and glue its bytes onto the previous sweep's.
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

void ScopeAssembler::reset() {
    *this = ScopeAssembler();
}

} // namespace orvane
