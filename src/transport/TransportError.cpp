/*
 * Turns an error kind into the sentence shown to the user. Three kinds build their sentence around
 * the stored text, and the others return fixed wording that ignores it.
 */
#include "TransportError.h"

namespace orvane {

std::string TransportError::description() const {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a Kind is added.
    switch (kind_) {
    case Kind::openFailed:
        // The detail ends the sentence as it stands, so it has to bring its own full stop; the
        // timeout case adds one.
        return "Couldn't open the connection: " + text_;
    case Kind::timeout:
        // The detail must read on from "Timed out": "opening the port" gives "Timed out opening
        // the port."
        return "Timed out " + text_ + ".";
    case Kind::connectionFailed:
        return "Connection failed: " + text_;
    case Kind::noSerialPort:
        return "No serial port selected.";
    case Kind::unsupportedOnPlatform:
        return "USB connections are only supported on macOS.";
    case Kind::loginFailed:
        return "The radio rejected the username or password. Use one of the network users set up "
               "in the radio's network/remote settings (the same one that works in other "
               "remote-control apps).";
    case Kind::localNetworkDenied:
        return "macOS isn't letting Orvane reach devices on your local network. If you were "
               "asked, click Allow and connect again. Otherwise turn on Orvane in System Settings "
               "\u203A Privacy & Security \u203A Local Network, then connect again.";
    case Kind::radioBusy:
        return "The radio logged us in but refused to open the control stream. This usually means "
               "another remote-control app (RS-BA1, wfview, SDR-Control\u2026), possibly on "
               "another computer, is using it: disconnect or quit that app and try again. If "
               "nothing else is connected, wait a minute for the radio to release a previous "
               "session that wasn't closed.";
    case Kind::disconnectedByRadio:
        return "The radio closed the connection.";
    case Kind::noResponse:
        return "The radio didn't respond to CI-V commands. Check the CI-V address and baud rate.";
    }
    // Reached only if kind_ holds a value outside the enumerators, since each case above returns.
    return {};
}

} // namespace orvane
