#pragma once

#include "Link.h"
#include "SimulatedBand.h"

#include "protocol/Bytes.h"
#include "protocol/CIVFrame.h"
#include "protocol/Clock.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::sim {

struct RadioOptions {
    RadioModel model = RadioModel::ic705;
    /// The radio's CI-V address; the model's default when absent.
    std::optional<std::uint8_t> civAddress;
    /// Where the radio is tuned at power-on, Hz (held to the model's range); the band's
    /// stations are placed around it. USB from 10 MHz up, LSB below.
    std::int64_t initialFrequency = 14'200'000;
    /// Scope sweeps per second while the scope's data output is on (0 = none).
    double scopeRate = 20.0;
    /// Every this many seconds the "operator" retunes on the front panel (0 = never); reported
    /// as transceive frames to the broadcast address.
    double retuneEverySeconds = 0.0;
    // Faults.
    bool answersCIV = true;              ///< false: a wrong-address radio that never answers
    int answerEveryNth = 1;              ///< hear only every Nth request (1 = all), see below
    double scopeStopsAfterSeconds = 0.0; ///< 0 = never
    std::uint64_t seed = 1;              ///< band layout, noise and station keying
};

/// Counters a test can read to see what the radio saw.
struct RadioCounters {
    std::int64_t framesReceived = 0; ///< CI-V frames addressed to the radio
    std::int64_t framesAnswered = 0;
    std::int64_t scopeSweepsSent = 0; ///< one per sweep and link, however many frames it took
    double transmitSeconds = 0.0;
    std::int64_t transmitAudioSamples = 0;
    double transmitAudioPeak = 0.0; ///< largest |sample| of transmit audio, 0...1
};

/// The simulated transceiver: its state, the CI-V it answers, its scope, its receive audio and
/// its transmitter. Plain C++, no I/O and no clock of its own: the serial and LAN sides feed it
/// bytes and the time, and take the bytes it sends back. Used on one thread only.
///
/// Replies go to the link a request came on, addressed to its sender, with the radio's own
/// address as sender. Transceive reports (front-panel changes) go to every attached link,
/// addressed to the broadcast address. Each sink call carries exactly one whole frame.
///
/// Faults: with `answersCIV` false the radio logs and counts the frames addressed to it but
/// neither carries them out nor answers. With `answerEveryNth` N above 1 it hears only every
/// Nth frame addressed to it: the others are logged and counted but neither carried out nor
/// answered, so a set it missed shows up as the old value on the next read. With
/// `scopeStopsAfterSeconds` the scope falls silent for good that long after power-on.
class SimulatedRadio {
public:
    using Sink = std::function<void(Bytes)>;

    explicit SimulatedRadio(RadioOptions options, MonotonicTime now);
    ~SimulatedRadio();

    /// Where the radio's bytes for a link go (replies, transceive reports, scope frames).
    void attach(Link link, Sink sink);
    /// Also forgets a partly received frame on that link.
    void detach(Link link);

    /// CI-V bytes from a controller on that link, in any chunking.
    void receive(Link link, ByteView bytes, MonotonicTime now);

    /// Gets, for each CI-V frame addressed to the radio, one line saying what it asked and what
    /// the radio answered (see describeExchange). Unset, the radio builds no such lines.
    void setTrafficListener(std::function<void(const std::string &)> listener);

    /// Runs what is due by `now`: scope sweeps, front-panel retunes, the keying log.
    void advance(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;

    /// A change made on the radio's front panel: frequency, mode and filter are reported as
    /// transceive frames (0x00, 0x01); the other settings change silently, as on the radios.
    /// False, and nothing changed, for a value the radio does not take or for a meter.
    bool frontPanel(StateUpdate change, MonotonicTime now);

    /// Fills `out` with the next stretch of receive audio (48 kHz mono, signed 16-bit): the
    /// stations inside the passband heard as a receiver would, plus band noise under RF gain.
    /// The audio keeps its own sample clock, started at the latest time the radio was given;
    /// each link has its own, so the USB sound device and the network stream may both draw.
    void renderReceiveAudio(std::span<std::int16_t> out, Link link = Link::network);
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
    /// The stations on the air, lowest frequency first; they never move.
    const std::vector<Station> &stations() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::sim
