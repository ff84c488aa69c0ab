#pragma once

#include "protocol/RadioModel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// A radio that answered on a serial port: enough to connect to it.
struct FoundRadio {
    std::string port;
    /// Absent for an Icom radio whose answer and port name match no supported model.
    std::optional<RadioModel> model;
    int baudRate = 0;
    std::uint8_t civAddress = 0;
    /// The radio's codec as the audio server names it (device UIDs of its capture and its
    /// playback side); empty when none was found beside the port.
    std::string soundInput;
    std::string soundOutput;
    /// The codec's description, for people.
    std::string soundName;

    bool operator==(const FoundRadio &) const = default;
};

/// The line speeds a probe tries, the radios' own default first: the rates the connection
/// settings offer, which are the ones the supported radios can be set to for CI-V over USB.
inline constexpr std::array<int, 5> probeBaudRates = {115200, 57600, 38400, 19200, 9600};

/// The addresses a probe asks: each supported model's default, in model order.
std::vector<std::uint8_t> defaultProbeAddresses();

/// How one port is probed.
struct ProbeOptions {
    std::vector<int> baudRates{probeBaudRates.begin(), probeBaudRates.end()};
    std::vector<std::uint8_t> addresses = defaultProbeAddresses();
    /// How long an answer may take at one rate before the next is tried: a radio answers in a
    /// few tens of milliseconds, and a port that stays silent must not hold the search up.
    std::chrono::milliseconds replyWait{400};
    /// Where programs leave UUCP lock files (LCK..ttyUSB0) for the ports they hold.
    std::vector<std::filesystem::path> lockDirectories{"/run/lock", "/var/lock"};
};

/// "IC-7300", or "Icom radio" for one of no supported model.
std::string modelText(const std::optional<RadioModel> &model);

} // namespace orvane
