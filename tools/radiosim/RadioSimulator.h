#pragma once

#include "SerialSide.h"
#include "SimulatedRadio.h"
#include "lan/LanSide.h"

#include "protocol/CIVFrame.h"
#include "protocol/RadioState.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {
class TransportThread;
}

namespace orvane::sim {

struct SimulatorOptions {
    RadioOptions radio;
    bool serial = true; ///< offer the radio on a pseudo-terminal
    SerialOptions serialLine;
    bool lan = true; ///< offer the radio on the LAN protocol
    LanOptions network;
    /// How fast the simulator's time runs against the wall clock: above 1, tests reach
    /// multi-second rules (holds, hang-ups, a client's time-outs on the same rate) sooner.
    double clockRate = 1.0;
    /// The program prints the radio's CI-V traffic and the LAN sessions' steps.
    bool verbose = false;
};

/// What a test can see of a running simulator, copied at one moment.
struct SimulatorSnapshot {
    RadioState state;
    RadioCounters radio;
    SerialCounters serial;
    LanCounters lan;
    std::vector<CIVFrame> commandLog;
    std::vector<std::string> eventLog; ///< the radio's events and the serial line's, in order
    bool serialOpen = false;           ///< false once the line has hung up
};

/// The radio simulator in-process: one simulated radio with its serial side and its LAN side,
/// all on one thread of their own, "Orvane.radiosim", on a QtClock running at `clockRate`.
///
/// `start` and `stop` are called from one controlling thread (a test's, the program's main);
/// the other calls may come from any thread but the simulator's own (they wait for it).
class RadioSimulator {
public:
    explicit RadioSimulator(SimulatorOptions options);
    /// Stops.
    ~RadioSimulator();

    RadioSimulator(const RadioSimulator &) = delete;
    RadioSimulator &operator=(const RadioSimulator &) = delete;

    /// Called on the simulator's thread with each event as it happens. Set before `start`.
    void setEventListener(std::function<void(const std::string &)> listener);
    /// Called on the simulator's thread with each CI-V frame addressed to the radio, once the
    /// radio has carried it out, and the radio's state then. Set before `start`. Unlike
    /// `snapshot`, it tells a watcher of the commands when each one lands without asking the
    /// simulator's thread for anything, so watching does not slow the radio down.
    void setCommandListener(std::function<void(const CIVFrame &, const RadioState &)> listener);

    /// Called on the simulator's thread with one line for each CI-V command the radio gets and
    /// its answer (describeExchange), and for each LAN login, token step and disconnect. Set
    /// before `start`; unset, no such lines are made.
    void setTrafficListener(std::function<void(const std::string &)> listener);

    /// Powers the radio on and opens its sides; the error text when one of them could not be
    /// opened (then nothing runs). Once running, a second call does nothing.
    std::optional<QString> start();
    /// Closes everything and ends the thread; the last snapshot stays readable.
    void stop();
    bool isRunning() const { return thread_ != nullptr; }

    const SimulatorOptions &options() const { return options_; }
    /// The pseudo-terminal's slave path; empty without a serial side.
    QString serialPath() const { return serialPath_; }
    /// The UDP ports in use (the real ones when 0 asked for any free port); 0 without a LAN side.
    quint16 controlPort() const { return controlPort_; }
    quint16 civPort() const { return civPort_; }
    quint16 audioPort() const { return audioPort_; }

    SimulatorSnapshot snapshot() const;
    /// A change on the radio's front panel (see SimulatedRadio::frontPanel); false if the
    /// radio does not take it or the simulator is not running.
    bool frontPanel(StateUpdate change);

    /// The radio's USB sound device, for a sound device made for the simulator: fills `out`
    /// with the receiver's next audio (silence when not running), and takes the audio that
    /// reaches the radio's USB audio input (heard only while keyed). From any thread but the
    /// simulator's own, and only while `stop` cannot run.
    void renderReceiveAudio(std::span<std::int16_t> out);
    void acceptTransmitAudio(std::span<const std::int16_t> samples);

private:
    struct Engine;

    SimulatorOptions options_;
    std::function<void(const std::string &)> listener_;
    std::function<void(const CIVFrame &, const RadioState &)> commandListener_;
    std::function<void(const std::string &)> trafficListener_;
    std::unique_ptr<TransportThread> thread_;
    std::unique_ptr<Engine> engine_; // made, used and destroyed on the thread only
    QString serialPath_;
    quint16 controlPort_ = 0, civPort_ = 0, audioPort_ = 0;
    SimulatorSnapshot last_; // what `snapshot` gives once stopped
};

} // namespace orvane::sim
