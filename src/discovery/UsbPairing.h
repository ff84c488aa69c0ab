#pragma once

#include "audio/AudioDevice.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// Where a device sits on the USB tree, as the device tree names it. Either form does; both
/// empty means the device's place is not known.
struct UsbPlace {
    /// Its sysfs path, with or without the leading "/sys"
    /// ("/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.1/1-2.1:1.0/ttyUSB0/tty/ttyUSB0").
    std::string sysfsPath;
    /// Its persistent bus path ("pci-0000:00:14.0-usb-0:2.1:1.0"), as udev's ID_PATH and the
    /// audio server's device.bus_path give it.
    std::string busPath;

    bool operator==(const UsbPlace &) const = default;
};

/// A radio's serial port and its place.
struct SerialPortNode {
    std::string port;
    UsbPlace place;
};

/// One side of a sound device and its place.
struct SoundDeviceNode {
    AudioDevice device;
    AudioDirection direction = AudioDirection::input;
    UsbPlace place;
};

/// The codec found for one serial port.
struct RadioSound {
    std::optional<AudioDevice> input;
    std::optional<AudioDevice> output;
};

/// The USB device a place lies in ("/devices/…/usb1/1-2/1-2.1", "pci-0000:00:14.0-usb-0:2.1"),
/// and the hub that device is plugged into when that hub is not the computer's own (root) hub.
/// Empty when the place is not on USB.
struct UsbDevicePlace {
    std::string device;
    std::string hub;
};
UsbDevicePlace usbDevicePlace(const UsbPlace &place);

/// The codec of the radio on each port, in the order of `ports`. A radio's serial bridge and its
/// codec are one USB device, or two behind the radio's own hub: a codec in the same device wins,
/// then one behind the same hub (one whose name looks like a radio's first), so two identical
/// radios each get their own. Where the place of the port or of the codecs is not known, the
/// codec is chosen by name (`radioDevice`), among those no other port took by place.
std::vector<RadioSound> pairSoundDevices(const std::vector<SerialPortNode> &ports,
                                         const std::vector<SoundDeviceNode> &sounds);

} // namespace orvane
