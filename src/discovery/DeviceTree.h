#pragma once

#include "UsbPairing.h"

#include <QObject>

#include <string>
#include <vector>

namespace orvane {

/// A serial port or sound card that came or went.
struct DeviceEvent {
    enum class Action { added, removed };
    enum class Kind { serialPort, soundCard };
    Action action = Action::added;
    Kind kind = Kind::serialPort;
    /// The device node ("/dev/ttyUSB0"); empty for a sound card.
    std::string devnode;
    /// Its other names ("/dev/serial/by-id/…").
    std::vector<std::string> links;
    UsbPlace place;
};

/// What the finder needs of the computer's device tree, so that a snapshot can stand in for it.
class DeviceTree {
public:
    virtual ~DeviceTree() = default;
    /// Where the serial port at `port` (a device node or a link to one) sits on USB; empty when
    /// it is not a USB device or not there. Called from any thread.
    virtual UsbPlace placeOf(const std::string &port) const = 0;
};

/// Reports serial ports and sound cards on USB as they come and go, on the thread it lives on.
class DeviceMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed(const orvane::DeviceEvent &event);
};

/// The name a user knows a port by: its /dev/serial/by-id link when it has one, else the node.
std::string stablePortName(const DeviceEvent &event);

} // namespace orvane
