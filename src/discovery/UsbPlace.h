#pragma once

#include <string>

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

/// The USB device a place lies in ("/devices/…/usb1/1-2/1-2.1", "pci-0000:00:14.0-usb-0:2.1"),
/// and the hub that device is plugged into when that hub is not the computer's own (root) hub.
/// Empty when the place is not on USB.
struct UsbDevicePlace {
    std::string device;
    std::string hub;
};
UsbDevicePlace usbDevicePlace(const UsbPlace &place);
/// The same from one form: a sysfs path, or a bus path.
UsbDevicePlace usbDeviceInSysfsPath(std::string path);
UsbDevicePlace usbDeviceInBusPath(const std::string &path);

} // namespace orvane
