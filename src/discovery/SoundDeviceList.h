#pragma once

#include "UsbPairing.h"

#include <vector>

namespace orvane {

/// Every capture device (no monitors) and playback device the audio server has, with where it
/// sits (its sysfs.path and device.bus_path properties). Blocks for up to the server's response
/// time-out: call it off the GUI thread. Empty when the server is unreachable.
std::vector<SoundDeviceNode> soundDeviceNodes();

} // namespace orvane
