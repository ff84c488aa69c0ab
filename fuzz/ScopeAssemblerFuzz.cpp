// Feeds scope waveform payloads to one assembler and runs every finished sweep through the
// processor and the waterfall, checking what each stage promises its consumers.
//
// Input: three setting bytes (averaging sweeps, peak decay, seconds between sweeps, the top
// bit of the first also switching peak hold off), then payloads, each a length byte followed
// by that many bytes (the last one may be cut short).

#include "protocol/BCD.h"
#include "spectrum/ScopeAssembler.h"
#include "spectrum/SpectrumProcessor.h"
#include "spectrum/Waterfall.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using namespace orvane;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

/// What the most recent readable division 1 announced, decoded here independently.
struct Header {
    std::int64_t lowerEdge;
    std::int64_t upperEdge;
    bool isCentered;
    bool isOutOfRange;
};

/// A division 1 the radio could have sent: decimal numbers, a scope mode, decimal frequencies.
std::optional<Header> readHeader(ByteView payload) {
    if (payload.size() < 15 || payload[1] != 0x01 || !isDecimal(payload.subspan(2, 1)) ||
        payload[2] == 0x00 || payload[3] > 0x03)
        return std::nullopt;
    const bool centred = payload[3] == 0;
    const auto first = checkedBCDLittleEndian(payload.subspan(4, 5));
    const auto second = checkedBCDLittleEndian(payload.subspan(9, 5));
    if (!first || !second)
        return std::nullopt;
    return Header{centred ? *first - *second : *first, centred ? *first + *second : *second,
                  centred, payload[14] != 0};
}

void checkInUnitRange(const std::vector<float> &values) {
    for (const float v : values)
        check(!std::isnan(v) && v >= 0.0F && v <= 1.0F);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 3)
        return 0;
    SpectrumDisplaySettings settings;
    settings.averagingSweeps = data[0] % 32 - 4; // some below 2: no averaging
    settings.showsPeakHold = (data[0] & 0x80) == 0;
    settings.peakDecayPerSecond = data[1] / 255.0;
    const auto gap = std::chrono::milliseconds(data[2] * 10);

    ScopeAssembler assembler;
    SpectrumProcessor processor;
    processor.setSettings(settings);
    Waterfall waterfall;
    SpectrumProcessor::Clock::time_point now{};
    std::optional<Header> header;

    std::size_t at = 3;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const ByteView payload(data + at + 1, length);
        at += 1 + length;

        if (const auto announced = readHeader(payload))
            header = announced;
        const auto damagedBefore = assembler.damagedDivisions();
        const auto frame = assembler.add(payload);
        const auto damaged = assembler.damagedDivisions() - damagedBefore;
        check(damaged == 0 || damaged == 1);
        // Numbers no radio sends never complete a sweep.
        if (payload.size() < 3 || !isDecimal(payload.subspan(1, 2)))
            check(damaged == 1 && !frame);
        if (!frame)
            continue;
        check(damaged == 0);

        check(!frame->points.empty());
        check(frame->lowerEdge < frame->upperEdge);
        check(!frame->peaks);
        checkInUnitRange(frame->points);
        // A sweep carries the edges and flags of the division 1 that started it.
        check(header.has_value());
        check(frame->isCentered == header->isCentered);
        check(frame->isOutOfRange == header->isOutOfRange);
        check(frame->lowerEdge == header->lowerEdge && frame->upperEdge == header->upperEdge);

        now += gap;
        const SpectrumFrame shown = processor.process(*frame, now);
        check(shown.points.size() == frame->points.size());
        check(shown.lowerEdge == frame->lowerEdge && shown.upperEdge == frame->upperEdge);
        checkInUnitRange(shown.points);
        check(shown.peaks.has_value() == settings.showsPeakHold);
        if (shown.peaks) {
            check(shown.peaks->size() == shown.points.size());
            checkInUnitRange(*shown.peaks);
            for (std::size_t i = 0; i < shown.points.size(); ++i)
                check((*shown.peaks)[i] >= frame->points[i]);
        }

        waterfall.append(frame->points, frame->lowerEdge, frame->upperEdge);
        const QImage image = waterfall.image();
        check(image.width() == static_cast<int>(frame->points.size()));
        check(image.height() == Waterfall::rows);
        check(waterfall.span() == frame->upperEdge - frame->lowerEdge);
        check(waterfall.lowerEdge().has_value());
        // Re-alignment moves the left column by whole pixels only: never more than half a
        // pixel from the sweep's own lower edge.
        const double pixelWidth =
            static_cast<double>(waterfall.span()) /
            static_cast<double>(std::max<std::int64_t>(waterfall.width() - 1, 1));
        if (waterfall.width() >= 2)
            check(std::abs(waterfall.alignedLowerEdge() - static_cast<double>(frame->lowerEdge)) <=
                  pixelWidth / 2 + 1e-6 * pixelWidth + 1.0);
    }
    return 0;
}
