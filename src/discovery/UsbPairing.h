#pragma once

#include "UsbPlace.h"

#include "audio/AudioDevice.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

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

/// The codec of the radio on each port, in the order of `ports`. A radio's serial bridge and its
/// codec are one USB device, or two behind the radio's own hub: a codec in the same device wins,
/// then one behind the same hub (one whose name looks like a radio's first), so two identical
/// radios each get their own. Where the place of the port or of the codecs is not known, the
/// codec is chosen by name (`radioDevice`), among those no other port took by place.
std::vector<RadioSound> pairSoundDevices(const std::vector<SerialPortNode> &ports,
                                         const std::vector<SoundDeviceNode> &sounds);

} // namespace orvane
