#pragma once

#include "audio/AudioDevice.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// One entry of a device picker: the UID the settings store (empty for the system's or the
/// automatic choice) and what the picker shows.
struct DeviceOption {
    QString uid;
    QString title;

    bool operator==(const DeviceOption &) const = default;
};

/// "System Default (<name>)", or "System Default" when the system names no default device.
QString systemDefaultTitle(const std::optional<std::string> &defaultName);
/// "Automatic (<name>)" for the device the radio rule picks, or "Automatic (none found)".
QString automaticTitle(const std::optional<AudioDevice> &radio);

/// `firstTitle` for the empty UID, then one option per device; a stored UID that no listed
/// device has is appended as "Unavailable Device", so an unplugged device stays selected and
/// the operator sees that something is configured.
std::vector<DeviceOption> deviceOptions(const QString &firstTitle,
                                        const std::vector<AudioDevice> &devices,
                                        const QString &storedUID);

/// The microphone gain to the nearest half decibel: "0 dB", "+0.5 dB", "-20.0 dB".
QString gainText(double gainDB);

} // namespace orvane
