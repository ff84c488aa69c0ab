#pragma once

#include "FoundRadio.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

/// How probing one port ended.
struct ProbeOutcome {
    enum class Kind {
        found,   ///< `radio` answered
        silent,  ///< nothing answered like a radio at any rate
        held,    ///< another program has the port; left alone
        gone,    ///< the device was not there (any more)
        refused, ///< the port could not be opened (permission and the like)
        hungUp,  ///< the device went away while it was probed
        cancelled
    };
    Kind kind = Kind::silent;
    std::optional<FoundRadio> radio;
    /// For people: why a port was left, or what was tried on it.
    std::string detail;
    /// The port as it was given.
    std::string port;
};

/// The model a port's stable name (its /dev/serial/by-id link) names, such as the IC-7300 in
/// "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_03001234-if00-port0": a
/// radio's own USB bridge carries the model in its serial number. A name that could be two
/// models (IC-7300 and IC-7300MK2) names the longer.
std::optional<RadioModel> modelInPortName(const std::string &path);

/// Asks the radio that may be on `path` for its transceiver ID at each rate and address of
/// `options`, and stops at the first answer. Blocks for up to `replyWait` per rate: run it off
/// the GUI thread.
///
/// A port another program holds (exclusive use, a lock on the device, a live UUCP lock file) is
/// not probed. Nothing but the identity reads is written to the port, and nothing at all once
/// it has answered; the line is left to its last user as found, the modem lines as the open
/// left them (a radio may key its transmitter on RTS or DTR).
///
/// `onRate` hears each rate as it is tried; `cancel`, when set, ends the probe within a few
/// tens of milliseconds.
ProbeOutcome probePort(const std::string &path, const ProbeOptions &options = {},
                       const std::atomic<bool> *cancel = nullptr,
                       const std::function<void(int baudRate)> &onRate = {});

} // namespace orvane
