/*
 * Cuts a sysfs path or a bus path down to the USB device it lies in, and to the hub above that
 * device if there is one. The results are prefixes of the input, so two places in the same form
 * can be compared as plain strings. Paths that do not lead through USB give an empty result.
 */
#include "UsbPlace.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

/// "1-2" or "1-2.1.4": a USB device's sysfs name (bus, then its port on each hub down).
bool isUsbDeviceName(std::string_view name) {
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size())
        return false;
    bool lastWasDigit = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            lastWasDigit = true;
        } else if ((c == '-' && i == dash) || (c == '.' && i > dash)) {
            // A separator needs a digit before it: "1-.2" and "1-2..1" are refused.
            if (!lastWasDigit)
                return false;
            lastWasDigit = false;
        } else {
            // The colon refuses interface names such as "1-2.1:1.0", and a second dash ends here
            // too.
            return false;
        }
    }
    return lastWasDigit;
}

} // namespace

UsbDevicePlace usbDeviceInSysfsPath(std::string path) {
    // Drops "/sys" but keeps the slash after it, so both spellings of a path give equal results.
    if (path.rfind("/sys/", 0) == 0)
        path.erase(0, 4);
    std::vector<std::size_t> ends; // where each component ends
    std::vector<std::string_view> names;
    std::size_t start = 0;
    const std::string_view view(path);
    while (start <= view.size()) {
        auto end = view.find('/', start);
        if (end == std::string_view::npos)
            end = view.size();
        names.push_back(view.substr(start, end - start));
        ends.push_back(end);
        start = end + 1;
    }
    // From the end, so the deepest device wins: in "/devices/usb1/1-2/1-2.1/1-2.1:1.0" the device
    // ends at "1-2.1" and the hub at "1-2". For a device directly under "usb1" the hub stays
    // empty, as "usb1" is no device name.
    for (std::size_t i = names.size(); i-- > 0;) {
        if (!isUsbDeviceName(names[i]))
            continue;
        UsbDevicePlace place{path.substr(0, ends[i]), {}};
        if (i > 0 && isUsbDeviceName(names[i - 1]))
            place.hub = path.substr(0, ends[i - 1]);
        return place;
    }
    return {};
}

UsbDevicePlace usbDeviceInBusPath(const std::string &path) {
    static constexpr std::string_view marker = "-usb-";
    const auto at = path.rfind(marker);
    if (at == std::string::npos)
        return {};
    const auto portStart = path.find(':', at + marker.size());
    if (portStart == std::string::npos)
        return {};
    // Without a second colon this is npos, and the device runs to the end of the path.
    const auto portEnd = path.find(':', portStart + 1);
    const auto device = path.substr(0, portEnd);
    if (device.size() == portStart + 1)
        return {};
    UsbDevicePlace place{device, {}};
    const auto lastHop = device.rfind('.');
    // A dot before the port list belongs to the PCI address, as in "14.0". For "…-usb-0:2.1" the
    // hub is "…-usb-0:2"; for "…-usb-0:2" there is none.
    if (lastHop != std::string::npos && lastHop > portStart)
        place.hub = device.substr(0, lastHop);
    return place;
}

UsbDevicePlace usbDevicePlace(const UsbPlace &place) {
    if (!place.sysfsPath.empty())
        return usbDeviceInSysfsPath(place.sysfsPath);
    if (!place.busPath.empty())
        return usbDeviceInBusPath(place.busPath);
    return {};
}

} // namespace orvane
