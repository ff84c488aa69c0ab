#pragma once

#include "protocol/Bytes.h"
#include "protocol/CIVFrame.h"
#include "protocol/Clock.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orvane::sim {

/// How a controller reaches the simulated radio. Scope data is cut into 11 divisions on the
/// serial line and sent as one division on the network, as the radios do.
enum class Link { serial, network };

struct RadioOptions {
    RadioModel model = RadioModel::ic705;
    /// The radio's CI-V address; the model's default when absent.
    std::optional<std::uint8_t> civAddress;
    /// Scope sweeps per second while the scope's data output is on.
    double scopeRate = 20.0;
    /// Every this many seconds the "operator" retunes on the front panel (0 = never); reported
    /// as transceive frames to the broadcast address.
    double retuneEverySeconds = 0.0;
    // Faults.
    bool answersCIV = true;              ///< false: a wrong-address radio that never answers
    int answerEveryNth = 1;              ///< answer only every Nth request (1 = all)
    double scopeStopsAfterSeconds = 0.0; ///< 0 = never
    std::uint64_t seed = 1;              ///< band noise and station keying
};

/// Counters a test can read to see what the radio saw.
struct RadioCounters {
    std::int64_t framesReceived = 0; ///< CI-V frames addressed to the radio
    std::int64_t framesAnswered = 0;
    std::int64_t scopeSweepsSent = 0;
    double transmitSeconds = 0.0;
    std::int64_t transmitAudioSamples = 0;
    double transmitAudioPeak = 0.0; ///< largest |sample| of transmit audio, 0...1
};

/// The simulated transceiver: its state, the CI-V it answers, its scope, its receive audio and
/// its transmitter. Plain C++, no I/O and no clock of its own: the serial and LAN sides feed it
/// bytes and the time, and take the bytes it sends back. Used on one thread only.
class SimulatedRadio {
public:
    using Sink = std::function<void(Bytes)>;

    explicit SimulatedRadio(RadioOptions options, MonotonicTime now);

    /// Where the radio's bytes for a link go (replies, transceive reports, scope frames).
    void attach(Link link, Sink sink);
    void detach(Link link);

    /// CI-V bytes from a controller on that link, in any chunking.
    void receive(Link link, ByteView bytes, MonotonicTime now);

    /// Runs what is due by `now`: scope sweeps, front-panel retunes, the keying log.
    void advance(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;

    /// Fills `out` with the next stretch of receive audio (48 kHz mono, signed 16-bit): the
    /// stations inside the passband heard as a receiver would, plus band noise under RF gain.
    void renderReceiveAudio(std::span<std::int16_t> out);
    /// Transmit audio from the controller (network link); measured while keyed.
    void acceptTransmitAudio(std::span<const std::int16_t> samples);

    std::uint8_t civAddress() const;
    RadioModel model() const;
    const RadioState &state() const;
    const RadioCounters &counters() const;
    /// Every CI-V frame addressed to the radio, in arrival order.
    const std::vector<CIVFrame> &commandLog() const;
    /// Human-readable events (keying limits, refused keying); the program prints them.
    const std::vector<std::string> &eventLog() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::sim
