#pragma once

#include "AudioError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane {

class PulseConnection;

/// The sound device of a simulated radio, what a real radio's USB audio codec is to it: a
/// source the receiver is heard from, and a sink whose audio reaches the transmitter. Both are
/// named "Orvane radio simulator …", so that nobody takes them for a radio, and carry the
/// program's process id in their server names, so that two simulators do not collide and the
/// devices a killed program left behind are known and unloaded by the next one. They exist as
/// long as this object.
///
/// The simulator is asked for audio on a thread of this object's own, never on the audio
/// system's: the receiver is rendered ahead into a jitter buffer that the source plays from,
/// and what reaches the sink is gathered and handed over every few milliseconds.
///
/// Creating and destroying ask the audio system and block.
class SimulatorSoundDevice {
public:
    /// Fills the span with the receiver's next audio, 48 kHz mono, −1…1.
    using Render = std::function<void(std::span<float>)>;
    /// Takes what was played into the sink, in order.
    using Accept = std::function<void(std::span<const float>)>;

    /// The server names this process's devices have: the source ("…_input_<pid>"), the sink
    /// ("…_output_<pid>") and the sink the receiver is played into, whose monitor the source is.
    struct Names {
        std::string input;
        std::string output;
        std::string feed;
    };
    static Names namesFor(pid_t process);

    /// `radioName` ("IC-7300") goes into the devices' descriptions.
    static AudioResult<std::unique_ptr<SimulatorSoundDevice>> create(const std::string &radioName,
                                                                     Render render, Accept accept);
    ~SimulatorSoundDevice();

    SimulatorSoundDevice(const SimulatorSoundDevice &) = delete;
    SimulatorSoundDevice &operator=(const SimulatorSoundDevice &) = delete;

    /// What the program records the receiver from, and plays its transmit audio into.
    const std::string &inputName() const { return names_.input; }
    const std::string &outputName() const { return names_.output; }

    /// Unloads the devices of simulators whose process is gone (killed before it could remove
    /// them); how many modules went. Done by `create` too.
    static int removeLeftovers(PulseConnection &connection);

    struct Pump; // the thread between the simulator and the streams

private:
    SimulatorSoundDevice(std::unique_ptr<PulseConnection> connection, Names names);
    void unloadAll();

    std::unique_ptr<PulseConnection> connection_;
    Names names_;
    /// In loading order; unloaded in reverse.
    std::vector<std::uint32_t> modules_;
    std::unique_ptr<Pump> pump_;
};

} // namespace orvane
