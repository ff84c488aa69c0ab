#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// An audio device as the settings store it: the server's persistent device name as `uid` and
/// its human-readable description as `name`.
struct AudioDevice {
    std::string uid;
    std::string name;

    bool operator==(const AudioDevice &) const = default;
};

enum class AudioDirection { input, output };

/// A device as the audio server knows it right now. Sink and source indices are separate
/// number spaces, so the direction is part of the id.
struct AudioDeviceID {
    AudioDirection direction;
    std::uint32_t index;

    bool operator==(const AudioDeviceID &) const = default;
};

/// Every capture device (sources, without the monitors of outputs), sorted by name the way a
/// file browser sorts: case-insensitive, numbers by value. Empty when the server is unreachable.
std::vector<AudioDevice> inputDevices();
/// Every playback device (sinks), sorted like `inputDevices`.
std::vector<AudioDevice> outputDevices();

/// The first device of `devices`, in list order, whose name contains "USB Audio CODEC",
/// "IC-7760" or "IC-705", ignoring case.
std::optional<AudioDevice> radioDevice(const std::vector<AudioDevice> &devices);
/// The output device with exactly `uid`; otherwise, for the UID of an input, the output on the
/// same sound card (the other side of the radio's codec), or else the one named like it with
/// "output" for its first "input"; otherwise (empty or unknown) the radio among outputs.
std::optional<AudioDevice> outputDevice(const std::string &uid);
/// The device the server knows by `uid`, looked up among sources, then sinks. Absent for an
/// empty UID (without asking the server), an unknown one, or an unreachable server.
std::optional<AudioDeviceID> deviceID(const std::string &uid);
/// Description of the server's default source or sink; absent if none or unreachable.
std::optional<std::string> defaultDeviceName(AudioDirection direction);

/// Sorts in place by name, case-insensitively with numbers compared by value.
void sortDevicesByName(std::vector<AudioDevice> &devices);

} // namespace orvane

template <> struct std::hash<orvane::AudioDevice> {
    std::size_t operator()(const orvane::AudioDevice &device) const noexcept {
        std::size_t h = std::hash<std::string>{}(device.uid);
        return h ^ (std::hash<std::string>{}(device.name) + 0x9e3779b97f4a7c15ULL + (h << 6) +
                    (h >> 2));
    }
};
