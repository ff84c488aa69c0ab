/*
 * Answers two questions with libudev: where on the USB tree a serial port sits, and when a tty or
 * sound device is plugged in or pulled out. A port is looked up by the device number of its node.
 * Events come from udev's monitor socket: a notifier wakes `receive`, which filters them, gives
 * them a place and emits them as `changed`. Both paths share one helper that reads the place. Each
 * class owns its own udev context and releases it last.
 */
#include "UdevDeviceTree.h"

#include <QSocketNotifier>

#include <cstring>

#include <libudev.h>
#include <sys/stat.h>

namespace orvane {

namespace {

/// The place of a device that sits on USB; empty for any other.
UsbPlace usbPlace(udev_device *device) {
    // The parent belongs to `device` and needs no unref of its own.
    if (!udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device"))
        return {};
    UsbPlace place;
    if (const char *path = udev_device_get_devpath(device))
        place.sysfsPath = path;
    if (const char *busPath = udev_device_get_property_value(device, "ID_PATH"))
        place.busPath = busPath;
    return place;
}

} // namespace

UdevDeviceTree::UdevDeviceTree()
    : udev_(udev_new()) {}

UdevDeviceTree::~UdevDeviceTree() {
    if (udev_)
        udev_unref(udev_);
}

UsbPlace UdevDeviceTree::placeOf(const std::string &port) const {
    struct stat status {};
    // Held until the function returns, so the device is released under the lock too.
    const std::lock_guard lock(mutex_);
    if (!udev_ || ::stat(port.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    // `st_rdev` is the number of the device the node stands for, so a symlink such as one under
    // /dev/serial/by-id finds the same device as the node itself.
    udev_device *device = udev_device_new_from_devnum(udev_, 'c', status.st_rdev);
    if (!device)
        return {};
    auto place = usbPlace(device);
    udev_device_unref(device);
    return place;
}

UdevDeviceMonitor::UdevDeviceMonitor(QObject *parent)
    : DeviceMonitor(parent)
    , udev_(udev_new()) {
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "sound", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        // Clearing the pointer makes `isWatching` false and keeps the destructor from releasing
        // the monitor twice.
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &UdevDeviceMonitor::receive);
}

UdevDeviceMonitor::~UdevDeviceMonitor() {
    // The notifier watches the monitor's descriptor, so it must go before the monitor that closes
    // it. Left to member destruction, it would go after.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

void UdevDeviceMonitor::receive() {
    // The socket is non-blocking: read everything queued, then wait for the next wake-up.
    while (udev_device *device = udev_monitor_receive_device(monitor_)) {
        const char *action = udev_device_get_action(device);
        const char *subsystem = udev_device_get_subsystem(device);
        DeviceEvent event;
        bool wanted = action && subsystem;
        if (wanted) {
            if (std::strcmp(action, "add") == 0)
                event.action = DeviceEvent::Action::added;
            else if (std::strcmp(action, "remove") == 0)
                event.action = DeviceEvent::Action::removed;
            else
                wanted = false;
        }
        if (wanted && std::strcmp(subsystem, "tty") == 0) {
            event.kind = DeviceEvent::Kind::serialPort;
            const char *node = udev_device_get_devnode(device);
            wanted = node != nullptr;
            if (node)
                event.devnode = node;
        } else if (wanted && std::strcmp(subsystem, "sound") == 0) {
            event.kind = DeviceEvent::Kind::soundCard;
            // A card's control node and PCM nodes come with it; the card itself stands for all.
            const char *name = udev_device_get_sysname(device);
            // "card0" passes; "controlC0" and "pcmC0D0p" do not, so one plugged-in card gives one
            // event.
            wanted = name && std::strncmp(name, "card", 4) == 0;
        } else {
            wanted = false;
        }
        if (wanted) {
            event.place = usbPlace(device);
            // A removed device's parents are gone from sysfs; its own path still names them.
            if (event.place.sysfsPath.empty()) {
                if (const char *path = udev_device_get_devpath(device))
                    event.place.sysfsPath = path;
            }
            for (auto *entry = udev_device_get_devlinks_list_entry(device); entry;
                 entry = udev_list_entry_get_next(entry))
                event.links.emplace_back(udev_list_entry_get_name(entry));
            // The fallback path may belong to a device that is not on USB. With no USB device name
            // in it the result is empty, and the event is dropped.
            wanted = usbDevicePlace(event.place).device.size() > 0;
        }
        // Reached on every pass, wanted or not: each received device is ours to release.
        udev_device_unref(device);
        if (wanted)
            emit changed(event);
    }
}

} // namespace orvane
