#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

/// Operating modes by their CI-V mode code.
enum class OperatingMode : std::uint8_t {
    lsb = 0x00,
    usb = 0x01,
    am = 0x02,
    cw = 0x03,
    rtty = 0x04,
    fm = 0x05,
    wfm = 0x06,
    cwR = 0x07,
    rttyR = 0x08,
    dv = 0x17,
};

inline constexpr std::array<OperatingMode, 10> allOperatingModes = {
    OperatingMode::lsb,   OperatingMode::usb, OperatingMode::am,  OperatingMode::cw,
    OperatingMode::rtty,  OperatingMode::fm,  OperatingMode::wfm, OperatingMode::cwR,
    OperatingMode::rttyR, OperatingMode::dv};

struct WidthIndexRange {
    std::int64_t lowest;
    std::int64_t highest;
};

/// The mode for a code the radio reports; none for codes without a mode of ours.
std::optional<OperatingMode> operatingMode(std::uint8_t code);

constexpr std::uint8_t code(OperatingMode mode) {
    return static_cast<std::uint8_t>(mode);
}
std::string_view label(OperatingMode mode);
/// Whether the computer's audio may key the transmitter in this mode.
bool canTransmitComputerAudio(OperatingMode mode);
bool hasAdjustableWidth(OperatingMode mode);
/// Valid filter-width indices (CI-V 0x1A 0x03); none for modes with a fixed width.
std::optional<WidthIndexRange> widthIndexRange(OperatingMode mode);
/// Filter width in Hz for a width index. Meaningful for modes with an adjustable width.
std::int64_t filterWidthHz(OperatingMode mode, std::int64_t index);

} // namespace orvane
