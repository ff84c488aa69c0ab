/*
 * Maps mode codes to modes and answers what each mode allows. widthIndexRange alone decides which
 * modes have an adjustable width, and hasAdjustableWidth just asks it. filterWidthHz checks
 * neither the mode nor the index against that range.
 */
#include "OperatingMode.h"

namespace orvane {

std::optional<OperatingMode> operatingMode(std::uint8_t code) {
    // Searched rather than cast, because the codes have a gap: 0x09 would cast to a value that
    // names no mode.
    for (const auto mode : allOperatingModes) {
        if (static_cast<std::uint8_t>(mode) == code)
            return mode;
    }
    return std::nullopt;
}

std::string_view label(OperatingMode mode) {
    switch (mode) {
    case OperatingMode::lsb:
        return "LSB";
    case OperatingMode::usb:
        return "USB";
    case OperatingMode::am:
        return "AM";
    case OperatingMode::cw:
        return "CW";
    case OperatingMode::rtty:
        return "RTTY";
    case OperatingMode::fm:
        return "FM";
    case OperatingMode::wfm:
        return "WFM";
    case OperatingMode::cwR:
        return "CW-R";
    case OperatingMode::rttyR:
        return "RTTY-R";
    case OperatingMode::dv:
        return "DV";
    }
    // Reached only by a value outside the enumerators, which gets an empty label.
    return {};
}

bool canTransmitComputerAudio(OperatingMode mode) {
    return mode == OperatingMode::lsb || mode == OperatingMode::usb || mode == OperatingMode::am ||
           mode == OperatingMode::fm;
}

bool hasAdjustableWidth(OperatingMode mode) {
    return widthIndexRange(mode).has_value();
}

std::optional<WidthIndexRange> widthIndexRange(OperatingMode mode) {
    switch (mode) {
    case OperatingMode::lsb:
    case OperatingMode::usb:
    case OperatingMode::cw:
    case OperatingMode::cwR:
        return WidthIndexRange{0, 40};
    case OperatingMode::am:
        return WidthIndexRange{0, 49};
    case OperatingMode::rtty:
    case OperatingMode::rttyR:
        return WidthIndexRange{0, 31};
    case OperatingMode::fm:
    case OperatingMode::wfm:
    case OperatingMode::dv:
        return std::nullopt;
    }
    return std::nullopt;
}

// AM runs in even 200 Hz steps, from 200 Hz at index 0 to 10000 Hz at index 49.
std::int64_t filterWidthHz(OperatingMode mode, std::int64_t index) {
    if (mode == OperatingMode::am)
        return (index + 1) * 200;
    // Steps of 50 Hz end at index 9 with 500 Hz; steps of 100 Hz go on from index 10 with 600 Hz,
    // up to 3600 Hz at index 40.
    if (index <= 9)
        return (index + 1) * 50;
    return index * 100 - 400;
}

} // namespace orvane
