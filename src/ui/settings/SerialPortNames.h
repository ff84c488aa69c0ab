#pragma once

#include <QString>

namespace orvane {

/// How a serial port is offered to the user. The stable links in /dev/serial/by-id carry the
/// USB device's vendor, product and serial number in their names, which tell the radio apart
/// from other adapters far better than ttyUSB0 does; other ports have nothing but their path.
class SerialPortNames {
public:
    /// The readable part of a by-id link's name: from the last Icom model token on
    /// ("usb-Silicon_Labs_CP2102_..._IC-7300_03001234-if00-port0" gives "IC-7300 03001234"), or
    /// the whole vendor, product and serial text without the bus prefix when no Icom model is
    /// named; a second USB interface of the same device adds "(interface 2)". Empty for a path
    /// outside by-id, or a name of no known shape.
    static QString readableName(const QString &path);

    /// What the port picker shows: the readable name, " — " and the path; the path alone when
    /// there is no readable name. A link (a by-id name, the simulator's `--link`) adds the
    /// device it leads to, " → /dev/ttyUSB0", the name the system's messages use.
    static QString displayText(const QString &path);

    /// Why a path typed or picked cannot be the serial port: not a whole path, nothing there,
    /// or no terminal device there (a link is followed). Empty when it can.
    static QString pathProblem(const QString &path);
};

} // namespace orvane
