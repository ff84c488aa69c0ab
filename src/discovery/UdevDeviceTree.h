#pragma once

#include "DeviceTree.h"

#include <memory>
#include <mutex>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace orvane {

/// The device tree as udev keeps it: places read from sysfs through libudev, and hot-plug
/// events from udev's monitor socket, woken by a socket notifier (nothing is polled).
class UdevDeviceTree final : public DeviceTree {
public:
    UdevDeviceTree();
    ~UdevDeviceTree() override;

    UsbPlace placeOf(const std::string &port) const override;

private:
    // libudev's context is not safe to share between threads: the finder's threads and the GUI
    // thread take turns.
    mutable std::mutex mutex_;
    udev *udev_;
};

/// udev's events for tty and sound devices on USB. Without udev (a container, no netlink) it
/// reports nothing and `isWatching` is false.
class UdevDeviceMonitor final : public DeviceMonitor {
    Q_OBJECT

public:
    explicit UdevDeviceMonitor(QObject *parent = nullptr);
    ~UdevDeviceMonitor() override;

    bool isWatching() const { return monitor_ != nullptr; }

private:
    void receive();

    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace orvane
